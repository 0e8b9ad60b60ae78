#include "SimulatorCore/RequestHandler.hpp"

#include <algorithm>

#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/ServiceCodec.hpp"

namespace simulator {
namespace {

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
  reportChanges(now, out);
}

void RequestHandler::receive(Octets datagram, const IPEndpoint& sender, Date now, Events& out) {
  auto incoming = decodeIncoming(datagram, sender, broadcasts_);
  if (!incoming) return;
  const Mode mode = device_.currentCommunicationMode(now);
  if (const auto* request = incoming->apdu.as<APDU::ConfirmedRequest>()) {
    if (mode == Mode::disable && !bacnet::isDeviceManagement(request->service)) return;
    answer(*request, incoming->reply, datagram, sender, now, out);
    return;
  }
  const auto* request = incoming->apdu.as<APDU::UnconfirmedRequest>();
  if (mode == Mode::disable || !request) return;
  if (bacnet::unconfirmedService(request->service) != bacnet::UnconfirmedService::whoIs) return;
  if (const auto iAm = device_.answerWhoIs(*request)) {
    out.push_back(received(datagram, sender, now));
    send(*iAm, incoming->reply, now, out);  // a unicast answer, never a broadcast; no flush follows
  }
}

void RequestHandler::answer(const APDU::ConfirmedRequest& request, const ReplyRoute& reply, Octets datagram,
                            const IPEndpoint& sender, Date now, Events& out) {
  out.push_back(received(datagram, sender, now));
  auto answer = device_.answer(request, Subscriber{reply.endpoint, reply.network}, now);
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
