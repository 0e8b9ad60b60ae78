#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/NetworkAddress.hpp"
#include "SimulatorCore/EngineEvent.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator {

// Where and how a request is answered.
struct ReplyRoute {
  bacnet::IPEndpoint endpoint;                    // the forwarded original source, else the UDP sender
  std::optional<bacnet::NetworkAddress> network;  // the request's NPDU source, when it came through a router

  friend bool operator==(const ReplyRoute&, const ReplyRoute&) = default;
};

// The device's side of the BACnet/IP server, with no socket, thread or queue: it takes a
// received datagram with its sender and the date, filters and routes it, lets the device
// answer, wraps the answer for the network and appends what happened to a list of events.
// The outgoing frames among those events are the datagrams to send, each to its endpoint.
//
// Every request is answered when it is handled, a password request like any other: its
// password costs one salted digest to check, so a client's later requests never overtake it
// and a flood of wrong passwords is traffic like any other.
class RequestHandler {
 public:
  using Date = std::chrono::system_clock::time_point;
  using Mode = bacnet::DeviceCommunicationControl::Mode;
  using Events = std::vector<EngineEvent>;
  using Octets = std::span<const std::uint8_t>;

  RequestHandler();

  SimulatedDevice& device() { return device_; }
  const SimulatedDevice& device() const { return device_; }

  // Takes a new device, forgets what was reported, and reports every object's state.
  void restart(SimulatedDevice device, Date now, Events& out);
  // The broadcast addresses of this machine's interfaces, which no answer may go to.
  void setLocalBroadcasts(std::vector<std::uint32_t> broadcasts) { broadcasts_ = std::move(broadcasts); }

  // Handles one received datagram; every datagram the device does not serve is dropped
  // without a trace.
  void receive(Octets datagram, const bacnet::IPEndpoint& sender, Date now, Events& out);

  // Ends a timed communication control whose time has come, sends the due COV notifications
  // (drops them while communication is not enabled) and reports what changed.
  void flush(Date now, Events& out);

 private:
  void answer(const bacnet::APDU::ConfirmedRequest& request, const ReplyRoute& reply, Octets datagram,
              const bacnet::IPEndpoint& sender, Date now, Events& out);
  enum class Expecting { noReply, reply };
  void send(const bacnet::APDU& apdu, const ReplyRoute& reply, Date now, Events& out,
            Expecting expecting = Expecting::noReply);
  void sendNotification(const PendingNotification& pending, Date now, Events& out);
  void reportChanges(Date now, Events& out);

  SimulatedDevice device_;
  std::size_t reportedSubscriptions_ = 0;
  Mode reportedCommunication_ = Mode::enable;
  // Invoke id of the last confirmed COV notification; runs on across starts.
  std::uint8_t notificationInvokeID_ = 0;
  std::vector<std::uint32_t> broadcasts_;
};

}  // namespace simulator
