// The engine at scale, in one run: ReadProperty throughput with 8 requests in flight on
// devices of 1, 1,000 and 10,000 objects, next to a one-thread UDP echo responder; what one
// timer tick, one flush with nothing due, one update that changes one object and one applied
// value cost on 10,000 objects; the latency of a second client's ReadProperty while 500
// wrong passwords a second arrive; and how an operator's right password fares while one
// source sends 5,000 wrong ones a second.
//
// Every engine here hands its events to a stand-in for the application's main thread (its
// own thread, running each closure in order) with a handler that looks at every event.
// Throughput is the best of three rounds, taken in turn with the echo responder's.
//
// Counters: rps, p50_us, p99_us; echo_ratio (engine rps / echo rps) and vs_1_object (rps /
// rps with 1 object); tick_us, flush_us, update_us, apply_us (time on the engine's queue
// thread, or the caller's wall time over a batch, per operation); under the flood p50_us,
// p99_us, max_us, answered and lost; for the operator, first_try of attempts and the
// flood rate reached (flood_per_s).

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "BACnetCore/DeviceManagement.hpp"
#include "bench/LatencyCounters.hpp"
#include "bench/LoadSupport.hpp"

namespace {

using bacnet::Bytes;
using bacnet::ObjectID;
using bacnet::ObjectType;
using bacnet::PropertyID;
using bench::Clock;
using bench::MainThread;
using bench::UDPPeer;
using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::SimulatorEngine;

constexpr std::size_t inFlight = 8;
constexpr std::size_t requestsPerRound = 30'000;
constexpr const char* engineThread = "Korvane engine";

std::vector<SimulatedObject> analogValues(std::size_t count) {
  std::vector<SimulatedObject> objects(count);
  for (std::size_t i = 0; i < count; ++i) {
    objects[i].kind = ObjectKind::analogValue;
    objects[i].instance = static_cast<std::uint32_t>(i + 1);
    objects[i].name = "AV " + std::to_string(i + 1);
    objects[i].value = static_cast<double>(i);
  }
  return objects;
}

simulator::DeviceConfiguration loadConfiguration() {
  simulator::DeviceConfiguration configuration;
  configuration.instance = 1234;
  configuration.name = "Load";
  return configuration;
}

// An engine whose events go to its own main thread, where a handler looks at each.
struct Application {
  explicit Application(std::size_t objects,
                       simulator::DeviceConfiguration configuration = loadConfiguration())
      : engine(SimulatorEngine::create(main.executor())) {
    engine->setOnEvent([this](const SimulatorEngine::Event& event) {
      events.fetch_add(1, std::memory_order_relaxed);
      if (const auto* frame = event.as<SimulatorEngine::Frame>()) octets += frame->bytes.size();
    });
    port = engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, configuration, analogValues(objects),
                         "1.0");
    settle();
  }
  ~Application() {
    engine->stop();
    engine.reset();
  }

  // Until everything the engine has done so far has reached the handler.
  void settle() {
    engine->stop();  // runs on the engine's queue, after everything posted before it
    main.drain();
  }

  MainThread main;
  std::shared_ptr<SimulatorEngine> engine;
  std::atomic<std::size_t> events = 0;
  std::size_t octets = 0;  // only on the main thread
  std::uint16_t port = 0;
};

bench::Figures measureEcho() {
  const bench::EchoResponder echo;
  const Bytes request =
      bacnet::test::readPropertyRequest(0, ObjectID(ObjectType::analogValue, 1), PropertyID::presentValue);
  return bench::drive(echo.port(), inFlight, requestsPerRound, [&](std::size_t, std::uint8_t id) {
    Bytes copy = request;
    copy[8] = id;
    return copy;
  });
}

bench::Figures measureEngine(const Application& application, std::size_t objects) {
  return bench::drive(application.port, inFlight, requestsPerRound, [&](std::size_t i, std::uint8_t id) {
    return bacnet::test::readPropertyRequest(
        id, ObjectID(ObjectType::analogValue, static_cast<std::uint32_t>(1 + i % objects)),
        PropertyID::presentValue);
  });
}

// The best of `rounds` for the echo responder and for each device size, measured in turn
// (echo, 1, 1,000, 10,000, echo, 1,000, 10,000, 1, ...), so that load from elsewhere on
// the machine falls on all of them alike. Key 0 is the echo responder.
constexpr std::size_t rounds = 3;
constexpr std::size_t deviceSizes[] = {1, 1000, 10000};

