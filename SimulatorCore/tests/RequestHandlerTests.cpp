// The request rules, driven through the handler with octets: no socket, no thread.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BACnetCore/TextUtils.hpp"
#include "SimulatorCore/RequestHandler.hpp"
#include "SimulatorCore/tests/RequestFrames.hpp"

namespace simulator::test {
namespace {

using bacnet::ReadAccessSpec;
using bacnet::test::Answer;
using Mode = bacnet::DeviceCommunicationControl::Mode;

// The highest instance number, which the handler must read as this device whatever instance it is
// configured with.
const ObjectID wildcardDevice(ObjectType::device, 4194303);
const ObjectID device1234(ObjectType::device, 1234);
const IPEndpoint client{0xC0A80114, 47808};  // 192.168.1.20
// The broadcast address of the interface the tests pretend to have.
constexpr std::uint32_t interfaceBroadcast = 0xC0A801FF;  // 192.168.1.255

// Drives a RequestHandler directly. Each call passes the same instant t0 and returns only that
// call's events, so answers and state changes can be compared exactly, with no clock or socket
// involved.
class RequestHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { restart(makeConfiguration()); }

  // Replaces the device but keeps the same handler object. That is why the COV test sees the
  // invoke-ID count carry over. The events reported while starting are thrown away.
  void restart(DeviceConfiguration configuration, std::vector<SimulatedObject> objects = standardObjects()) {
    handler.setLocalBroadcasts({interfaceBroadcast});
    RequestHandler::Events started;
    handler.restart(SimulatedDevice(std::move(configuration), std::move(objects)), t0, started);
  }

  // The events of one datagram.
  RequestHandler::Events receive(const Bytes& datagram, const IPEndpoint& sender = client) {
    RequestHandler::Events events;
    // Every datagram is handled at t0, so any time the handler stamps on an event equals t0.
    handler.receive(datagram, sender, t0, events);
    return events;
  }

  // The datagrams sent, in order.
  static std::vector<const Frame*> sent(const RequestHandler::Events& events) {
    std::vector<const Frame*> frames;
    for (const auto& event : events) {
      const auto* frame = event.as<Frame>();
      // Incoming frames and events that are not frames are left out.
      if (frame && frame->outgoing) frames.push_back(frame);
    }
    return frames;
  }

  // The one datagram sent, which must go to `to`, taken apart.
  static Answer sentAnswer(const RequestHandler::Events& events, const IPEndpoint& to = client) {
    const auto frames = sent(events);
    // Throws instead of using ASSERT, so this works in a function that returns a value; the test
    // stops rather than indexing past the vector.
    if (frames.size() != 1) throw std::runtime_error("not one datagram sent");
    EXPECT_EQ(frames[0]->endpoint, to);
    return Answer::decode(frames[0]->bytes);
  }
  static Bytes sentAPDU(const RequestHandler::Events& events, const IPEndpoint& to = client) {
    return sentAnswer(events, to).npdu.apdu;
  }

  Answer ask(const Bytes& request) { return sentAnswer(receive(request)); }
  Bytes askAPDU(const Bytes& request) { return ask(request).npdu.apdu; }

  // `datagram` gets no answer and causes no event.
  void expectIgnored(const Bytes& datagram, const IPEndpoint& sender = client) {
    const auto events = receive(datagram, sender);
    // gtest evaluates the streamed message only when the expectation fails, that is, only when
    // events is non-empty.
    EXPECT_TRUE(events.empty()) << "reported " << events.front();
  }

  RequestHandler handler;
};

// Who-Is

TEST_F(RequestHandlerTest, WhoIsIsAnsweredByUnicastOnlyWithinItsLimits) {
  // The exact I-Am expected for instance 1234; every answered case below restarts with that
  // instance.
  const Bytes iAm1234 = hex("81 0A 00 15 01 00 10 00 C4 02 00 04 D2 22 05 C4 91 03 22 03 E7");
  struct Case {
    const char* name;
    std::uint32_t instance;
    Bytes request;
    bool answered;
  };
  // A Who-Is with only a low limit is built from raw parameter octets and must be ignored. So must
  // a device whose instance lies beyond the identifier range, even for a Who-Is without limits.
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
    // Each case restarts with its own instance so nothing carries over from the previous case.
    restart(makeConfiguration(c.instance));
    if (!c.answered) {
      expectIgnored(c.request);
      continue;
    }
    const auto events = receive(c.request);
    // An answered Who-Is reports only its incoming frame and one outgoing frame, sent back to the
    // client by unicast.
    EXPECT_EQ(kinds(events), (std::vector<std::string>{"in", "out"}));
    ASSERT_EQ(sent(events).size(), 1u);
    EXPECT_EQ(sent(events)[0]->bytes, iAm1234);
    EXPECT_EQ(sent(events)[0]->endpoint, client);
  }
}

