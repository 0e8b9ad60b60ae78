// Load on the simulator engine over loopback: a driver keeps N requests in flight and
// measures throughput and latency. The same driver against a minimal UDP echo responder,
// measured in the same run, is the baseline: the ratio engine/echo shows what the engine
// costs on top of the socket round trip.
//
// Counters: rps (answers per second), p50_us / p99_us (latency of one request), and for
// the engine run echo_rps and ratio (engine rps / echo rps) at the same N.

#include <benchmark/benchmark.h>

#include <map>

#include "bench/LoadSupport.hpp"

namespace {

using bacnet::Bytes;
using bacnet::ObjectID;
using bacnet::ObjectType;
using bacnet::PropertyID;
using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::SimulatorEngine;

constexpr std::size_t requestsPerRound = 20'000;

using bench::drive;
using bench::EchoResponder;
using bench::Figures;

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

// A running engine whose events go nowhere: the executor runs them at once, on the
// engine's queue, and no handler is set.
std::shared_ptr<SimulatorEngine> runningEngine(std::size_t objects, std::uint16_t& port) {
  auto engine = SimulatorEngine::create([](std::function<void()> work) { work(); });
  simulator::DeviceConfiguration configuration;
  configuration.instance = 1234;
  configuration.name = "Load";
  port = engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, configuration, analogValues(objects),
                       "1.0");
  return engine;
}

void report(benchmark::State& state, const Figures& figures) {
  state.counters["rps"] = figures.rps;
  state.counters["p50_us"] = figures.p50us;
  state.counters["p99_us"] = figures.p99us;
}

// The baseline of each N, measured once per process, so the engine run can show its ratio.
std::map<std::size_t, Figures> echoFigures;

Figures measureEcho(std::size_t inFlight) {
  const EchoResponder echo;
  const Bytes request =
      bacnet::test::readPropertyRequest(0, ObjectID(ObjectType::analogValue, 1), PropertyID::presentValue);
  return drive(echo.port(), inFlight, requestsPerRound, [&](std::size_t, std::uint8_t id) {
    Bytes copy = request;
    copy[8] = id;
    return copy;
  });
}

void echoReadProperty(benchmark::State& state) {
  const auto inFlight = static_cast<std::size_t>(state.range(0));
  Figures figures;
  for (auto _ : state) figures = measureEcho(inFlight);
  echoFigures[inFlight] = figures;
  report(state, figures);
}

void engineReadProperty(benchmark::State& state) {
  const auto inFlight = static_cast<std::size_t>(state.range(0));
  std::uint16_t port = 0;
  const auto engine = runningEngine(10, port);
  Figures figures;
  for (auto _ : state) {
    figures = drive(port, inFlight, requestsPerRound, [](std::size_t i, std::uint8_t id) {
      return bacnet::test::readPropertyRequest(id, ObjectID(ObjectType::analogValue, 1 + i % 10),
                                               PropertyID::presentValue);
    });
  }
  report(state, figures);
  if (!echoFigures.contains(inFlight)) echoFigures[inFlight] = measureEcho(inFlight);
  state.counters["echo_rps"] = echoFigures[inFlight].rps;
  state.counters["ratio"] = figures.rps / echoFigures[inFlight].rps;
}

// Reading every property of every object of a 1000-object device: one
// ReadPropertyMultiple of "all" per object, `inFlight` at a time. objects_per_s is the
// rate of the sweep.
void engineReadAllOf1000Objects(benchmark::State& state) {
  const auto inFlight = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t objects = 1000;
  std::uint16_t port = 0;
  const auto engine = runningEngine(objects, port);
  Figures figures;
  for (auto _ : state) {
    figures = drive(port, inFlight, objects, [](std::size_t i, std::uint8_t id) {
      const bacnet::ReadAccessSpec accessSpec{
          ObjectID(ObjectType::analogValue, static_cast<std::uint32_t>(1 + i)),
          {{PropertyID::all, std::nullopt}}};
      return bacnet::test::requestFrame(
          bacnet::test::confirmed(id, rawValue(bacnet::ConfirmedService::readPropertyMultiple),
                                  bacnet::ServiceCodec::encodeReadPropertyMultiple({&accessSpec, 1})));
    });
  }
  report(state, figures);
  state.counters["objects_per_s"] = figures.rps;
  state.counters["sweep_ms"] = 1000.0 * objects / figures.rps;
}

BENCHMARK(echoReadProperty)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineReadProperty)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineReadAllOf1000Objects)
    ->Arg(1)
    ->Arg(16)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