const std::map<std::size_t, bench::Figures>& readPropertyFigures() {
  static const auto figures = [] {
    std::map<std::size_t, bench::Figures> best;
    std::vector<std::unique_ptr<Application>> applications;
    for (const std::size_t objects : deviceSizes) {
      applications.push_back(std::make_unique<Application>(objects));
      applications.back()->port = applications.back()->engine->start(
          0, SimulatorEngine::Interfaces::loopbackOnly, loadConfiguration(), analogValues(objects), "1.0");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the starts' events settle
    const auto keep = [&](std::size_t key, const bench::Figures& measured) {
      if (!best.contains(key) || measured.rps > best[key].rps) best[key] = measured;
    };
    for (std::size_t round = 0; round < rounds; ++round) {
      keep(0, measureEcho());
      // Each size takes each place after the echo responder once.
      for (std::size_t place = 0; place < std::size(deviceSizes); ++place) {
        const std::size_t i = (place + round) % std::size(deviceSizes);
        keep(deviceSizes[i], measureEngine(*applications[i], deviceSizes[i]));
      }
    }
    return best;
  }();
  return figures;
}

void report(benchmark::State& state, const bench::Figures& figures) {
  state.counters["rps"] = figures.rps;
  state.counters["p50_us"] = figures.p50us;
  state.counters["p99_us"] = figures.p99us;
}

void echoReadProperty(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(readPropertyFigures());
  report(state, readPropertyFigures().at(0));
}

void engineReadProperty(benchmark::State& state) {
  const auto objects = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(readPropertyFigures());
  const auto& figures = readPropertyFigures();
  report(state, figures.at(objects));
  state.counters["echo_rps"] = figures.at(0).rps;
  state.counters["echo_ratio"] = figures.at(objects).rps / figures.at(0).rps;
  state.counters["vs_1_object"] = figures.at(objects).rps / figures.at(1).rps;
}

// The queue thread's run time while the running engine only ticks, per wake-up of the
// thread (one per tick when nothing else happens).
void engineIdleTick(benchmark::State& state) {
  const auto objects = static_cast<std::size_t>(state.range(0));
  Application application(objects);
  application.engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, loadConfiguration(),
                            analogValues(objects), "1.0");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the start's events settle
  double perTick = 0;
  for (auto _ : state) {
    const auto before = bench::threadRunTime(engineThread);
    const auto wakeUps = bench::threadWakeUps(engineThread);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const auto ticks = std::max<std::int64_t>(1, bench::threadWakeUps(engineThread) - wakeUps);
    perTick = static_cast<double>(bench::threadRunTime(engineThread) - before) / 1000.0 /
              static_cast<double>(ticks);
    state.counters["ticks"] = static_cast<double>(ticks);
  }
  state.counters["tick_us"] = perTick;
}

// Posts `count` operations and waits for the queue to run them; microseconds per operation
// of the caller's wall time and of the queue thread's run time.
template <typename Operation>
void timeOperations(benchmark::State& state, Application& application, std::size_t count, Operation operation,
                    const char* counter) {
  double wall = 0;
  double queue = 0;
  for (auto _ : state) {
    const auto runTime = bench::threadRunTime(engineThread);
    const auto start = Clock::now();
    for (std::size_t i = 0; i < count; ++i) operation(i);
    application.engine->stop();  // a barrier: runs after everything posted before it
    wall =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(count);
    queue = static_cast<double>(bench::threadRunTime(engineThread) - runTime) / 1000.0 /
            static_cast<double>(count);
    application.main.drain();
  }
  state.counters[counter] = wall;
  state.counters[std::string(counter) + "_queue"] = queue;
}

void engineFlushNothingDue(benchmark::State& state) {
  const auto objects = static_cast<std::size_t>(state.range(0));
  Application application(objects);
  // resetCommunication() with communication enabled changes nothing and flushes.
  timeOperations(
      state, application, 2000, [&](std::size_t) { application.engine->resetCommunication(); }, "flush_us");
}

void engineUpdateOneObject(benchmark::State& state) {
  const auto objects = static_cast<std::size_t>(state.range(0));
  Application application(objects);
  constexpr std::size_t updates = 100;
  // Prepared beforehand: each turns one more object's out-of-service flag on, as one edit
  // in the object table would; the copy of the list is the caller's cost, not the engine's.
  std::vector<std::vector<SimulatedObject>> lists;
  auto list = analogValues(objects);
  for (std::size_t i = 0; i < updates; ++i) {
    list[(i * 97) % objects].outOfService = !list[(i * 97) % objects].outOfService;
    lists.push_back(list);
  }
  const std::size_t before = application.events;
  timeOperations(
      state, application, updates,
      [&](std::size_t i) { application.engine->update(loadConfiguration(), std::move(lists[i])); },
      "update_us");
  state.counters["events_per_update"] =
      static_cast<double>(application.events - before) / static_cast<double>(updates);
}

void engineApplyOneValue(benchmark::State& state) {
  const auto objects = static_cast<std::size_t>(state.range(0));
  Application application(objects);
  constexpr std::size_t applies = 2000;
  const std::size_t before = application.events;
  timeOperations(
      state, application, applies,
      [&](std::size_t i) {
        application.engine->apply(
            {{ObjectID(ObjectType::analogValue, static_cast<std::uint32_t>(1 + i % objects)),
              1000.0 + static_cast<double>(i)}},
            SimulatorEngine::ValueSource::simulation);
      },
      "apply_us");
  state.counters["events_per_apply"] =
      static_cast<double>(application.events - before) / static_cast<double>(applies);
}