// ReadProperty

TEST_F(RequestHandlerTest, WildcardDeviceReadsThisDeviceAndNamesItsRealInstance) {
  // ComplexACK: device 1234, object-name, "Lab Device".
  EXPECT_EQ(askAPDU(readProperty(1, wildcardDevice, 77)),
            hex("30 01 0C 0C 02 00 04 D2 19 4D 3E 75 0B 00 4C 61 62 20 44 65 76 69 63 65 3F"));
}

// The service data plus the three header octets of an unsegmented ComplexACK must fit the smaller
// of the client's and the configured limit. For example, with client code 0, 47 octets of data
// make 50 and are sent, while 48 are too many.
TEST_F(RequestHandlerTest, ComplexACKMustFitTheSmallerOfBothLimits) {
  // The ACK's service data for a state-text of two texts: object (5), property (2), the
  // opening and closing tags (2) and each text in 3 + length octets.
  const auto textsFor = [](std::size_t dataLength) {
    // Worked example for 47: 47 - 9 = 38, first = 38 / 2 - 3 = 16, second = 38 - 6 - 16 = 16, and
    // (3 + 16) + (3 + 16) + 9 = 47.
    const std::size_t first = (dataLength - 9) / 2 - 3;
    return std::vector<std::string>{std::string(first, 'a'), std::string(dataLength - 9 - 6 - first, 'b')};
  };
  struct Case {
    std::uint8_t clientMax;  // max-APDU code: 0 is 50 octets, 2 is 206, 5 is 1476
    std::uint32_t configuredMax;
    std::size_t dataLength;
    bool answered;
  };
  // In each pair, the smaller side sets the limit: client 50 against 1476 configured, 206
  // configured against client 1476, and client 206 against 480 configured. One octet more in each
  // pair gets the short reply.
  const Case cases[] = {
      {0, 1476, 47, true},  {0, 1476, 48, false}, {5, 206, 203, true},
      {5, 206, 204, false}, {2, 480, 203, true},  {2, 480, 204, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "client code " << int{c.clientMax} << ", data " << c.dataLength);
    auto configuration = makeConfiguration();
    configuration.maxAPDU = c.configuredMax;
    restart(configuration, {makeObject(ObjectKind::multiStateValue, 7, 1, textsFor(c.dataLength))});
    const auto reply =
        ask(readProperty(9, id(ObjectKind::multiStateValue, 7), 110, std::nullopt, c.clientMax)).apdu;
    if (c.answered) {
      ASSERT_TRUE(reply.is<APDU::ComplexACK>()) << reply;
      EXPECT_EQ(reply.as<APDU::ComplexACK>()->data.size(), c.dataLength);
    } else {
      // A reply too long for the limit is never shortened or segmented; every such case gets the
      // same three-octet reply.
      EXPECT_EQ(reply.encoded(), hex("71 09 04"));
    }
  }
}

