#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/NetworkAddress.hpp"
#include "SimulatorCore/EngineEvent.hpp"
#include "SimulatorCore/PasswordHash.hpp"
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
// A device-management request whose password takes a key derivation to check is not
// answered at once: the handler gives the caller a PasswordWait, the caller derives the
// key where it does not hold anything up and hands the verdict back. Each source has at
// most one such check pending, and each address at most `maxChecksPerHost`; further
// password requests from there are dropped meanwhile.
class RequestHandler {
 public:
  static constexpr std::size_t maxChecksPerHost = 2;

  using Date = std::chrono::system_clock::time_point;
  using Mode = bacnet::DeviceCommunicationControl::Mode;
  using Events = std::vector<EngineEvent>;
  using Octets = std::span<const std::uint8_t>;

  // A request that waits for the verdict on its password.
  struct AwaitingPassword {
    std::uint64_t ticket = 0;  // tells this wait from a later one of the same source
    bacnet::APDU::ConfirmedRequest request;
    ReplyRoute reply;
    bacnet::Bytes datagram;
    bacnet::IPEndpoint sender;
    PasswordHash hash;  // the one to check against
  };
  struct PasswordWait {
    AwaitingPassword awaiting;
    std::string password;
  };

  RequestHandler();

  SimulatedDevice& device() { return device_; }
  const SimulatedDevice& device() const { return device_; }

  // Takes a new device, forgets what was reported and every pending password check, and
  // reports every object's state.
  void restart(SimulatedDevice device, Date now, Events& out);
  // The broadcast addresses of this machine's interfaces, which no answer may go to.
  void setLocalBroadcasts(std::vector<std::uint32_t> broadcasts) { broadcasts_ = std::move(broadcasts); }

  // Handles one received datagram; every datagram the device does not serve is dropped
  // without a trace.
  [[nodiscard]] std::optional<PasswordWait> receive(Octets datagram, const bacnet::IPEndpoint& sender,
                                                    Date now, Events& out);
  // Answers a request whose password was checked. When the password was changed meanwhile
  // the request waits again, for a check against the new one.
  [[nodiscard]] std::optional<PasswordWait> passwordChecked(const AwaitingPassword& awaiting, bool matches,
                                                            Date now, Events& out);
  // The check will not happen (no room for it, or its start has ended): the request is
  // dropped and its source may ask again.
  void passwordAbandoned(const AwaitingPassword& awaiting);

  // Ends a timed communication control whose time has come, sends the due COV notifications
  // (drops them while communication is not enabled) and reports what changed.
  void flush(Date now, Events& out);

 private:
  struct PendingCheck {
    std::uint64_t ticket = 0;
    Date since;
  };

  std::optional<PasswordWait> awaitPassword(const bacnet::APDU::ConfirmedRequest& request,
                                            const ReplyRoute& reply, Octets datagram,
                                            const bacnet::IPEndpoint& sender, std::string password, Date now);
  void answer(const bacnet::APDU::ConfirmedRequest& request, const ReplyRoute& reply, Octets datagram,
              const bacnet::IPEndpoint& sender, std::optional<bool> passwordAccepted, Date now, Events& out);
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
  // The sources (address and port) with a password check pending.
  std::unordered_map<bacnet::IPEndpoint, PendingCheck> pendingChecks_;
  std::uint64_t nextTicket_ = 0;
};

}  // namespace simulator
