// A device of 10,000 objects: each request, operation and tick reports exactly the changes
// it made, whatever the size of the database, and the timer still reports what time
// changes on its own.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SimulatorCore/tests/EngineTestSupport.hpp"

namespace simulator::test {
namespace {

using Mode = bacnet::DeviceCommunicationControl::Mode;

constexpr std::uint32_t objectCount = 10'000;

std::vector<SimulatedObject> manyObjects() {
  std::vector<SimulatedObject> objects;
  objects.reserve(objectCount);
  for (std::uint32_t i = 1; i <= objectCount; ++i) {
    objects.push_back(makeObject(i % 2 ? ObjectKind::analogValue : ObjectKind::analogOutput, i, i));
  }
  return objects;
}

// The engine reads its dates from a clock that the test moves on.
class ScaleTest : public EngineTest {
 protected:
  void SetUp() override {
    engine = SimulatorEngine::create(immediately(), [offset = offset] {
      return std::chrono::system_clock::now() + std::chrono::seconds(offset->load());
    });
    EngineTest::SetUp();
  }

  std::shared_ptr<std::atomic<int>> offset = std::make_shared<std::atomic<int>>(0);
};

TEST_F(ScaleTest, ReportsExactlyTheChangesEachRequestCausedAndTheTimedOnes) {
  const auto started = start(makeConfiguration(), manyObjects());
  ASSERT_EQ(started.events.size(), objectCount);

  const ObjectID av1 = id(ObjectKind::analogValue, 1);
  const ObjectID ao5000 = id(ObjectKind::analogOutput, 5000);

  // A read changes nothing and reports nothing but its frames.
  EXPECT_EQ(askAPDU(readProperty(1, ao5000, 85)).at(0), 0x30);
  EXPECT_EQ(kinds(settle().events), (std::vector<std::string>{"in", "out"}));

  // A write reports the one object it changed.
  EXPECT_EQ(askAPDU(writeProperty(2, write(ao5000, 85, {real(42)}, 8))), hex("20 02 0F"));
  auto events = settle().events;
  EXPECT_EQ(kinds(events), (std::vector<std::string>{"in", "written", "out", "state"}));
  EXPECT_EQ(events.back(), stateEvent(ao5000, 42, 8));

  // A write that leaves the state as it was (the same value again) reports no state.
  EXPECT_EQ(askAPDU(writeProperty(3, write(ao5000, 85, {real(42)}, 8))), hex("20 03 0F"));
  EXPECT_EQ(kinds(settle().events), (std::vector<std::string>{"in", "written", "out"}));

  // A subscription is notified at once; a change of its object notifies and reports it.
  EXPECT_EQ(askAPDU(subscribeCOV(4, {9, av1, false, 60})), hex("20 04 05"));
  answer(client);  // the first notification
  EXPECT_EQ(kinds(settle().events), (std::vector<std::string>{"in", "out", "out", "subscriptions"}));
  EXPECT_EQ(askAPDU(writeProperty(5, write(av1, 85, {real(7)}, 10))), hex("20 05 0F"));
  answer(client);
  EXPECT_EQ(kinds(settle().events), (std::vector<std::string>{"in", "written", "out", "out", "state"}));

  // The application's operations report what they changed, and only that.
  engine->apply({{id(ObjectKind::analogValue, 9999), 5}, {id(ObjectKind::analogValue, 3), 3}},
                SimulatorEngine::ValueSource::user);
  EXPECT_EQ(settle().events, std::vector<Event>{stateEvent(id(ObjectKind::analogValue, 9999), 5)});
  auto objects = manyObjects();
  objects[2].outOfService = true;  // analog-value 3
  objects[3].name = "renamed";     // analog-output 4: no change of state
  engine->update(makeConfiguration(), objects);
  EXPECT_EQ(settle().events,
            std::vector<Event>{stateEvent(id(ObjectKind::analogValue, 3), 3, std::nullopt, true)});
  engine->clearPriorities(ao5000);
  EXPECT_EQ(settle().events, std::vector<Event>{stateEvent(ao5000, 5000)});

  // Communication off for one minute, then time passes: a tick alone ends the time-out
  // and the subscription's lifetime, and reports both, and no object.
  EXPECT_EQ(askAPDU(communicationControl(6, Mode::disableInitiation)), hex("20 06 11"));
  EXPECT_EQ(kinds(settle().events), (std::vector<std::string>{"in", "out", "communication"}));
  const bacnet::DeviceCommunicationControl timed{Mode::disableInitiation, 1, std::nullopt};
  EXPECT_EQ(askAPDU(bacnet::test::requestFrame(bacnet::test::confirmed(
                7, 17, bacnet::ServiceCodec::encodeDeviceCommunicationControl(timed)))),
            hex("20 07 11"));
  EXPECT_EQ(kinds(settle().events), (std::vector<std::string>{"in", "out"}));
  *offset = 61;
  ASSERT_TRUE(log->waitFor([](const std::vector<Event>& events) { return events.size() >= 2; }));
  std::this_thread::sleep_for(100ms);
  const auto timedOut = log->take();
  ASSERT_EQ(timedOut.size(), 2u);
  EXPECT_EQ(timedOut[0], Event(Event::Subscriptions{0}));
  const auto* enabled = timedOut[1].as<Event::Communication>();
  ASSERT_NE(enabled, nullptr);
  EXPECT_EQ(enabled->mode, Mode::enable);
  EXPECT_GE(enabled->date, std::chrono::system_clock::now() + 60s) << "the date of the engine's clock";

  // With nothing due, ticks report nothing.
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(log->take(), std::vector<Event>{});
}

// A client whose requests could never be answered within its limit, and a reader between
// them: each oversized request gets the Abort, and the reader is answered every time.
TEST_F(ScaleTest, OversizedReadsAreAbortedAndAReaderIsStillAnswered) {
  start(makeConfiguration(), manyObjects());
  const bacnet::ReadAccessSpec objectList700{
      ObjectID(ObjectType::device, 1234),
      std::vector<bacnet::PropertyReference>(700, {PropertyID::objectList, std::nullopt})};
  const UDPPeer reader;
  for (std::uint8_t i = 0; i < 20; ++i) {
    client.send(readPropertyMultiple(i, {objectList700}), port);
    reader.send(readProperty(i, id(ObjectKind::analogValue, 1), 85), port);
    EXPECT_EQ(answer(client).npdu.apdu, (Bytes{0x71, i, 0x04}));
    const auto read = answer(reader).apdu;
    ASSERT_TRUE(read.is<APDU::ComplexACK>()) << read;
    EXPECT_EQ(read.as<APDU::ComplexACK>()->invokeID, i);
  }
}

// One peer sends costly reads as fast as it can, far above what the device answers; a reader on
// another address is answered all the same (a lost datagram it asks again, as a client
// does, but not over and over), since the device reads its socket far faster than it
// answers and serves the senders in turn. When the device read only as fast as it answered,
// the socket's buffer stayed full and most of the reader's requests never reached it.
TEST_F(ScaleTest, AFloodingPeerDoesNotSilenceAReaderOnAnotherAddress) {
  // The flood only stays below what the device reads while the device runs at full speed.
  if (builtWithAddressSanitizer) GTEST_SKIP() << "the device runs too slowly under AddressSanitizer";
  start(makeConfiguration(), manyObjects());
  const Bytes costly =
      readPropertyMultiple(1, {{id(ObjectKind::analogValue, 1),
                                std::vector<bacnet::PropertyReference>(60, ref(PropertyID::presentValue))}});
  std::atomic<std::size_t> sent = 0;
  const std::jthread flooder([&](std::stop_token stop) {
    const LoopbackSender peer(0x7F000002);
    while (!stop.stop_requested()) {
      peer.send(costly, port);
      ++sent;
    }
  });
  while (sent < 20'000) std::this_thread::yield();  // the flood is well under way
  for (std::uint8_t i = 0; i < 30; ++i) {
    const std::optional<APDU> read = readRetrying(i, id(ObjectKind::analogValue, 1));
    ASSERT_TRUE(read) << "request " << int(i) << " unanswered";
    EXPECT_TRUE(read->is<APDU::ComplexACK>()) << *read;
  }
}

}  // namespace
}  // namespace simulator::test