// A project may hold any maximum APDU length that fits 32 bits. The device reports it as stored and
// it only ever shortens answers: a ComplexACK longer than it aborts, while the I-Am, SimpleACKs and
// errors still go out, however short it is.
TEST_F(RequestHandlerTest, AnyConfiguredMaxAPDUIsReportedAsStoredAndOnlyShortensAnswers) {
  struct Case {
    std::uint32_t configuredMax;
    const char* encoded;  // in the I-Am, as an unsigned application tag
    bool complexACK;
  };
  // 24 is one octet short of the 25-octet object-name ACK and 25 fits it exactly. The largest
  // 32-bit value shows that the I-Am carries the limit exactly as stored, in four octets.
  const Case cases[] = {
      {0, "21 00", false},
      {24, "21 18", false},
      {25, "21 19", true},
      {4294967295u, "24 FF FF FF FF", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configuredMax);
    auto configuration = makeConfiguration();
    configuration.maxAPDU = c.configuredMax;
    restart(configuration);
    // The I-Am goes out for every configured value, even 0.
    EXPECT_EQ(askAPDU(whoIs()), hex(std::string("10 00 C4 02 00 04 D2 ") + c.encoded + " 91 03 22 03 E7"));
    // The device's object-name: a ComplexACK of 25 octets.
    const Bytes name = askAPDU(readProperty(1, device1234, 77));
    if (c.complexACK) {
      EXPECT_EQ(name, hex("30 01 0C 0C 02 00 04 D2 19 4D 3E 75 0B 00 4C 61 62 20 44 65 76 69 63 65 3F"));
    } else {
      EXPECT_EQ(name, hex("71 01 04"));
    }
    // Property 9999 is unknown, so this read gets an error reply rather than a ComplexACK.
    EXPECT_EQ(askAPDU(readProperty(2, device1234, 9999)), hex("50 02 0C 91 02 91 20"));
    EXPECT_EQ(askAPDU(writeProperty(3, write(id(ObjectKind::analogValue, 3), 85, {real(7)}))),
              hex("20 03 0F"));
  }
}

// ReadPropertyMultiple

std::vector<bacnet::PropertyResult> resultsOf(const APDU& reply) {
  // Throws rather than failing an expectation, so callers can compare the result directly without
  // first checking the reply's kind and count.
  const auto* ack = reply.as<APDU::ComplexACK>();
  if (!ack) throw std::runtime_error("not a ComplexACK");
  const auto results = bacnet::ServiceCodec::decodeReadPropertyMultipleACK(ack->data);
  if (results.size() != 1) throw std::runtime_error("not one result");
  return results[0].results;
}

std::vector<std::uint32_t> propertiesOf(const std::vector<bacnet::PropertyResult>& results) {
  std::vector<std::uint32_t> properties;
  for (const auto& result : results) {
    // Expanded entries never carry an array index, and each one must have read successfully.
    EXPECT_FALSE(result.reference.arrayIndex);
    EXPECT_TRUE(std::holds_alternative<Values>(result.outcome)) << result;
    properties.push_back(result.reference.property.rawValue);
  }
  return properties;
}

TEST_F(RequestHandlerTest, AllRequiredAndOptionalExpandToThePropertyListWithoutItself) {
  // The expected analog-input properties in the order the handler expands them. Each of the three
  // requested properties must produce exactly this list.
  const std::vector<std::uint32_t> analogInput{75, 77, 79, 85, 28, 111, 36, 103, 81, 117, 22};
  for (const std::uint32_t property : {8u, 105u, 80u}) {
    SCOPED_TRACE(property);
    const auto reply =
        ask(readPropertyMultiple(3, {{id(ObjectKind::analogInput, 1), {ref(PropertyID(property))}}}));
    EXPECT_EQ(propertiesOf(resultsOf(reply.apdu)), analogInput);
  }
  // The wildcard device must come back under its real identifier, device 1234, with 22 properties.
  const auto device = ask(readPropertyMultiple(4, {{wildcardDevice, {ref(PropertyID::all)}}})).apdu;
  EXPECT_EQ(
      bacnet::ServiceCodec::decodeReadPropertyMultipleACK(device.as<APDU::ComplexACK>()->data)[0].object,
      device1234);
  EXPECT_EQ(resultsOf(device).size(), 22u);
}

