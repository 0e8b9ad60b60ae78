#include "SimulatorCore/RequestHandler.hpp"

#include <algorithm>

#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/ServiceCodec.hpp"

namespace simulator {
namespace {

using namespace std::chrono_literals;
using bacnet::APDU;
using bacnet::Bytes;
using bacnet::ConfirmedService;
using bacnet::IPEndpoint;
using bacnet::NetworkAddress;
using Mode = RequestHandler::Mode;
using Octets = RequestHandler::Octets;

// The broadcast address of 127.0.0.0/8.
constexpr std::uint32_t loopbackBroadcast = 0x7FFFFFFF;
constexpr std::uint32_t limitedBroadcast = 0xFFFFFFFF;
// A confirmed COV notification offers: maximum segments unspecified, 1476 octets.
constexpr std::uint8_t notificationMax = 0x05;
// A running password check older than this has lost its verdict on the way (a check takes
// milliseconds, a few hundred at the most); the next in turn is checked.
constexpr auto lostCheckAge = 10s;

DeviceConfiguration placeholderConfiguration() {
  DeviceConfiguration configuration;
  configuration.instance = 1234;
  configuration.name = "Korvane";
  return configuration;
}

// An address a reply may be sent to: not unspecified, not a broadcast (the limited one,
// loopback's, or a local interface's), not multicast, and with a port. Without this test a
// single datagram with a forged source could aim the device's answers at a broadcast or a
// multicast group.
bool isUsableUnicast(const IPEndpoint& endpoint, std::span<const std::uint32_t> broadcasts) {
  const bool multicast = (endpoint.address >> 28) == 0xE;
  return endpoint.port != 0 && endpoint.address != 0 && endpoint.address != limitedBroadcast &&
         endpoint.address != loopbackBroadcast && !multicast &&
         std::find(broadcasts.begin(), broadcasts.end(), endpoint.address) == broadcasts.end();
}

// A source network that a router may send an answer back to. Network 65535 and an empty
// MAC are not valid sources; answered, they would turn the reply into a broadcast.
bool isUsableSource(const NetworkAddress& source) {
  return source.network != NetworkAddress::broadcast.network && !source.mac.empty();
}

struct Incoming {
  APDU apdu;
  ReplyRoute reply;
};

// Decodes the three layers and applies the filters that do not depend on the device's
// state; none for every datagram the device does not serve. The UDP sender and the
// forwarded original source pass the same test: an answer goes to one of them.
std::optional<Incoming> decodeIncoming(Octets datagram, const IPEndpoint& sender,
                                       std::span<const std::uint32_t> broadcasts) {
  if (!isUsableUnicast(sender, broadcasts)) return std::nullopt;
  try {
    const auto frame = bacnet::BVLL::decode(datagram);
    if (!frame.carriesNPDU()) return std::nullopt;
    if (frame.originalSource && !isUsableUnicast(*frame.originalSource, broadcasts)) return std::nullopt;
    auto npdu = bacnet::NPDU::decode(frame.payload);
    if (npdu.networkMessageType) return std::nullopt;
    if (npdu.destination && npdu.destination->network != NetworkAddress::broadcast.network)
      return std::nullopt;
    if (npdu.source && !isUsableSource(*npdu.source)) return std::nullopt;
    return Incoming{APDU::decode(npdu.apdu),
                    ReplyRoute{frame.originalSource.value_or(sender), std::move(npdu.source)}};
  } catch (const bacnet::BACnetDecodingError&) {
    return std::nullopt;
  }
}

EngineFrame received(Octets datagram, const IPEndpoint& sender, RequestHandler::Date now) {
  return EngineFrame{false, sender, Bytes(datagram.begin(), datagram.end()), now};
}

}  // namespace

RequestHandler::RequestHandler() : device_(placeholderConfiguration(), {}) {}

void RequestHandler::restart(SimulatedDevice device, Date now, Events& out) {
  device_ = std::move(device);
  reportedSubscriptions_ = 0;
  reportedCommunication_ = Mode::enable;
  passwordRequests_.clear();
  passwordTurns_.clear();
  passwordRequestsWaiting_ = 0;
  running_.reset();
  reportChanges(now, out);
}

std::optional<RequestHandler::PasswordWait> RequestHandler::receive(Octets datagram, const IPEndpoint& sender,
                                                                    Date now, Events& out) {
  auto incoming = decodeIncoming(datagram, sender, broadcasts_);
  if (!incoming) return std::nullopt;
  const Mode mode = device_.currentCommunicationMode(now);
  if (const auto* request = incoming->apdu.as<APDU::ConfirmedRequest>()) {
    if (mode == Mode::disable && !bacnet::isDeviceManagement(request->service)) return std::nullopt;
    if (device_.passwordToCheck(*request)) {
      queuePasswordRequest({*request, incoming->reply, Bytes(datagram.begin(), datagram.end()), sender});
      return nextPasswordCheck(now, out);
    }
    answer(*request, incoming->reply, datagram, sender, std::nullopt, now, out);
    return std::nullopt;
  }
  const auto* request = incoming->apdu.as<APDU::UnconfirmedRequest>();
  if (mode == Mode::disable || !request) return std::nullopt;
  if (bacnet::unconfirmedService(request->service) != bacnet::UnconfirmedService::whoIs) return std::nullopt;
  if (const auto iAm = device_.answerWhoIs(*request)) {
    out.push_back(received(datagram, sender, now));
    send(*iAm, incoming->reply, now, out);  // a unicast answer, never a broadcast; no flush follows
  }
  return std::nullopt;
}

void RequestHandler::queuePasswordRequest(PasswordRequest request) {
  const std::uint32_t address = request.sender.address;
  if (passwordRequestsWaiting_ >= passwordRequestsInAll && !makeRoomForPasswordRequest(address)) return;
  const auto [entry, added] = passwordRequests_.try_emplace(address);
  auto& queue = entry->second;
  // Beyond its bound, a host's newest request is dropped, unless it comes from a port that
  // holds fewer than another of the host's ports: the operator on a flooding host gets in.
  if (queue.size() >= passwordRequestsPerHost && !makeRoomOnHost(queue, request.sender.port)) return;
  // Either the request is queued with its address in turn, or nothing changed.
  try {
    queue.push_back(std::move(request));
    if (queue.size() == 1) {
      try {
        passwordTurns_.push_back(address);
      } catch (...) {
        queue.pop_back();
        throw;
      }
    }
  } catch (...) {
    if (queue.empty()) passwordRequests_.erase(entry);
    throw;
  }
  ++passwordRequestsWaiting_;
}

bool RequestHandler::makeRoomOnHost(std::deque<PasswordRequest>& queue, std::uint16_t arriving) {
  const auto holds = [&](std::uint16_t port) {
    return std::count_if(queue.begin(), queue.end(),
                         [&](const PasswordRequest& waiting) { return waiting.sender.port == port; });
  };
  const auto arrivingHolds = holds(arriving);
  // The newest request of the port holding the most, when it holds two more than the
  // arriving one: a port with one request waiting never loses it to another.
  std::optional<std::uint16_t> victimPort;
  auto most = arrivingHolds + 1;
  for (const auto& waiting : queue) {
    if (const auto count = holds(waiting.sender.port); count > most) {
      most = count;
      victimPort = waiting.sender.port;
    }
  }
  if (!victimPort) return false;
  const auto newest = std::find_if(queue.rbegin(), queue.rend(), [&](const PasswordRequest& waiting) {
    return waiting.sender.port == *victimPort;
  });
  queue.erase(std::next(newest).base());
  --passwordRequestsWaiting_;
  return true;
}

bool RequestHandler::makeRoomForPasswordRequest(std::uint32_t arriving) {
  const auto arrivingQueue = passwordRequests_.find(arriving);
  std::size_t arrivingHolds = arrivingQueue == passwordRequests_.end() ? 0 : arrivingQueue->second.size();
  auto longest = passwordRequests_.end();
  for (auto entry = passwordRequests_.begin(); entry != passwordRequests_.end(); ++entry) {
    if (longest == passwordRequests_.end() || entry->second.size() > longest->second.size()) longest = entry;
  }
  // The arriving request is the one dropped when its address would then hold as many as any;
  // so the holder of the most holds two at least and never loses the last of its queue.
  if (longest == passwordRequests_.end() || longest->second.size() <= arrivingHolds + 1) return false;
  longest->second.pop_back();
  --passwordRequestsWaiting_;
  return true;
}

std::optional<RequestHandler::PasswordWait> RequestHandler::nextPasswordCheck(Date now, Events& out) {
  if (running_ && now - running_->since < lostCheckAge) return std::nullopt;
  running_.reset();
  while (!passwordTurns_.empty()) {
    const std::uint32_t address = passwordTurns_.front();
    const auto entry = passwordRequests_.find(address);
    auto& queue = entry->second;
    // The address goes to the back of the turns before anything is taken, so that a
    // failure leaves every request waiting.
    if (queue.size() > 1) passwordTurns_.push_back(address);
    passwordTurns_.pop_front();
    PasswordRequest request = std::move(queue.front());
    queue.pop_front();
    --passwordRequestsWaiting_;
    if (queue.empty()) passwordRequests_.erase(entry);
    // From here a failure costs this request only.
    if (auto password = device_.passwordToCheck(request.request))
      return startCheck(std::move(request), std::move(*password), now);
    // The password was removed meanwhile: nothing to check.
    answer(request.request, request.reply, request.datagram, request.sender, std::nullopt, now, out);
  }
  return std::nullopt;
}

std::optional<RequestHandler::PasswordWait> RequestHandler::startCheck(PasswordRequest request,
                                                                       std::string password, Date now) {
  PasswordWait wait{
      AwaitingPassword{nextTicket_ + 1, std::move(request.request), std::move(request.reply),
                       std::move(request.datagram), request.sender, *device_.configuration().password},
      std::move(password)};
  running_ = RunningCheck{++nextTicket_, now};
  return wait;
}

std::optional<RequestHandler::PasswordWait> RequestHandler::passwordAbandoned(
    const AwaitingPassword& awaiting, Date now, Events& out) {
  if (!running_ || running_->ticket != awaiting.ticket) return std::nullopt;
  running_.reset();
  return nextPasswordCheck(now, out);
}

std::optional<RequestHandler::PasswordWait> RequestHandler::passwordChecked(const AwaitingPassword& awaiting,
                                                                            bool matches, Date now,
                                                                            Events& out) {
  // A verdict that comes after its check was given up for lost still answers its request.
  const bool current = running_ && running_->ticket == awaiting.ticket;
  if (current) running_.reset();
  std::optional<bool> verdict = matches;
  // The password was changed meanwhile: the verdict is for another one.
  if (device_.configuration().password != awaiting.hash) {
    if (auto password = device_.passwordToCheck(awaiting.request)) {
      if (!current) return std::nullopt;  // dropped: a newer check runs
      return startCheck({awaiting.request, awaiting.reply, awaiting.datagram, awaiting.sender},
                        std::move(*password), now);
    }
    verdict.reset();
  }
  answer(awaiting.request, awaiting.reply, awaiting.datagram, awaiting.sender, verdict, now, out);
  return current ? nextPasswordCheck(now, out) : std::nullopt;
}

void RequestHandler::answer(const APDU::ConfirmedRequest& request, const ReplyRoute& reply, Octets datagram,
                            const IPEndpoint& sender, std::optional<bool> passwordAccepted, Date now,
                            Events& out) {
  out.push_back(received(datagram, sender, now));
  auto answer = device_.answer(request, Subscriber{reply.endpoint, reply.network}, now, passwordAccepted);
  if (answer.written) out.push_back(EngineEvent::Written{std::move(*answer.written), reply.endpoint, now});
  if (answer.restarted) out.push_back(EngineEvent::Restarted{*answer.restarted, reply.endpoint, now});
  send(answer.reply, reply, now, out);
  if (answer.changes) flush(now, out);
}

void RequestHandler::send(const APDU& apdu, const ReplyRoute& reply, Date now, Events& out,
                          Expecting expecting) {
  const bacnet::NPDU npdu(apdu.encoded(), reply.network, expecting == Expecting::reply);
  out.push_back(EngineFrame{
      true, reply.endpoint,
      bacnet::BVLL(bacnet::BVLL::Function::originalUnicastNPDU, std::nullopt, npdu.encoded()).encoded(),
      now});
}

// Costs in proportion to what changed: the device hands over the objects that were
// touched since the last flush and looks at its subscriptions only when one may be due.
void RequestHandler::flush(Date now, Events& out) {
  device_.currentCommunicationMode(now);
  const auto pending = device_.pendingNotifications(now);
  // Notifications due while communication is off are dropped, not kept for later.
  if (device_.communicationMode() == Mode::enable) {
    for (const auto& notification : pending) sendNotification(notification, now, out);
  }
  reportChanges(now, out);
}

void RequestHandler::sendNotification(const PendingNotification& pending, Date now, Events& out) {
  Bytes data = bacnet::ServiceCodec::encodeCOVNotification(pending.notification);
  const ReplyRoute reply{pending.subscriber.endpoint, pending.subscriber.network};
  if (!pending.confirmed) {
    send(APDU::UnconfirmedRequest{rawValue(bacnet::UnconfirmedService::covNotification), std::move(data)},
         reply, now, out);
    return;
  }
  ++notificationInvokeID_;  // wraps from 255 to 0
  send(APDU::ConfirmedRequest{.invokeID = notificationInvokeID_,
                              .service = rawValue(ConfirmedService::confirmedCOVNotification),
                              .data = std::move(data),
                              .segment = std::nullopt,
                              .segmentedResponseAccepted = false,
                              .max = notificationMax},
       reply, now, out, Expecting::reply);
}

void RequestHandler::reportChanges(Date now, Events& out) {
  for (const auto& [object, state] : device_.takeStateChanges())
    out.push_back(EngineEvent::State{object, state});
  if (device_.subscriptionCount() != reportedSubscriptions_) {
    reportedSubscriptions_ = device_.subscriptionCount();
    out.push_back(EngineEvent::Subscriptions{reportedSubscriptions_});
  }
  const Mode mode = device_.currentCommunicationMode(now);
  if (mode != reportedCommunication_) {
    reportedCommunication_ = mode;
    out.push_back(EngineEvent::Communication{mode, now});
  }
}

}  // namespace simulator
