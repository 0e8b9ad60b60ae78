#pragma once

#include <functional>
#include <iosfwd>
#include <optional>

#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/NetworkAddress.hpp"
#include "BACnetCore/ServiceRecords.hpp"

namespace simulator {

// Where COV notifications go: the reply endpoint of the SubscribeCOV request and, when it
// came through a router, the source network and MAC of its NPDU.
struct Subscriber {
  bacnet::IPEndpoint endpoint;
  std::optional<bacnet::NetworkAddress> network;

  friend bool operator==(const Subscriber&, const Subscriber&) = default;
};

// One COV notification that is due.
struct PendingNotification {
  Subscriber subscriber;
  bool confirmed = false;
  bacnet::COVNotification notification;

  friend bool operator==(const PendingNotification&, const PendingNotification&) = default;
};

std::ostream& operator<<(std::ostream& out, const Subscriber& subscriber);
std::ostream& operator<<(std::ostream& out, const PendingNotification& pending);

}  // namespace simulator

template <>
struct std::hash<simulator::Subscriber> {
  std::size_t operator()(const simulator::Subscriber& s) const noexcept {
    const std::size_t network = s.network ? std::hash<bacnet::NetworkAddress>{}(*s.network) + 1 : 0;
    return std::hash<bacnet::IPEndpoint>{}(s.endpoint) * 31 + network;
  }
};