TEST_F(RequestHandlerTest, ReadPropertyMultipleReadsOtherEntriesAsSent) {
  const auto ai1 = id(ObjectKind::analogInput, 1);
  // An entry that is not expanded is answered as an ordinary property read, so it gets an error of
  // class 2, code 32.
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

TEST_F(RequestHandlerTest, RepliesFollowTheRulesForEachSituation) {
  const auto ao2 = id(ObjectKind::analogOutput, 2);
  // A ReadProperty given a segment header, so the handler sees a segmented request and must not
  // process it.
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
  // Confirmed service choices the handler does not serve all get one reply, whether or not the
  // choice exists. Undecodable parameters and priority 17 share another reply, and only the write
  // at priority 8 is acknowledged.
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

TEST_F(RequestHandlerTest, SwitchedOffServicesAreRejected) {
  auto configuration = makeConfiguration();
  // With both services switched off, their requests get the same reply as an unserved service
  // choice in the table above.
  configuration.supportsReadPropertyMultiple = false;
  configuration.supportsCOV = false;
  restart(configuration);
  EXPECT_EQ(askAPDU(readPropertyMultiple(1, {{device1234, {ref(PropertyID::objectName)}}})), hex("60 01 09"));
  EXPECT_EQ(askAPDU(subscribeCOV(2, {1, id(ObjectKind::analogValue, 3), false, 60})), hex("60 02 09"));
}

// Device management

TEST_F(RequestHandlerTest, DisabledCommunicationLetsOnlyDeviceManagementThrough) {
  // Collects every call's events in order, so the whole sequence across the five requests can be
  // checked at the end.
  RequestHandler::Events events;
  const auto handle = [&](const Bytes& request) {
    auto more = receive(request);
    events.insert(events.end(), more.begin(), more.end());
    return more;
  };
  EXPECT_EQ(sentAPDU(handle(writeProperty(1, write(id(ObjectKind::analogOutput, 2), 85, {real(42)}, 8)))),
            hex("20 01 0F"));
  EXPECT_EQ(sentAPDU(handle(communicationControl(2, Mode::disable))), hex("20 02 11"));
  // While disabled a ReadProperty and a Who-Is vanish.
  EXPECT_TRUE(handle(readProperty(3, device1234, 77)).empty());
  EXPECT_TRUE(handle(whoIs()).empty());
  EXPECT_EQ(sentAPDU(handle(reinitialize(4, bacnet::ReinitializeDevice::State::warmstart))), hex("20 04 14"));
  // Trace: the write gives in, written, out, state; the control request gives in, out,
  // communication; the reinitialize gives in, restarted, out, state, communication. So disable is
  // at index 6, the restart at 8, the released output at 10 and re-enabling at 11.
  EXPECT_EQ(kinds(events),
            (std::vector<std::string>{"in", "written", "out", "state", "in", "out", "communication", "in",
                                      "restarted", "out", "state", "communication"}));
  EXPECT_EQ(events[6], Event(Event::Communication{Mode::disable, t0}));
  EXPECT_EQ(events[8], Event(Event::Restarted{bacnet::ReinitializeDevice::State::warmstart, client, t0}));
  // The restart released priority 8 and enabled communication again.
  EXPECT_EQ(events[10], stateEvent(id(ObjectKind::analogOutput, 2), 10));
  EXPECT_EQ(events[11], Event(Event::Communication{Mode::enable, t0}));
}

// Where answers go

TEST_F(RequestHandlerTest, ForwardedRequestNamingNoUnicastSourceIsDropped) {
  // The NPDU of an ordinary request, wrapped again as a Forwarded-NPDU that names each source in
  // turn; none of these sources may receive an answer.
  const auto npdu = bacnet::BVLL::decode(readProperty(1, device1234, 77)).payload;
  for (const IPEndpoint source :
       {IPEndpoint{0, 47808}, IPEndpoint{0xFFFFFFFF, 47808}, IPEndpoint{0xE0000001, 47808},
        IPEndpoint{0xEFFFFFFF, 47808}, IPEndpoint{0x7F000001, 0}, IPEndpoint{interfaceBroadcast, 47808}}) {
    SCOPED_TRACE(source);
    expectIgnored(bacnet::BVLL(bacnet::BVLL::Function::forwardedNPDU, source, npdu).encoded());
  }
}

TEST_F(RequestHandlerTest, RoutedRequestIsAnsweredThroughItsSourceNetwork) {
  const NetworkAddress client5{5, {0x2A}};
  const auto reply = ask(bacnet::test::requestFrame(
      bacnet::test::confirmed(
          1, 12, bacnet::ServiceCodec::encodeReadProperty(device1234, ref(PropertyID::objectName))),
      client5));
  // NPDU: destination network 5, MAC 2A, hop count 255, no source, not expecting a reply.
  EXPECT_EQ(Bytes(reply.bvll.payload.begin(), reply.bvll.payload.begin() + 7), hex("01 20 00 05 01 2A FF"));
  EXPECT_TRUE(reply.apdu.is<APDU::ComplexACK>());
}

// Requests sent through the broadcast BVLL functions, or to the global broadcast network, are
// served. Other BVLL functions, other destination networks, unusable sources, network-layer
// messages, malformed frames, acknowledgements, and unconfirmed services other than Who-Is are all
// dropped without an event.
TEST_F(RequestHandlerTest, OnlyDatagramsForThisDeviceAreServed) {
  const auto request = bacnet::test::confirmed(
      1, 12, bacnet::ServiceCodec::encodeReadProperty(device1234, ref(PropertyID::objectName)));
  const auto withFunction = [&](std::uint8_t function) {
    Bytes frame = bacnet::test::requestFrame(request);
    // Only the BVLL function octet changes, so the length and the payload stay valid.
    frame[1] = function;
    return frame;
  };
  // Setting a message type makes this NPDU a network-layer message rather than a carrier for an
  // APDU.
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
    const auto reply = ask(c.datagram);
    // Even a request that arrived by broadcast is answered by unicast, with the same function
    // octet as the I-Am above.
    EXPECT_EQ(reply.bvll.function, 0x0A);
    EXPECT_TRUE(reply.apdu.is<APDU::ComplexACK>());
  }
}

// COV notifications

TEST_F(RequestHandlerTest, ConfirmedNotificationsCountTheirInvokeIDsAndFollowTheRoute) {
  const auto av3 = id(ObjectKind::analogValue, 3);
  const NetworkAddress routed{5, {0x2A}};
  // Subscribes through a routed source, with the flag the test treats as confirmed and a lifetime
  // of 0. The reply is the subscription's acknowledgement followed by a first notification with
  // invoke ID 1.
  auto events = receive(subscribeCOV(1, {1, av3, true, 0}, routed));
  for (std::uint8_t expected = 1; expected <= 3; ++expected) {
    if (expected > 1) {
      // Changing the value and then calling flush sends the next notification. Clearing the events
      // first leaves only that flush's frames in the list.
      handler.device().setValue(10.0 * expected, av3, ValueSource::user);
      events.clear();
      handler.flush(t0, events);
    }
    const auto frames = sent(events);
    ASSERT_FALSE(frames.empty());
    if (expected == 1) {
      EXPECT_EQ(Answer::decode(frames.front()->bytes).npdu.apdu, hex("20 01 05"));
    }
    const auto notification = Answer::decode(frames.back()->bytes);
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
  restart(makeConfiguration());
  events = receive(subscribeCOV(2, {1, av3, true, 0}));
  const auto frames = sent(events);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(Answer::decode(frames[0]->bytes).npdu.apdu, hex("20 02 05"));
  const auto renewed = Answer::decode(frames[1]->bytes);
  const auto* next = renewed.apdu.as<APDU::ConfirmedRequest>();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->invokeID, 4);
}

// Where answers may go

TEST_F(RequestHandlerTest, AnswersNoSourceThatNoReplyMayGoTo) {
  struct Case {
    const char* name;
    IPEndpoint sender;
    bool answered;
  };
  // Unicast hosts and loopback are answered. The ends of the multicast range, the limited,
  // loopback and interface broadcasts, the unspecified address and port 0 are all refused.
  const Case cases[] = {
      {"a unicast host", client, true},
      {"loopback", {0x7F000001, 47808}, true},
      {"the all-hosts group", {0xE0000001, 47808}, false},
      {"the top of the multicast range", {0xEFFFFFFF, 47808}, false},
      {"the limited broadcast", {0xFFFFFFFF, 47808}, false},
      {"the unspecified address", {0, 47808}, false},
      {"loopback's broadcast", {0x7FFFFFFF, 47808}, false},
      {"a local interface's broadcast", {interfaceBroadcast, 47808}, false},
      {"port 0", {0xC0A80114, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A confirmed and an unconfirmed request follow the same rule; a refused sender leaves no
    // event at all.
    for (const Bytes& request : {readProperty(1, device1234, 77), whoIs()}) {
      const auto events = receive(request, c.sender);
      if (!c.answered) {
        EXPECT_TRUE(events.empty()) << "reported " << events.front();
        continue;
      }
      ASSERT_EQ(kinds(events), (std::vector<std::string>{"in", "out"}));
      // The answer goes back to the sender's own address and port.
      EXPECT_EQ(events[1].as<Frame>()->endpoint, c.sender);
    }
  }
}

}  // namespace
}  // namespace simulator::test
