#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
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
// answered at once: it waits with the others of its sender's address, in the order they
// came, and the addresses take turns, one check at a time. The handler gives the caller a
// PasswordWait for the check in turn; the caller derives the key where it does not hold
// anything up and hands the verdict back, and gets the next check in turn. So every such
// request is answered in its sender's order, and a request waits for at most one check of
// every other address that has some waiting. An address holds `passwordRequestsPerHost`
// at most, and all of them `passwordRequestsInAll`; beyond that the newest of the address
// holding the most is dropped, so a flooding host loses its own.
class RequestHandler {
 public:
  static constexpr std::size_t passwordRequestsPerHost = 4;
  static constexpr std::size_t passwordRequestsInAll = 256;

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

  // Takes a new device, forgets what was reported and every password request, and reports
  // every object's state.
  void restart(SimulatedDevice device, Date now, Events& out);
  // The broadcast addresses of this machine's interfaces, which no answer may go to.
  void setLocalBroadcasts(std::vector<std::uint32_t> broadcasts) { broadcasts_ = std::move(broadcasts); }

  // Handles one received datagram; every datagram the device does not serve is dropped
  // without a trace. Gives the password check to start when it queued a request and no
  // check was running.
  [[nodiscard]] std::optional<PasswordWait> receive(Octets datagram, const bacnet::IPEndpoint& sender,
                                                    Date now, Events& out);
  // Answers a request whose password was checked and gives the next check in turn. When
  // the password was changed meanwhile the request is checked again, against the new one.
  [[nodiscard]] std::optional<PasswordWait> passwordChecked(const AwaitingPassword& awaiting, bool matches,
                                                            Date now, Events& out);
  // The check will not happen or came to nothing (no room or memory for it, or its start
  // has ended): the request is dropped, its source may ask again, and the next check in
  // turn is given.
  [[nodiscard]] std::optional<PasswordWait> passwordAbandoned(const AwaitingPassword& awaiting, Date now,
                                                              Events& out);
  // The next check in turn when none runs, or when the running one has lost its verdict on
  // the way; none otherwise.
  [[nodiscard]] std::optional<PasswordWait> nextPasswordCheck(Date now, Events& out);

  // Ends a timed communication control whose time has come, sends the due COV notifications
  // (drops them while communication is not enabled) and reports what changed.
  void flush(Date now, Events& out);

 private:
  struct RunningCheck {
    std::uint64_t ticket = 0;
    Date since;
  };
  struct PasswordRequest {
    bacnet::APDU::ConfirmedRequest request;
    ReplyRoute reply;
    bacnet::Bytes datagram;
    bacnet::IPEndpoint sender;
  };

  void queuePasswordRequest(PasswordRequest request);
  // Drops a request of the port of this host holding the most; false when the arriving
  // request is the one to drop. The queue keeps at least one request.
  bool makeRoomOnHost(std::deque<PasswordRequest>& queue, std::uint16_t arriving);
  // Drops the newest request of the address holding the most, unless `arriving` holds as
  // many; false when the arriving request is the one to drop.
  bool makeRoomForPasswordRequest(std::uint32_t arriving);
  std::optional<PasswordWait> startCheck(PasswordRequest request, std::string password, Date now);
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
  // Password requests waiting per sender address, and the addresses in turn (the next
  // first, each once).
  std::unordered_map<std::uint32_t, std::deque<PasswordRequest>> passwordRequests_;
  std::deque<std::uint32_t> passwordTurns_;
  std::size_t passwordRequestsWaiting_ = 0;
  std::optional<RunningCheck> running_;
  std::uint64_t nextTicket_ = 0;
};

}  // namespace simulator
