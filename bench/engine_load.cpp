// Load on the simulator engine over loopback: a driver keeps N requests in flight and
// measures throughput and latency. The same driver against a minimal UDP echo responder,
// measured in the same run, is the baseline: the ratio engine/echo shows what the engine
// costs on top of the socket round trip.
//
// Counters: rps (answers per second), p50_us / p99_us (latency of one request), and for
// the engine run echo_rps and ratio (engine rps / echo rps) at the same N.

#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

#include "SimulatorCore/SimulatorEngine.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace {

using bacnet::Bytes;
using bacnet::ObjectID;
using bacnet::ObjectType;
using bacnet::PropertyID;
using bacnet::test::UDPPeer;
using Clock = std::chrono::steady_clock;
using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::SimulatorEngine;

constexpr std::size_t requestsPerRound = 20'000;
constexpr auto answerPatience = std::chrono::seconds(2);

struct Figures {
  double rps = 0;
  double p50us = 0;
  double p99us = 0;
};

// The invoke id of a request or of the answer to it, read at fixed offsets: BVLL (4),
// NPDU without addresses (2), then the APDU.
std::uint8_t invokeID(std::span<const std::uint8_t> datagram) {
  const std::size_t apdu = 6;
  if (datagram.size() < apdu + 3) throw std::runtime_error("short answer");
  return (datagram[apdu] >> 4) == 0 ? datagram[apdu + 2] : datagram[apdu + 1];
}

// Keeps `inFlight` requests outstanding until `total` have been answered. `request(i, id)`
// gives the i-th request with invoke id `id`.
template <typename Request>
Figures drive(std::uint16_t port, std::size_t inFlight, std::size_t total, Request request) {
  const UDPPeer client;
  std::vector<Clock::time_point> sentAt(256);
  std::vector<double> latencies;
  latencies.reserve(total);
  std::size_t sent = 0;
  const auto sendNext = [&] {
    const auto id = static_cast<std::uint8_t>(sent % inFlight);
    sentAt[id] = Clock::now();
    client.send(request(sent, id), port);
    ++sent;
  };
  const auto start = Clock::now();
  while (sent < std::min(inFlight, total)) sendNext();
  while (latencies.size() < total) {
    const auto answer = client.receive(std::chrono::duration_cast<std::chrono::milliseconds>(answerPatience));
    if (!answer) throw std::runtime_error("an answer was lost");
    const auto now = Clock::now();
    latencies.push_back(
        std::chrono::duration<double, std::micro>(now - sentAt[invokeID(answer->bytes)]).count());
    if (sent < total) sendNext();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  return {static_cast<double>(total) / seconds, latencies[total / 2], latencies[total * 99 / 100]};
}

// Sends every datagram straight back to its sender.
class EchoResponder {
 public:
  EchoResponder() : thread_([this] { run(); }) {}
  ~EchoResponder() {
    stop_ = true;
    thread_.join();
  }
  std::uint16_t port() const { return socket_.port(); }

 private:
  void run() {
    Bytes buffer(2048);
    while (!stop_) {
      pollfd readable{socket_.descriptor(), POLLIN, 0};
      if (::poll(&readable, 1, 50) != 1) continue;
      sockaddr_in sender{};
      socklen_t length = sizeof sender;
      const auto n = ::recvfrom(socket_.descriptor(), buffer.data(), buffer.size(), 0,
                                reinterpret_cast<sockaddr*>(&sender), &length);
      if (n > 0)
        ::sendto(socket_.descriptor(), buffer.data(), static_cast<std::size_t>(n), 0,
                 reinterpret_cast<sockaddr*>(&sender), length);
    }
  }

  UDPPeer socket_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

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
  port = engine->start(0, true, configuration, analogValues(objects), "1.0");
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
      return bacnet::test::requestFrame(bacnet::test::confirmed(
          id, 14, bacnet::ServiceCodec::encodeReadPropertyMultiple({&accessSpec, 1})));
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
