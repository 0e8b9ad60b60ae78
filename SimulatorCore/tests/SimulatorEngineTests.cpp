// The engine's life: start, stop, restart, its timer, the application's operations and
// what happens to events once the engine is gone.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "BACnetIP/UDPLink.hpp"
#include "SimulatorCore/tests/EngineTestSupport.hpp"

namespace simulator::test {
namespace {

using Mode = bacnet::DeviceCommunicationControl::Mode;

const ObjectID ai1 = id(ObjectKind::analogInput, 1);
const ObjectID ao2 = id(ObjectKind::analogOutput, 2);
const ObjectID av3 = id(ObjectKind::analogValue, 3);

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, EveryStartReportsEachObjectOnceAndNothingElse) {
  for (int run = 0; run < 2; ++run) {
    const auto events = start().events;
    std::set<std::uint32_t> objects;
    for (const auto& event : events) {
      ASSERT_TRUE(event.is<Event::State>()) << event;
      objects.insert(event.as<Event::State>()->object.packed());
    }
    EXPECT_EQ(objects.size(), 5u);
    EXPECT_EQ(events.size(), 5u);
    EXPECT_NE(std::ranges::find(events, stateEvent(ai1, 21.5)), events.end());
  }
  // The device reports the version it was started with.
  const auto reply = ask(readProperty(1, makeConfiguration().objectID(), 44)).apdu;
  EXPECT_EQ(bacnet::ServiceCodec::decodeReadPropertyACK(reply.as<APDU::ComplexACK>()->data).values,
            Values{text("2.5")});
}

TEST_F(LifecycleTest, FailedBindLeavesTheEngineStopped) {
  start();
  const std::uint16_t running = port;
  const UDPPeer holder;  // binds without port sharing, so the engine cannot bind beside it
  try {
    engine->start(holder.port(), SimulatorEngine::Interfaces::loopbackOnly, makeConfiguration(),
                  standardObjects(), "2.5");
    FAIL() << "start on a taken port succeeded";
  } catch (const bacnet::UDPLinkError& error) {
    EXPECT_EQ(error.kind(), bacnet::UDPLinkError::Kind::bindFailed);
    EXPECT_EQ(error.port(), holder.port());
  }
  // The earlier link was closed: its socket goes away.
  EXPECT_TRUE(eventually([&] { return bacnet::test::portUse(running).sockets == 0; }));
  start();
  EXPECT_TRUE(ask(readProperty(1, makeConfiguration().objectID(), 77)).apdu.is<APDU::ComplexACK>());
}

// A datagram that reached the old link just before a restart or a stop must not be
// handled afterwards. The engine's queue is held inside an event handler while two more
// requests reach the old link's socket; the handler then restarts the engine, or stops it
// and the test starts it again. The new run takes a port of its own: a socket that takes over a port
// from one that is closing may miss the first datagrams sent to it.
TEST_F(LifecycleTest, RestartOrStopDropsDatagramsOfTheEarlierStart) {
  for (const bool restart : {true, false}) {
    SCOPED_TRACE(restart ? "restart" : "stop");
    start();
    const Bytes first = readProperty(1, ai1, 85);
    const Bytes stale[] = {readProperty(2, ai1, 85), readProperty(3, ai1, 85)};
    // Shared with the handler, which may still run after this test body has returned.
    struct Hold {
      std::promise<void> held, released;
      std::shared_future<void> release = released.get_future().share();
      std::atomic<bool> armed = true;
      std::atomic<std::uint16_t> port = 0;  // of the new run
    };
    auto hold = std::make_shared<Hold>();
    engine->setOnEvent([hold, log = log, first, restart, raw = engine.get()](const Event& event) {
      log->add(event);
      const auto* frame = event.as<Frame>();
      if (!frame || frame->outgoing || frame->bytes != first || !hold->armed.exchange(false)) return;
      hold->held.set_value();
      hold->release.wait_for(patience);
      if (restart) {
        hold->port = raw->start(0, SimulatorEngine::Interfaces::loopbackOnly, makeConfiguration(),
                                standardObjects(), "2.5");
      } else {
        raw->stop();
      }
    });
    client.send(first, port);
    ASSERT_EQ(hold->held.get_future().wait_for(patience), std::future_status::ready);
    for (const auto& request : stale) client.send(request, port);
    // The stale requests wait in the old link's socket: the queue, held by the handler,
    // reads nothing meanwhile.
    ASSERT_TRUE(eventually([&] { return bacnet::test::portUse(port).queued > 0; }));
    hold->released.set_value();
    // Queued behind the stale requests, which the stopped engine meets first.
    if (!restart)
      hold->port = engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, makeConfiguration(),
                                 standardObjects(), "2.5");
    ASSERT_TRUE(log->waitFor([](const std::vector<Event>& events) {
      return std::ranges::count_if(events, [](const Event& e) { return e.is<Event::State>(); }) == 5;
    }));
    port = hold->port;

    const auto settled = settle();
    ASSERT_EQ(settled.received.size(), 1u);
    const auto reply = Answer::decode(settled.received[0].bytes);
    EXPECT_EQ(reply.apdu.as<APDU::ComplexACK>()->invokeID, 1);
    EXPECT_EQ(kinds(settled.events),
              (std::vector<std::string>{"in", "out", "state", "state", "state", "state", "state"}));
    engine->setOnEvent([log = log](const Event& event) { log->add(event); });
  }
}

