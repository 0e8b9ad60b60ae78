// How the engine answers requests over a real loopback socket.

#include <gtest/gtest.h>

#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetIP/NetworkInterface.hpp"
#include "SimulatorCore/tests/EngineTestSupport.hpp"

namespace simulator::test {
namespace {

using bacnet::ReadAccessSpec;
using Mode = bacnet::DeviceCommunicationControl::Mode;

const ObjectID wildcardDevice(ObjectType::device, 4194303);
const ObjectID device1234(ObjectType::device, 1234);

using RequestTest = EngineTest;

// Who-Is

TEST_F(RequestTest, WhoIsIsAnsweredByUnicastOnlyWithinItsLimits) {
  const Bytes iAm1234 = hex("81 0A 00 15 01 00 10 00 C4 02 00 04 D2 22 05 C4 91 03 22 03 E7");
  struct Case {
    const char* name;
    std::uint32_t instance;
    Bytes request;
    bool answered;
  };
  const Case cases[] = {
      {"no limits", 1234, whoIs(), true},
      {"range around the instance", 1234, whoIs(1000, 2000), true},
      {"exactly the instance", 1234, whoIs(1234, 1234), true},
      {"range above", 1234, whoIs(2000, 3000), false},
      {"range below", 1234, whoIs(0, 1233), false},
      {"only a low limit", 1234, bacnet::test::requestFrame(APDU::UnconfirmedRequest{8, hex("09 05")}),
       false},
      {"instance beyond the identifier range", 4194304, whoIs(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(makeConfiguration(c.instance));
    if (!c.answered) {
      expectIgnored(c.request);
      continue;
    }
    client.send(c.request, port);
    const auto settled = settle();
    ASSERT_EQ(settled.received.size(), 1u);
    EXPECT_EQ(settled.received[0].bytes, iAm1234);
    EXPECT_EQ(settled.received[0].from, (IPEndpoint{bacnet::test::loopback, port}));
    EXPECT_EQ(kinds(settled.events), (std::vector<std::string>{"in", "out"}));
  }
}

// ReadProperty

TEST_F(RequestTest, WildcardDeviceReadsThisDeviceAndNamesItsRealInstance) {
  start();
  // ComplexACK: device 1234, object-name, "Lab Device".
  EXPECT_EQ(askAPDU(readProperty(1, wildcardDevice, 77)),
            hex("30 01 0C 0C 02 00 04 D2 19 4D 3E 75 0B 00 4C 61 62 20 44 65 76 69 63 65 3F"));
}

TEST_F(RequestTest, ComplexACKMustFitTheSmallerOfBothLimits) {
  // The ACK's service data for a state-text of two texts: object (5), property (2), the
  // opening and closing tags (2) and each text in 3 + length octets.
  const auto textsFor = [](std::size_t dataLength) {
    const std::size_t first = (dataLength - 9) / 2 - 3;
    return std::vector<std::string>{std::string(first, 'a'), std::string(dataLength - 9 - 6 - first, 'b')};
  };
  struct Case {
    std::uint8_t clientMax;  // max-APDU code: 0 is 50 octets, 2 is 206, 5 is 1476
    std::uint32_t configuredMax;
    std::size_t dataLength;
    bool answered;
  };
  const Case cases[] = {
      {0, 1476, 47, true},  {0, 1476, 48, false}, {5, 206, 203, true},
      {5, 206, 204, false}, {2, 480, 203, true},  {2, 480, 204, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "client code " << int{c.clientMax} << ", data " << c.dataLength);
    auto configuration = makeConfiguration();
    configuration.maxAPDU = c.configuredMax;
    start(configuration, {makeObject(ObjectKind::multiStateValue, 7, 1, textsFor(c.dataLength))});
    const auto reply =
        ask(readProperty(9, id(ObjectKind::multiStateValue, 7), 110, std::nullopt, c.clientMax)).apdu;
    if (c.answered) {
      ASSERT_TRUE(reply.is<APDU::ComplexACK>()) << reply;
      EXPECT_EQ(reply.as<APDU::ComplexACK>()->data.size(), c.dataLength);
    } else {
      EXPECT_EQ(reply.encoded(), hex("71 09 04"));
    }
  }
}

// ReadPropertyMultiple

std::vector<bacnet::PropertyResult> resultsOf(const APDU& reply) {
  const auto* ack = reply.as<APDU::ComplexACK>();
  if (!ack) throw std::runtime_error("not a ComplexACK");
  const auto results = bacnet::ServiceCodec::decodeReadPropertyMultipleACK(ack->data);
  if (results.size() != 1) throw std::runtime_error("not one result");
  return results[0].results;
}

std::vector<std::uint32_t> propertiesOf(const std::vector<bacnet::PropertyResult>& results) {
  std::vector<std::uint32_t> properties;
  for (const auto& result : results) {
    EXPECT_FALSE(result.reference.arrayIndex);
    EXPECT_TRUE(std::holds_alternative<Values>(result.outcome)) << result;
    properties.push_back(result.reference.property.rawValue);
  }
  return properties;
}

TEST_F(RequestTest, AllRequiredAndOptionalExpandToThePropertyListWithoutItself) {
  start();
  const std::vector<std::uint32_t> analogInput{75, 77, 79, 85, 28, 111, 36, 103, 81, 117, 22};
  for (const std::uint32_t property : {8u, 105u, 80u}) {
    SCOPED_TRACE(property);
    const auto reply =
        ask(readPropertyMultiple(3, {{id(ObjectKind::analogInput, 1), {ref(PropertyID(property))}}}));
    EXPECT_EQ(propertiesOf(resultsOf(reply.apdu)), analogInput);
  }
  const auto device = ask(readPropertyMultiple(4, {{wildcardDevice, {ref(PropertyID::all)}}})).apdu;
  EXPECT_EQ(
      bacnet::ServiceCodec::decodeReadPropertyMultipleACK(device.as<APDU::ComplexACK>()->data)[0].object,
      device1234);
  EXPECT_EQ(resultsOf(device).size(), 22u);
}

TEST_F(RequestTest, ReadPropertyMultipleReadsOtherEntriesAsSent) {
  start();
  const auto ai1 = id(ObjectKind::analogInput, 1);
  const auto unknownProperty = error(2, 32);
  // all beside another property is an ordinary (unknown) property.
  EXPECT_EQ(
      resultsOf(
          ask(readPropertyMultiple(5, {{ai1, {ref(PropertyID::all), ref(PropertyID::presentValue)}}})).apdu),
      (std::vector<bacnet::PropertyResult>{{ref(PropertyID::all), unknownProperty},
                                           {ref(PropertyID::presentValue), Values{real(21.5f)}}}));
  // An object without a property list keeps its lone all, which then fails.
  EXPECT_EQ(
      resultsOf(
          ask(readPropertyMultiple(6, {{id(ObjectKind::analogInput, 99), {ref(PropertyID::all)}}})).apdu),
      (std::vector<bacnet::PropertyResult>{{ref(PropertyID::all), error(1, 31)}}));
  // No entries: an empty acknowledgement.
  EXPECT_EQ(askAPDU(bacnet::test::requestFrame(bacnet::test::confirmed(7, 14, {}))), hex("30 07 0E"));
}

// Reply rules

TEST_F(RequestTest, RepliesFollowTheRulesForEachSituation) {
  start();
  const auto ao2 = id(ObjectKind::analogOutput, 2);
  auto segmented = std::get<APDU::ConfirmedRequest>(
      bacnet::test::confirmed(7, 12,
                              bacnet::ServiceCodec::encodeReadProperty(ao2, ref(PropertyID::presentValue)))
          .value);
  segmented.segment = APDU::Segment{0, 1, true};
  struct Case {
    const char* name;
    Bytes request;
    Bytes reply;
  };
  const Case cases[] = {
      {"confirmedCOVNotification", bacnet::test::requestFrame(bacnet::test::confirmed(7, 1, {})),
       hex("60 07 09")},
      {"readRange", bacnet::test::requestFrame(bacnet::test::confirmed(7, 26, {})), hex("60 07 09")},
      {"getEventInformation", bacnet::test::requestFrame(bacnet::test::confirmed(7, 29, {})),
       hex("60 07 09")},
      {"a choice without a service", bacnet::test::requestFrame(bacnet::test::confirmed(7, 99, {})),
       hex("60 07 09")},
      {"undecodable parameters", bacnet::test::requestFrame(bacnet::test::confirmed(7, 12, hex("FF"))),
       hex("60 07 04")},
      {"write priority 17", writeProperty(7, write(ao2, 85, {real(1)}, 17)), hex("60 07 04")},
      {"unknown object", readProperty(7, id(ObjectKind::analogInput, 99), 85), hex("50 07 0C 91 01 91 1F")},
      {"index on a property that is no array", readProperty(7, ao2, 85, 1), hex("50 07 0C 91 02 91 32")},
      {"segmented request", bacnet::test::requestFrame(segmented), hex("71 07 04")},
      {"write accepted", writeProperty(7, write(ao2, 85, {real(7)}, 8)), hex("20 07 0F")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(askAPDU(c.request), c.reply);
  }
}

TEST_F(RequestTest, SwitchedOffServicesAreRejected) {
  auto configuration = makeConfiguration();
  configuration.supportsReadPropertyMultiple = false;
  configuration.supportsCOV = false;
  start(configuration);
  EXPECT_EQ(askAPDU(readPropertyMultiple(1, {{device1234, {ref(PropertyID::objectName)}}})), hex("60 01 09"));
  EXPECT_EQ(askAPDU(subscribeCOV(2, {1, id(ObjectKind::analogValue, 3), false, 60})), hex("60 02 09"));
}

// Device management

TEST_F(RequestTest, DisabledCommunicationLetsOnlyDeviceManagementThrough) {
  start();
  EXPECT_EQ(askAPDU(writeProperty(1, write(id(ObjectKind::analogOutput, 2), 85, {real(42)}, 8))),
            hex("20 01 0F"));
  EXPECT_EQ(askAPDU(communicationControl(2, Mode::disable)), hex("20 02 11"));
  // While disabled a ReadProperty and a Who-Is vanish: the next answer is the restart's.
  client.send(readProperty(3, device1234, 77), port);
  client.send(whoIs(), port);
  EXPECT_EQ(askAPDU(reinitialize(4, bacnet::ReinitializeDevice::State::warmstart)), hex("20 04 14"));
  const auto settled = settle();
  EXPECT_TRUE(settled.received.empty());
  EXPECT_EQ(kinds(settled.events),
            (std::vector<std::string>{"in", "written", "out", "state", "in", "out", "communication", "in",
                                      "restarted", "out", "state", "communication"}));
  EXPECT_EQ(settled.events[6], Event(Event::Communication{Mode::disable}));
  EXPECT_EQ(settled.events[8],
            Event(Event::Restarted{bacnet::ReinitializeDevice::State::warmstart, client.endpoint()}));
  // The restart released priority 8 and enabled communication again.
  EXPECT_EQ(settled.events[10], stateEvent(id(ObjectKind::analogOutput, 2), 10));
  EXPECT_EQ(settled.events[11], Event(Event::Communication{Mode::enable}));
}

TEST_F(RequestTest, DeviceManagementNeedsTheConfiguredPassword) {
  auto configuration = makeConfiguration();
  configuration.setPassword("s3cret");
  start(configuration);
  EXPECT_EQ(askAPDU(communicationControl(1, Mode::disable)), hex("50 01 11 91 04 91 1A"));
  EXPECT_EQ(askAPDU(communicationControl(2, Mode::disable, "wrong")), hex("50 02 11 91 04 91 1A"));
  EXPECT_EQ(askAPDU(communicationControl(3, Mode::disableInitiation, "s3cret")), hex("20 03 11"));
}

// Where answers go

TEST_F(RequestTest, ForwardedRequestIsAnsweredAtItsOriginalSource) {
  start();
  const UDPPeer original;
  const auto forwarded = [&](const Bytes& plain) {
    auto frame = bacnet::BVLL::decode(plain);
    return bacnet::BVLL(bacnet::BVLL::Function::forwardedNPDU, original.endpoint(), frame.payload).encoded();
  };
  for (const Bytes& request : {readProperty(1, device1234, 77), whoIs()}) {
    client.send(forwarded(request), port);
    const auto received = original.receive();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->bytes[1], 0x0A);  // Original-Unicast-NPDU
    const auto settled = settle();
    EXPECT_TRUE(settled.received.empty()) << "the forwarding node got an answer";
    ASSERT_EQ(settled.events.size(), 2u);
    EXPECT_EQ(settled.events[0].as<Frame>()->endpoint, client.endpoint());
    EXPECT_EQ(settled.events[1].as<Frame>()->endpoint, original.endpoint());
  }
}

TEST_F(RequestTest, ForwardedRequestNamingNoUnicastSourceIsDropped) {
  start();
  const auto npdu = bacnet::BVLL::decode(readProperty(1, device1234, 77)).payload;
  for (const IPEndpoint source :
       {IPEndpoint{0, 47808}, IPEndpoint{0xFFFFFFFF, 47808}, IPEndpoint{0xE0000001, 47808},
        IPEndpoint{0xEFFFFFFF, 47808}, IPEndpoint{bacnet::test::loopback, 0}}) {
    SCOPED_TRACE(source);
    expectIgnored(bacnet::BVLL(bacnet::BVLL::Function::forwardedNPDU, source, npdu).encoded());
  }
}

// A socket on every interface of one port, as a device behind a broadcast address would
// have; none when the port is taken.
class PortListener {
 public:
  explicit PortListener(std::uint16_t port) : descriptor_(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    int on = 1;
    ::setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(descriptor_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in local = bacnet::test::socketAddress(0, port);
    bound_ = ::bind(descriptor_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  }
  ~PortListener() { ::close(descriptor_); }
  PortListener(const PortListener&) = delete;
  PortListener& operator=(const PortListener&) = delete;

  bool bound() const { return bound_; }
  // Whether a datagram arrives within the time.
  bool received(std::chrono::milliseconds within) const {
    pollfd readable{descriptor_, POLLIN, 0};
    return ::poll(&readable, 1, static_cast<int>(within.count())) == 1;
  }

 private:
  int descriptor_;
  bool bound_ = false;
};

// A forwarded frame whose original source is a broadcast address (loopback's, or a local
// interface's) must not make the device broadcast its answer: it is dropped like any
// other source that no answer may go to, and the socket could not broadcast anyway.
TEST_F(RequestTest, ForwardedRequestNamingABroadcastSourceGetsNoAnswerAnywhere) {
  start();
  // Forwarded-NPDU from 127.255.255.255:47998 carrying a Who-Is without limits.
  const Bytes whoIsFromBroadcast = hex("81 04 00 0E 7F FF FF FF BB 7E 01 00 10 08");
  const PortListener listener(47998);
  expectIgnored(whoIsFromBroadcast);
  const auto npdu = bacnet::BVLL::decode(readProperty(1, device1234, 77)).payload;
  for (const auto& interface : bacnet::NetworkInterface::all()) {
    SCOPED_TRACE(interface.name);
    expectIgnored(
        bacnet::BVLL(bacnet::BVLL::Function::forwardedNPDU, IPEndpoint{interface.broadcast, 47998}, npdu)
            .encoded());
  }
  if (listener.bound()) {
    EXPECT_FALSE(listener.received(200ms)) << "an answer reached port 47998";
  }
}

TEST_F(RequestTest, RoutedRequestIsAnsweredThroughItsSourceNetwork) {
  start();
  const NetworkAddress client5{5, {0x2A}};
  client.send(
      bacnet::test::requestFrame(
          bacnet::test::confirmed(
              1, 12, bacnet::ServiceCodec::encodeReadProperty(device1234, ref(PropertyID::objectName))),
          client5),
      port);
  const auto reply = answer(client);
  // NPDU: destination network 5, MAC 2A, hop count 255, no source, not expecting a reply.
  EXPECT_EQ(Bytes(reply.bvll.payload.begin(), reply.bvll.payload.begin() + 7), hex("01 20 00 05 01 2A FF"));
  EXPECT_TRUE(reply.apdu.is<APDU::ComplexACK>());
}

TEST_F(RequestTest, OnlyDatagramsForThisDeviceAreServed) {
  start();
  const auto request = bacnet::test::confirmed(
      1, 12, bacnet::ServiceCodec::encodeReadProperty(device1234, ref(PropertyID::objectName)));
  const auto withFunction = [&](std::uint8_t function) {
    Bytes frame = bacnet::test::requestFrame(request);
    frame[1] = function;
    return frame;
  };
  bacnet::NPDU networkMessage(hex("00 05"));
  networkMessage.networkMessageType = 0x00;  // Who-Is-Router-To-Network
  struct Case {
    const char* name;
    Bytes datagram;
    bool answered;
  };
  const Case cases[] = {
      {"Original-Broadcast-NPDU", withFunction(0x0B), true},
      {"Distribute-Broadcast-To-Network", withFunction(0x09), true},
      {"Register-Foreign-Device", withFunction(0x05), false},
      {"BVLC-Result", withFunction(0x00), false},
      {"to the global broadcast network",
       bacnet::test::requestFrame(request, std::nullopt, NetworkAddress::broadcast), true},
      {"to another network", bacnet::test::requestFrame(request, std::nullopt, NetworkAddress{7, {}}), false},
      {"from the global broadcast network",
       bacnet::test::requestFrame(request, NetworkAddress{0xFFFF, {0x2A}}), false},
      {"from a source without MAC", bacnet::test::requestFrame(request, NetworkAddress{5, {}}), false},
      {"network-layer message",
       bacnet::BVLL(bacnet::BVLL::Function::originalUnicastNPDU, std::nullopt, networkMessage.encoded())
           .encoded(),
       false},
      {"not BACnet/IP", hex("82 0A 00 04"), false},
      {"length beyond the datagram", hex("81 0A 00 40 01 00"), false},
      {"an acknowledgement", bacnet::test::requestFrame(APDU::SimpleACK{1, 1}), false},
      {"an unconfirmed request other than Who-Is",
       bacnet::test::requestFrame(APDU::UnconfirmedRequest{7, {}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.answered) {
      expectIgnored(c.datagram);
      continue;
    }
    client.send(c.datagram, port);
    const auto reply = answer(client);
    EXPECT_EQ(reply.bvll.function, 0x0A);
    EXPECT_TRUE(reply.apdu.is<APDU::ComplexACK>());
    settle();
  }
}

// COV notifications

TEST_F(RequestTest, EventsOfOneRequestArriveInOrder) {
  start();
  const auto av3 = id(ObjectKind::analogValue, 3);
  EXPECT_EQ(askAPDU(subscribeCOV(1, {17, av3, false, 60})), hex("20 01 05"));
  const auto initial = answer(client);
  const auto* notification = initial.apdu.as<APDU::UnconfirmedRequest>();
  ASSERT_TRUE(notification);
  EXPECT_EQ(notification->service, 2);
  const auto cov = bacnet::ServiceCodec::decodeCOVNotification(notification->data);
  EXPECT_EQ(cov.processID, 17u);
  EXPECT_EQ(cov.device, device1234);
  EXPECT_EQ(cov.object, av3);
  EXPECT_GE(cov.timeRemaining, 59u);
  EXPECT_LE(cov.timeRemaining, 60u);
  EXPECT_EQ(kinds(settle().events), (std::vector<std::string>{"in", "out", "out", "subscriptions"}));

  EXPECT_EQ(askAPDU(writeProperty(2, write(av3, 85, {real(42)}, 8))), hex("20 02 0F"));
  EXPECT_TRUE(answer(client).apdu.is<APDU::UnconfirmedRequest>());
  const auto settled = settle();
  EXPECT_EQ(kinds(settled.events), (std::vector<std::string>{"in", "written", "out", "out", "state"}));
  EXPECT_EQ(settled.events[1], Event(Event::Written{write(av3, 85, {real(42)}, 8), client.endpoint()}));
  EXPECT_EQ(settled.events[4], stateEvent(av3, 42, 8));
}

TEST_F(RequestTest, ConfirmedNotificationsCountTheirInvokeIDsAndFollowTheRoute) {
  start();
  const auto av3 = id(ObjectKind::analogValue, 3);
  const NetworkAddress routed{5, {0x2A}};
  EXPECT_EQ(askAPDU(subscribeCOV(1, {1, av3, true, 0}, routed)), hex("20 01 05"));
  for (std::uint8_t expected = 1; expected <= 3; ++expected) {
    if (expected > 1) engine->apply({{av3, 10.0 * expected}}, SimulatorEngine::ValueSource::user);
    const auto notification = answer(client);
    EXPECT_TRUE(notification.npdu.expectingReply);
    EXPECT_EQ(notification.npdu.destination, routed);
    const auto* request = notification.apdu.as<APDU::ConfirmedRequest>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->invokeID, expected);
    EXPECT_EQ(request->service, 1);
    EXPECT_EQ(request->max, 0x05);
    EXPECT_EQ(bacnet::ServiceCodec::decodeCOVNotification(request->data).timeRemaining, 0u);
  }
  // The count runs on across starts.
  start();
  EXPECT_EQ(askAPDU(subscribeCOV(2, {1, av3, true, 0})), hex("20 02 05"));
  const auto renewed = answer(client);
  const auto* next = renewed.apdu.as<APDU::ConfirmedRequest>();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->invokeID, 4);
}

TEST_F(RequestTest, NotificationsDueWhileInitiationIsOffAreDropped) {
  start();
  const auto av3 = id(ObjectKind::analogValue, 3);
  EXPECT_EQ(askAPDU(subscribeCOV(1, {1, av3, false, 0})), hex("20 01 05"));
  answer(client);  // the initial notification
  settle();
  EXPECT_EQ(askAPDU(communicationControl(2, Mode::disableInitiation)), hex("20 02 11"));
  // Who-Is is still answered.
  EXPECT_EQ(askAPDU(whoIs()), hex("10 00 C4 02 00 04 D2 22 05 C4 91 03 22 03 E7"));
  engine->apply({{av3, 30}}, SimulatorEngine::ValueSource::user);
  EXPECT_EQ(askAPDU(communicationControl(3, Mode::enable)), hex("20 03 11"));
  // The change made while notifications were off is not sent later.
  const auto settled = settle();
  EXPECT_TRUE(settled.received.empty());
  EXPECT_EQ(kinds(settled.events), (std::vector<std::string>{"in", "out", "communication", "in", "out",
                                                             "state", "in", "out", "communication"}));
}

}  // namespace
}  // namespace simulator::test
