// Requests whose answer cannot fit, on a device of 10,000 objects: a ReadPropertyMultiple of
// 1,417 octets that names the object list 700 times, which the device answers with an Abort.
//
// oversizedReadMultiple: the device's own time for the request (Google Benchmark's time per
// iteration, through SimulatedDevice::answer), and over loopback the engine queue thread's
// run time per request (queue_us), next to a ReadProperty of one present value (fits_us).
//
// readerDuringOversizedRequests: one client sends the request once a second while another
// reads a present value every 20 ms; counters answered, lost, p50_us, p99_us and max_us of
// the reader (flood 0 is the same reader without the request, as the baseline).

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "BACnetCore/ServiceCodec.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"
#include "bench/LatencyCounters.hpp"
#include "bench/LoadSupport.hpp"

namespace {

using bacnet::APDU;
using bacnet::Bytes;
using bacnet::ObjectID;
using bacnet::ObjectType;
using bacnet::PropertyID;
using bench::Clock;
using bench::UDPPeer;
using simulator::SimulatorEngine;

constexpr std::size_t objectCount = 10'000;
constexpr const char* engineThread = "Korvane engine";
const ObjectID device1234(ObjectType::device, 1234);

simulator::DeviceConfiguration configuration() {
  simulator::DeviceConfiguration c;
  c.instance = 1234;
  c.name = "Bounds";
  return c;
}

std::vector<simulator::SimulatedObject> analogValues() {
  std::vector<simulator::SimulatedObject> objects(objectCount);
  for (std::size_t i = 0; i < objectCount; ++i) {
    objects[i].kind = simulator::ObjectKind::analogValue;
    objects[i].instance = static_cast<std::uint32_t>(i + 1);
    objects[i].name = "AV " + std::to_string(i + 1);
  }
  return objects;
}

// The ReadPropertyMultiple APDU that names the device's object list 700 times.
APDU objectList700(std::uint8_t invokeID) {
  const bacnet::ReadAccessSpec request{
      device1234, std::vector<bacnet::PropertyReference>(700, {PropertyID::objectList, std::nullopt})};
  return bacnet::test::confirmed(invokeID, 14,
                                 bacnet::ServiceCodec::encodeReadPropertyMultiple({&request, 1}));
}

// A running engine whose events go to a stand-in for the application's main thread.
struct RunningEngine {
  RunningEngine() : engine(SimulatorEngine::create(main.executor())) {
    engine->setOnEvent([](const SimulatorEngine::Event&) {});
    port = engine->start(0, simulator::SimulatorEngine::Interfaces::loopbackOnly, configuration(),
                         analogValues(), "1.0");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the start's events settle
  }
  ~RunningEngine() { engine->stop(); }

  bench::MainThread main;
  std::shared_ptr<SimulatorEngine> engine;
  std::uint16_t port = 0;
};

// Sends `count` requests one after another, each after the previous answer; microseconds of
// the engine queue thread's run time per request.
double queueMicroseconds(const RunningEngine& running, std::size_t count,
                         const std::function<Bytes(std::uint8_t)>& request) {
  const UDPPeer client;
  const auto before = bench::threadRunTime(engineThread);
  for (std::size_t i = 0; i < count; ++i) {
    client.send(request(static_cast<std::uint8_t>(i)), running.port);
    if (!client.receive(std::chrono::seconds(5))) throw std::runtime_error("an answer was lost");
  }
  return static_cast<double>(bench::threadRunTime(engineThread) - before) / 1000.0 /
         static_cast<double>(count);
}

void oversizedReadMultiple(benchmark::State& state) {
  simulator::SimulatedDevice device(configuration(), analogValues());
  const APDU apdu = objectList700(1);
  const auto request = *apdu.as<APDU::ConfirmedRequest>();
  const simulator::Subscriber client{{0x7F000001, 47808}, std::nullopt};
  const auto now = std::chrono::system_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(device.answer(request, client, now));
  if (!device.answer(request, client, now).reply.is<APDU::Abort>()) state.SkipWithError("not an Abort");

  const RunningEngine running;
  constexpr std::size_t requests = 2000;
  state.counters["queue_us"] = queueMicroseconds(
      running, requests, [](std::uint8_t id) { return bacnet::test::requestFrame(objectList700(id)); });
  state.counters["fits_us"] = queueMicroseconds(running, requests, [](std::uint8_t id) {
    return bacnet::test::readPropertyRequest(id, ObjectID(ObjectType::analogValue, 1),
                                             PropertyID::presentValue);
  });
}

void readerDuringOversizedRequests(benchmark::State& state) {
  const bool flood = state.range(0) != 0;
  const RunningEngine running;
  std::atomic<bool> flooding = flood;
  std::thread flooder([&] {
    const UDPPeer attacker;
    auto next = Clock::now();
    for (std::uint8_t id = 0; flooding; ++id) {
      attacker.send(bacnet::test::requestFrame(objectList700(id)), running.port);
      next += std::chrono::seconds(1);
      while (flooding && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  std::vector<double> latencies;
  std::size_t lost = 0;
  for (auto _ : state) {
    const UDPPeer reader;
    const auto end = Clock::now() + std::chrono::seconds(10);
    auto next = Clock::now();
    for (std::uint8_t id = 0; Clock::now() < end; ++id) {
      reader.send(bacnet::test::readPropertyRequest(id, ObjectID(ObjectType::analogValue, 1),
                                                    PropertyID::presentValue),
                  running.port);
      const auto sent = Clock::now();
      const auto answer = reader.receive(std::chrono::seconds(1));
      if (answer && bench::invokeID(answer->bytes) == id) {
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      } else {
        ++lost;
      }
      next += std::chrono::milliseconds(20);
      std::this_thread::sleep_until(next);
    }
  }
  flooding = false;
  flooder.join();
  bench::reportLatencies(state, std::move(latencies), lost);
}

BENCHMARK(oversizedReadMultiple)->Unit(benchmark::kMicrosecond);
BENCHMARK(readerDuringOversizedRequests)
    ->ArgName("flood")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