TEST_F(LifecycleTest, TimerFlushesEverySecond) {
  start();
  EXPECT_EQ(askAPDU(subscribeCOV(1, {1, av3, false, 1})), hex("20 01 05"));
  // The subscription runs out after a second; only a timer tick can notice.
  EXPECT_TRUE(log->waitFor([](const std::vector<Event>& events) {
    return std::ranges::count(events, Event(Event::Subscriptions{0})) == 1;
  }));
}

// A piece of work that throws (here the clock, as a lack of memory would midway) is lost
// alone: the request is dropped, the operation reports nothing, and the queue and the
// timer go on serving.
TEST_F(LifecycleTest, WorkThatThrowsCostsOnlyItself) {
  const auto faults = std::make_shared<std::atomic<int>>(0);
  engine = SimulatorEngine::create(immediately(), [faults] {
    if (faults->fetch_sub(1) > 0) throw std::bad_alloc();
    return std::chrono::system_clock::now();
  });
  SetUp();
  start();

  // A tick may take the fault instead of the request; either way the engine answers on.
  *faults = 1;
  client.send(readProperty(1, ai1, 85), port);
  client.send(readProperty(2, ai1, 85), port);
  for (bool answered = false; !answered;) {
    const auto reply = answer(client).apdu;
    const auto* ack = reply.as<APDU::ComplexACK>();
    ASSERT_TRUE(ack) << reply;
    answered = ack->invokeID == 2;
  }
  EXPECT_LE(faults->load(), 0);

  *faults = 1;
  engine->apply({{av3, 50}}, SimulatorEngine::ValueSource::user);
  // The device kept the value even where the report of it was lost.
  EXPECT_EQ(askAPDU(readProperty(3, av3, 85)), hex("30 03 0C 0C 00 80 00 03 19 55 3E 44 42 48 00 00 3F"));
  EXPECT_LE(faults->load(), 0);
  settle();

  // The next tick throws; a later one notices that the subscription ran out.
  EXPECT_EQ(askAPDU(subscribeCOV(4, {1, av3, false, 2})), hex("20 04 05"));
  *faults = 1;
  EXPECT_TRUE(log->waitFor([](const std::vector<Event>& events) {
    return std::ranges::count(events, Event(Event::Subscriptions{0})) == 1;
  }));
}

TEST_F(LifecycleTest, ApplicationOperationsChangeTheDeviceAndReport) {
  start();
  const auto after = [&](auto operation) {
    operation();
    return settle().events;
  };
  EXPECT_EQ(
      after([&] {
        engine->apply({{ai1, 30}, {id(ObjectKind::analogInput, 99), 5}}, SimulatorEngine::ValueSource::user);
      }),
      std::vector<Event>{stateEvent(ai1, 30)});
  EXPECT_EQ(after([&] { engine->setOutOfService(SimulatorEngine::ServiceState::outOfService, ai1); }),
            std::vector<Event>{stateEvent(ai1, 30, std::nullopt, true)});
  // Simulated values leave an object out of service alone; typed ones do not.
  EXPECT_EQ(after([&] {
              engine->apply({{ai1, 40}}, SimulatorEngine::ValueSource::simulation);
            }),
            std::vector<Event>{});
  EXPECT_EQ(after([&] {
              engine->apply({{ai1, 40}}, SimulatorEngine::ValueSource::user);
            }),
            std::vector<Event>{stateEvent(ai1, 40, std::nullopt, true)});

  EXPECT_EQ(askAPDU(writeProperty(1, write(ao2, 85, {real(42)}, 8))), hex("20 01 0F"));
  settle();
  EXPECT_EQ(after([&] { engine->clearPriorities(ao2); }), std::vector<Event>{stateEvent(ao2, 10)});

  // An object that leaves and comes back is reported again.
  auto objects = standardObjects();
  objects.erase(objects.begin() + 2);
  EXPECT_EQ(after([&] { engine->update(makeConfiguration(), objects); }), std::vector<Event>{});
  EXPECT_EQ(after([&] { engine->update(makeConfiguration(), standardObjects()); }),
            std::vector<Event>{stateEvent(av3, 5)});

  EXPECT_EQ(askAPDU(communicationControl(2, Mode::disableInitiation)), hex("20 02 11"));
  settle();
  const auto reset = after([&] { engine->resetCommunication(); });
  ASSERT_EQ(reset.size(), 1u);
  ASSERT_NE(reset[0].as<Event::Communication>(), nullptr);
  EXPECT_EQ(reset[0].as<Event::Communication>()->mode, Mode::enable);
}