// A second client reads one property at a time while 500 DeviceCommunicationControl
// requests a second with a wrong password arrive at a device that has a password.
void readPropertyUnderPasswordFlood(benchmark::State& state) {
  const bool flood = state.range(0) != 0;
  simulator::DeviceConfiguration configuration = loadConfiguration();
  configuration.setPassword("right");
  Application application(10, configuration);
  const auto engine = application.engine;
  application.port =
      engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, configuration, analogValues(10), "1.0");
  const std::uint16_t port = application.port;

  std::atomic<bool> flooding = flood;
  std::thread flooder([&] {
    const UDPPeer attacker;
    const bacnet::DeviceCommunicationControl wrong{bacnet::DeviceCommunicationControl::Mode::disable,
                                                   std::nullopt, std::string("wrong")};
    auto next = Clock::now();
    for (std::uint32_t i = 0; flooding; ++i) {
      attacker.send(
          bacnet::test::requestFrame(bacnet::test::confirmed(
              static_cast<std::uint8_t>(i), rawValue(bacnet::ConfirmedService::deviceCommunicationControl),
              bacnet::ServiceCodec::encodeDeviceCommunicationControl(wrong))),
          port);
      next += std::chrono::milliseconds(2);
      std::this_thread::sleep_until(next);
    }
  });

  std::vector<double> latencies;
  std::size_t lost = 0;
  for (auto _ : state) {
    const UDPPeer client;
    const auto end = Clock::now() + std::chrono::seconds(4);
    for (std::uint8_t id = 0; Clock::now() < end; ++id) {
      client.send(bacnet::test::readPropertyRequest(id, ObjectID(ObjectType::analogValue, 1),
                                                    PropertyID::presentValue),
                  port);
      const auto sent = Clock::now();
      bool answered = false;
      while (!answered) {
        const auto answer = client.receive(std::chrono::milliseconds(5000));
        if (!answer) break;
        answered = bench::invokeID(answer->bytes) == id;
      }
      if (!answered) {
        ++lost;
        continue;
      }
      latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  flooding = false;
  flooder.join();
  bench::reportLatencies(state, std::move(latencies), lost);
}

// An operator's DeviceCommunicationControl with the right password, sent once and never
// again, while one source sends 5,000 with a wrong password a second: how many of the
// operator's requests are answered at the first try, and how soon.
void operatorUnderPasswordFlood(benchmark::State& state) {
  simulator::DeviceConfiguration configuration = loadConfiguration();
  configuration.setPassword("right");
  Application application(10, configuration);
  // Application settles by stopping the engine; it runs again for the measurement.
  const std::uint16_t port = application.engine->start(0, SimulatorEngine::Interfaces::loopbackOnly,
                                                       configuration, analogValues(10), "1.0");
  const auto request = [](std::uint8_t invokeID, const char* password) {
    const bacnet::DeviceCommunicationControl control{bacnet::DeviceCommunicationControl::Mode::enable,
                                                     std::nullopt, std::string(password)};
    return bacnet::test::requestFrame(
        bacnet::test::confirmed(invokeID, rawValue(bacnet::ConfirmedService::deviceCommunicationControl),
                                bacnet::ServiceCodec::encodeDeviceCommunicationControl(control)));
  };

  std::atomic<bool> flooding = true;
  std::atomic<std::size_t> flooded = 0;
  std::thread flooder([&] {
    const UDPPeer attacker;
    const Bytes wrong = request(1, "wrong");
    auto next = Clock::now();
    while (flooding) {
      for (int i = 0; i < 5; ++i) attacker.send(wrong, port);  // 5 a millisecond
      flooded += 5;
      next += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the flood is under way

  constexpr std::uint8_t attempts = 20;
  std::size_t firstTry = 0;
  std::vector<double> latencies;
  const auto started = Clock::now();
  for (auto _ : state) {
    const UDPPeer operatorPeer;
    for (std::uint8_t id = 0; id < attempts; ++id) {
      operatorPeer.send(request(id, "right"), port);
      const auto sent = Clock::now();
      const auto answer = operatorPeer.receive(std::chrono::milliseconds(2000));
      if (answer && bench::invokeID(answer->bytes) == id && answer->bytes.size() == 9 &&
          answer->bytes[6] == 0x20) {
        ++firstTry;
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  flooding = false;
  flooder.join();
  std::sort(latencies.begin(), latencies.end());
  state.counters["attempts"] = attempts;
  state.counters["first_try"] = static_cast<double>(firstTry);
  state.counters["flood_per_s"] = static_cast<double>(flooded.load()) / (seconds + 0.5);
  if (!latencies.empty()) {
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["max_us"] = latencies.back();
  }
}

BENCHMARK(echoReadProperty)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(engineReadProperty)
    ->ArgName("objects")
    ->Arg(1)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineIdleTick)
    ->ArgName("objects")
    ->Arg(1)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineFlushNothingDue)
    ->ArgName("objects")
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineUpdateOneObject)
    ->ArgName("objects")
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineApplyOneValue)
    ->ArgName("objects")
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(operatorUnderPasswordFlood)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(readPropertyUnderPasswordFlood)
    ->ArgName("flood")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
