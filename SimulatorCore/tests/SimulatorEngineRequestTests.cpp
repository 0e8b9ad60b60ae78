// How the engine answers requests over a real loopback socket. The rules themselves are
// the request handler's and are tested there; these show that they hold through the
// socket, the queue and the password checks.

#include <gtest/gtest.h>

#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetIP/NetworkInterface.hpp"
#include "SimulatorCore/JSONReading.hpp"
#include "SimulatorCore/tests/EngineTestSupport.hpp"

namespace simulator::test {
namespace {

using Mode = bacnet::DeviceCommunicationControl::Mode;

const ObjectID wildcardDevice(ObjectType::device, 4194303);
const ObjectID device1234(ObjectType::device, 1234);

using RequestTest = EngineTest;

// Who-Is

TEST_F(RequestTest, WhoIsIsAnsweredByUnicastFromTheDevicesPort) {
  start();
  client.send(whoIs(), port);
  const auto settled = settle();
  ASSERT_EQ(settled.received.size(), 1u);
  EXPECT_EQ(settled.received[0].bytes, hex("81 0A 00 15 01 00 10 00 C4 02 00 04 D2 22 05 C4 91 03 22 03 E7"));
  EXPECT_EQ(settled.received[0].from, (IPEndpoint{bacnet::test::loopback, port}));
  EXPECT_EQ(kinds(settled.events), (std::vector<std::string>{"in", "out"}));
}

// Numbers a project may hold beyond the identifier's 22 bits, read from JSON as a project holds them.
TEST_F(RequestTest, ReadInstancesBeyondTheIdentifierKeepTheirLow22BitsAndTheFirstObjectCounts) {
  const auto device = parseJSON(R"({"instance": 5000000, "name": "Far"})").get<DeviceConfiguration>();
  const auto object = [](std::uint32_t instance, const char* name) {
    nlohmann::json json = makeObject(ObjectKind::analogValue, 1, 0);
    json["instance"] = instance;
    json["name"] = name;
    return parseJSON(json.dump()).get<SimulatedObject>();
  };
  start(device, {object(4194307, "First"), object(3, "Second")});
  // A device above 4194303 is never announced, with or without limits.
  expectIgnored(whoIs());
  expectIgnored(whoIs(0, 4194303));
  // analog-value 3, object-name: the first of the two objects that share the identifier.
  EXPECT_EQ(askAPDU(readProperty(1, ObjectID(ObjectType::analogValue, 3), 77)),
            hex("30 01 0C 0C 00 80 00 03 19 4D 3E 75 06 00 46 69 72 73 74 3F"));
}

// ReadProperty

TEST_F(RequestTest, WildcardDeviceReadsThisDeviceAndNamesItsRealInstance) {
  start();
  // ComplexACK: device 1234, object-name, "Lab Device".
  EXPECT_EQ(askAPDU(readProperty(1, wildcardDevice, 77)),
            hex("30 01 0C 0C 02 00 04 D2 19 4D 3E 75 0B 00 4C 61 62 20 44 65 76 69 63 65 3F"));
}

// Device management

TEST_F(RequestTest, DeviceManagementNeedsTheConfiguredPassword) {
  auto configuration = makeConfiguration();
  configuration.setPassword("s3cret");
  start(configuration);
  EXPECT_EQ(askAPDU(communicationControl(1, Mode::disable)), hex("50 01 11 91 04 91 1A"));
  EXPECT_EQ(askAPDU(communicationControl(2, Mode::disable, "wrong")), hex("50 02 11 91 04 91 1A"));
  EXPECT_EQ(askAPDU(communicationControl(3, Mode::disableInitiation, "s3cret")), hex("20 03 11"));
}

// Requests sent back to back, before the first answer: each is answered, in order.
TEST_F(RequestTest, PipelinedPasswordRequestsAreAllAnswered) {
  auto configuration = makeConfiguration();
  configuration.setPassword("s3cret");
  start(configuration);
  const auto reinitialize = [](std::uint8_t invokeID, const char* password) {
    const bacnet::ReinitializeDevice request{bacnet::ReinitializeDevice::State::warmstart,
                                             std::string(password)};
    return bacnet::test::requestFrame(
        bacnet::test::confirmed(invokeID, 20, bacnet::ServiceCodec::encodeReinitializeDevice(request)));
  };
  struct Case {
    const char* name;
    std::vector<Bytes> requests;
    std::vector<Bytes> answers;
  };
  const Case cases[] = {
      {"right passwords",
       {communicationControl(1, Mode::enable, "s3cret"), reinitialize(2, "s3cret")},
       {hex("20 01 11"), hex("20 02 14")}},
      {"wrong passwords",  // security, password-failure
       {communicationControl(3, Mode::enable, "wrong"), reinitialize(4, "wrong")},
       {hex("50 03 11 91 04 91 1A"), hex("50 04 14 91 04 91 1A")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& request : c.requests) client.send(request, port);
    for (const auto& expected : c.answers) EXPECT_EQ(answer(client).npdu.apdu, expected);
  }
}

// A client's requests are handled in the order it sent them, a password request among them:
// a read sent right behind a DeviceCommunicationControl meets the mode that request set.
TEST_F(RequestTest, ARequestSentBehindDeviceCommunicationControlMeetsItsMode) {
  auto configuration = makeConfiguration();
  configuration.setPassword("s3cret");
  start(configuration);
  const ObjectID ai1 = id(ObjectKind::analogInput, 1);
  // ComplexACK: analog-input 1, present-value, real 21.5.
  const auto readAnswer = [](std::uint8_t invokeID) {
    Bytes apdu = hex("30 00 0C 0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F");
    apdu[1] = invokeID;
    return apdu;
  };
  // The answers `peer` gets until the one with `lastInvokeID`, in the order they came.
  const auto answersUntil = [](const UDPPeer& peer, std::uint8_t lastInvokeID) {
    std::vector<Bytes> answers;
    while (const auto datagram = peer.receive()) {
      answers.push_back(Answer::decode(datagram->bytes).npdu.apdu);
      if (answers.back().size() > 1 && answers.back()[1] == lastInvokeID) break;
    }
    return answers;
  };

  // Disable, then at once a read: acknowledged, and the read dropped. The enable that
  // follows shows that nothing else came in between.
  client.send(communicationControl(1, Mode::disable, "s3cret"), port);
  client.send(readProperty(2, ai1, 85), port);
  client.send(communicationControl(3, Mode::enable, "s3cret"), port);
  EXPECT_EQ(answersUntil(client, 3), (std::vector<Bytes>{hex("20 01 11"), hex("20 03 11")}));

  // Enable while disabled, then at once a read: both answered, in order.
  ASSERT_EQ(askAPDU(communicationControl(4, Mode::disable, "s3cret")), hex("20 04 11"));
  client.send(communicationControl(5, Mode::enable, "s3cret"), port);
  client.send(readProperty(6, ai1, 85), port);
  EXPECT_EQ(answersUntil(client, 6), (std::vector<Bytes>{hex("20 05 11"), readAnswer(6)}));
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
  // The write carries the date of its request's work, the date of the frames around it.
  const auto* request = settled.events[0].as<SimulatorEngine::Frame>();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(settled.events[1],
            Event(Event::Written{write(av3, 85, {real(42)}, 8), client.endpoint(), request->date}));
  EXPECT_EQ(settled.events[2].as<SimulatorEngine::Frame>()->date, request->date);
  EXPECT_EQ(settled.events[4], stateEvent(av3, 42, 8));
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
