// What a password check costs the device: the salted digest it stores.
//
// Each is given as "x_read": its time against answering one ReadProperty through the request
// handler (decoding, the device's answer and the framing of the reply), measured in the same run
// as the baseline. checkPassword is the check alone; wrongPasswordAnswered is a whole
// DeviceCommunicationControl with a wrong password, from its datagram to the Error it gets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include "BACnetCore/ServiceCodec.hpp"
#include "SimulatorCore/RequestHandler.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using simulator::PasswordHash;

const auto now = std::chrono::system_clock::time_point{} + std::chrono::seconds(1'700'000'000);
const bacnet::IPEndpoint client{0x7F000001, 47808};
constexpr const char* rightPassword = "bench mark";

std::unique_ptr<simulator::RequestHandler> handlerWith(std::optional<PasswordHash> password) {
  simulator::DeviceConfiguration configuration;
  configuration.instance = 1234;
  configuration.name = "Bench";
  configuration.password = std::move(password);
  simulator::SimulatedObject value;
  value.kind = simulator::ObjectKind::analogValue;
  value.instance = 1;
  value.name = "Value";
  auto handler = std::make_unique<simulator::RequestHandler>();
  simulator::RequestHandler::Events events;
  handler->restart(simulator::SimulatedDevice(std::move(configuration), {value}), now, events);
  return handler;
}

// Nanoseconds for one datagram through the handler, over `rounds` of them.
double nanosecondsPerDatagram(simulator::RequestHandler& handler, const bacnet::Bytes& datagram, int rounds) {
  simulator::RequestHandler::Events events;
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    events.clear();
    handler.receive(datagram, client, now, events);
    benchmark::DoNotOptimize(events.data());
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / rounds;
}

const bacnet::Bytes& readPropertyRequest() {
  static const bacnet::Bytes request = bacnet::test::readPropertyRequest(
      1, bacnet::ObjectID(bacnet::ObjectType::analogValue, 1), bacnet::PropertyID::presentValue);
  return request;
}

// The baseline, measured once per run: the best of five rounds, so that a moment of other load
// does not make every ratio look small.
double readPropertyNanoseconds() {
  static const double measured = [] {
    auto handler = handlerWith(std::nullopt);
    double best = nanosecondsPerDatagram(*handler, readPropertyRequest(), 2000);
    for (int round = 0; round < 5; ++round)
      best = std::min(best, nanosecondsPerDatagram(*handler, readPropertyRequest(), 20000));
    return best;
  }();
  return measured;
}

// Times the loop itself and reports it against the baseline.
template <typename Body>
void measure(benchmark::State& state, Body&& body) {
  const double baseline = readPropertyNanoseconds();
  const auto start = Clock::now();
  for (auto _ : state) body();
  const double perIteration = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                              static_cast<double>(state.iterations());
  state.counters["x_read"] = perIteration / baseline;
}

void readPropertyAnswered(benchmark::State& state) {
  auto handler = handlerWith(std::nullopt);
  simulator::RequestHandler::Events events;
  measure(state, [&] {
    events.clear();
    handler->receive(readPropertyRequest(), client, now, events);
    benchmark::DoNotOptimize(events.data());
  });
}

void checkPassword(benchmark::State& state) {
  const PasswordHash hash = PasswordHash::make(rightPassword);
  measure(state, [&] { benchmark::DoNotOptimize(hash.matches("wrong guess")); });
}

void wrongPasswordAnswered(benchmark::State& state) {
  auto handler = handlerWith(PasswordHash::make(rightPassword));
  const bacnet::DeviceCommunicationControl control{bacnet::DeviceCommunicationControl::Mode::enable,
                                                   std::nullopt, std::string("wrong guess")};
  const bacnet::Bytes request = bacnet::test::requestFrame(
      bacnet::test::confirmed(1, 17, bacnet::ServiceCodec::encodeDeviceCommunicationControl(control)));
  simulator::RequestHandler::Events events;
  measure(state, [&] {
    events.clear();
    handler->receive(request, client, now, events);
    benchmark::DoNotOptimize(events.data());
  });
}

BENCHMARK(readPropertyAnswered)->Unit(benchmark::kMicrosecond);
BENCHMARK(checkPassword)->Unit(benchmark::kMicrosecond);
BENCHMARK(wrongPasswordAnswered)->Unit(benchmark::kMicrosecond);

}  // namespace