TEST_F(LifecycleTest, StoppedEngineKeepsItsDeviceAndSendsNothing) {
  start();
  EXPECT_EQ(askAPDU(subscribeCOV(1, {1, av3, false, 0})), hex("20 01 05"));
  answer(client);
  settle();
  engine->stop();
  engine->apply({{av3, 50}}, SimulatorEngine::ValueSource::user);
  ASSERT_TRUE(log->waitFor([](const std::vector<Event>& events) { return !events.empty(); }));
  // The notification that became due could not be sent, so it is not reported either.
  EXPECT_EQ(log->take(), std::vector<Event>{stateEvent(av3, 50)});
  EXPECT_TRUE(eventually([&] { return bacnet::test::portUse(port).sockets == 0; }));
}

// The events of one queue task reach the executor in one closure, in their order; a
// closure that runs after the engine has gone delivers nothing.
TEST_F(LifecycleTest, EventsOfAnEngineThatIsGoneAreDropped) {
  std::vector<std::function<void()>> pending;
  std::mutex lock;
  std::vector<Event> delivered;
  auto engine = SimulatorEngine::create([&](std::function<void()> work) {
    std::lock_guard guard(lock);
    pending.push_back(std::move(work));
  });
  engine->setOnEvent([&](const Event& event) { delivered.push_back(event); });
  engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, makeConfiguration(), standardObjects(),
                "2.5");  // five state events
  engine->stop();
  const auto run = [&] {
    std::lock_guard guard(lock);
    for (auto& work : std::exchange(pending, {})) work();
  };
  ASSERT_EQ(pending.size(), 1u);
  run();
  ASSERT_EQ(delivered.size(), 5u);
  // In the order of the object list, as the start reports them.
  EXPECT_EQ(delivered.front(), stateEvent(ai1, 21.5));
  EXPECT_EQ(delivered.back(), stateEvent(id(ObjectKind::multiStateValue, 5), 2));
  engine->apply({{ai1, 1}, {av3, 7}}, SimulatorEngine::ValueSource::user);
  // Two state events of one operation, in one closure.
  EXPECT_TRUE(eventually([&] {
    std::lock_guard guard(lock);
    return pending.size() == 1;
  }));
  std::weak_ptr<SimulatorEngine> weak = engine;
  engine.reset();
  EXPECT_TRUE(eventually([&] { return weak.expired(); }));
  run();
  EXPECT_EQ(delivered.size(), 5u);
}

// A handler that throws, run by an executor on the engine's own queue, costs only the
// event it was given: the request is answered and the later events still arrive.
TEST_F(LifecycleTest, HandlerThatThrowsLosesOnlyItsOwnEvent) {
  start();
  const Bytes request = readProperty(1, ai1, 85);
  engine->setOnEvent([log = log, request](const Event& event) {
    const auto* frame = event.as<Frame>();
    if (frame && !frame->outgoing && frame->bytes == request) throw std::runtime_error("handler failed");
    log->add(event);
  });
  // ComplexACK: analog-input 1, present-value, 21.5.
  EXPECT_EQ(askAPDU(request), hex("30 01 0C 0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F"));
  EXPECT_EQ(kinds(settle().events), std::vector<std::string>{"out"});
}

// An owner that lets go of the engine while its queue is busy waits for that work to end:
// the queue's thread never lives on past the owner's last reference, so nothing of the
// engine still runs when the program goes on to end.
TEST_F(LifecycleTest, DroppedEngineEndsItsQueueBeforeTheOwnerGoesOn) {
  start();
  struct Hold {
    std::promise<pid_t> held;
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
    std::atomic<bool> armed = true;
  };
  auto hold = std::make_shared<Hold>();
  engine->setOnEvent([hold](const Event& event) {
    if (!event.is<Frame>() || !hold->armed.exchange(false)) return;
    hold->held.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
    hold->release.wait_for(patience);
  });
  client.send(readProperty(1, ai1, 85), port);
  auto held = hold->held.get_future();
  ASSERT_EQ(held.wait_for(patience), std::future_status::ready);
  const auto queueThread = std::filesystem::path("/proc/self/task") / std::to_string(held.get());
  ASSERT_TRUE(std::filesystem::exists(queueThread));
  // The queue goes on a little later, while the owner is already letting go.
  std::thread releaser([hold] {
    std::this_thread::sleep_for(100ms);
    hold->released.set_value();
  });
  engine.reset();
  EXPECT_FALSE(std::filesystem::exists(queueThread));
  releaser.join();
}

TEST_F(LifecycleTest, EngineMayBeDroppedByItsOwnEventHandler) {
  start();
  std::weak_ptr<SimulatorEngine> weak = engine;
  const auto dropped = std::make_shared<std::promise<void>>();
  engine->setOnEvent([this, dropped](const Event& event) {
    if (event.is<Frame>() && !event.as<Frame>()->outgoing) {
      engine.reset();  // the last owner lets go on the engine's own queue
      dropped->set_value();
    }
  });
  client.send(readProperty(1, ai1, 85), port);
  ASSERT_EQ(dropped->get_future().wait_for(patience), std::future_status::ready);
  EXPECT_TRUE(eventually([&] { return weak.expired(); }));
  EXPECT_TRUE(eventually([&] { return bacnet::test::portUse(port).sockets == 0; }));
}

}  // namespace
}  // namespace simulator::test
