#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "BACnetCore/Bytes.hpp"

namespace bacnet {

// A BACnet network number with the MAC address of a node on that network (any length; on
// BACnet/IP networks the 6-octet IPEndpoint form).
struct NetworkAddress {
  std::uint16_t network = 0;
  Bytes mac;

  // Network 0xFFFF without a MAC: every node on every network.
  static const NetworkAddress broadcast;

  friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;

  std::string description() const;
};

inline const NetworkAddress NetworkAddress::broadcast{0xFFFF, {}};

std::ostream& operator<<(std::ostream& os, const NetworkAddress& address);
void to_json(nlohmann::json& j, const NetworkAddress& address);
void from_json(const nlohmann::json& j, NetworkAddress& address);

}  // namespace bacnet

template <>
struct std::hash<bacnet::NetworkAddress> {
  std::size_t operator()(const bacnet::NetworkAddress& a) const noexcept;
};
