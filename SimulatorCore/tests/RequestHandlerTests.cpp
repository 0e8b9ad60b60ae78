// The request rules, driven through the handler with octets: no socket, no thread.

#include <gtest/gtest.h>

#include "BACnetCore/TextUtils.hpp"
#include "SimulatorCore/RequestHandler.hpp"
#include "SimulatorCore/tests/RequestFrames.hpp"

namespace simulator::test {
namespace {

using Mode = bacnet::DeviceCommunicationControl::Mode;

const ObjectID device1234(ObjectType::device, 1234);
const IPEndpoint client{0xC0A80114, 47808};  // 192.168.1.20
// The broadcast address of the interface the tests pretend to have.
constexpr std::uint32_t interfaceBroadcast = 0xC0A801FF;  // 192.168.1.255

class RequestHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { restart(makeConfiguration()); }

  void restart(DeviceConfiguration configuration, std::vector<SimulatedObject> objects = standardObjects()) {
    handler.setLocalBroadcasts({interfaceBroadcast});
    RequestHandler::Events started;
    handler.restart(SimulatedDevice(std::move(configuration), std::move(objects)), t0, started);
  }

  // The events of one datagram; a password wait, when there is one, goes to `wait`.
  RequestHandler::Events receive(const Bytes& datagram, const IPEndpoint& sender = client) {
    RequestHandler::Events events;
    wait = handler.receive(datagram, sender, t0, events);
    return events;
  }

  // The APDU of the one datagram sent, which must go to `to`.
  static Bytes sentAPDU(const RequestHandler::Events& events, const IPEndpoint& to = client) {
    std::vector<const Frame*> sent;
    for (const auto& event : events) {
      const auto* frame = event.as<Frame>();
      if (frame && frame->outgoing) sent.push_back(frame);
    }
    if (sent.size() != 1) throw std::runtime_error("not one datagram sent");
    EXPECT_EQ(sent[0]->endpoint, to);
    return bacnet::test::Answer::decode(sent[0]->bytes).npdu.apdu;
  }

  RequestHandler handler;
  std::optional<RequestHandler::PasswordWait> wait;
};

// Where answers may go

TEST_F(RequestHandlerTest, AnswersNoSourceThatNoReplyMayGoTo) {
  struct Case {
    const char* name;
    IPEndpoint sender;
    bool answered;
  };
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
    for (const Bytes& request : {readProperty(1, device1234, 77), whoIs()}) {
      const auto events = receive(request, c.sender);
      if (!c.answered) {
        EXPECT_TRUE(events.empty()) << "reported " << events.front();
        continue;
      }
      ASSERT_EQ(kinds(events), (std::vector<std::string>{"in", "out"}));
      EXPECT_EQ(events[1].as<Frame>()->endpoint, c.sender);
    }
  }
}

// Password checks

TEST_F(RequestHandlerTest, EachSourceHasAtMostOnePasswordCheckPending) {
  auto configuration = makeConfiguration();
  configuration.setPassword("right");
  restart(configuration);
  const IPEndpoint flooder{0x0A000005, 47808};
  const IPEndpoint flooderOtherPort{0x0A000005, 47809};
  const IPEndpoint operatorAt{0x0A000006, 47808};
  const auto askWithPassword = [&](std::uint8_t invokeID, const char* password, const IPEndpoint& from) {
    const auto events = receive(communicationControl(invokeID, Mode::enable, password), from);
    EXPECT_TRUE(events.empty()) << "answered before the check";
    return std::exchange(wait, std::nullopt);
  };

  auto flooding = askWithPassword(1, "wrong", flooder);
  ASSERT_TRUE(flooding);
  EXPECT_EQ(flooding->password, "wrong");
  // While its check is pending, the source's next password request is dropped.
  EXPECT_FALSE(askWithPassword(2, "wrong", flooder));
  // Other sources, and the same address on another port, are checked.
  const auto operatorCheck = askWithPassword(3, "right", operatorAt);
  ASSERT_TRUE(operatorCheck);
  const auto otherPort = askWithPassword(4, "wrong", flooderOtherPort);
  ASSERT_TRUE(otherPort);

  RequestHandler::Events events;
  EXPECT_FALSE(handler.passwordChecked(operatorCheck->awaiting, true, t0, events));
  EXPECT_EQ(sentAPDU(events, operatorAt), hex("20 03 11"));
  events.clear();
  EXPECT_FALSE(handler.passwordChecked(flooding->awaiting, false, t0, events));
  EXPECT_EQ(sentAPDU(events, flooder), hex("50 01 11 91 04 91 1A"));  // security, password-failure

  // With its verdict back, or its check abandoned, a source is checked again.
  const auto again = askWithPassword(5, "wrong", flooder);
  ASSERT_TRUE(again);
  handler.passwordAbandoned(again->awaiting);
  EXPECT_TRUE(askWithPassword(6, "wrong", flooder));
  // An abandoned check of an earlier request does not free the one now pending.
  handler.passwordAbandoned(again->awaiting);
  EXPECT_FALSE(askWithPassword(7, "wrong", flooder));
}

}  // namespace
}  // namespace simulator::test
