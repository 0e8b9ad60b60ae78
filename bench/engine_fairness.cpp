// Peers above the device's capacity and a reader on another address: the peers, on one or many
// loopback addresses, send ReadPropertyMultiple requests of 60 present values (about 50 us of
// work each) at a set rate in all, or as fast as one thread sends (rate 0), for two seconds;
// meanwhile a reader sends a ReadProperty every 20 ms and waits up to 100 ms for its answer.
// Arguments: the rate, the number of flooding addresses.
//
// Counters: lost (the reader's requests left unanswered), answered (the reader's), share (the
// reader's requests answered, of all it sent), p99_us of the reader's answers, and sent_per_s
// (what the peers really offered).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "BACnetCore/ServiceCodec.hpp"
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
using namespace std::chrono_literals;

// The first of the flooding addresses, on another loopback network than the reader's.
constexpr std::uint32_t firstFloodAddress = 0x7F000100;

std::vector<SimulatedObject> analogValues(std::size_t count) {
  std::vector<SimulatedObject> objects(count);
  for (std::size_t i = 0; i < count; ++i) {
    objects[i].kind = ObjectKind::analogValue;
    objects[i].instance = static_cast<std::uint32_t>(i + 1);
    objects[i].name = "AV " + std::to_string(i + 1);
  }
  return objects;
}

Bytes costlyRead() {
  const bacnet::ReadAccessSpec access{
      ObjectID(ObjectType::analogValue, 1),
      std::vector<bacnet::PropertyReference>(60, {PropertyID::presentValue, {}})};
  return bacnet::test::requestFrame(bacnet::test::confirmed(
      1, 14, bacnet::ServiceCodec::encodeReadPropertyMultiple(std::span(&access, 1))));
}

void BM_ReaderBesideAFlood(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const auto floodAddresses = static_cast<std::uint32_t>(state.range(1));
  MainThread mainThread;
  auto engine = SimulatorEngine::create(mainThread.executor());
  engine->setOnEvent([](const simulator::EngineEvent&) {});
  simulator::DeviceConfiguration configuration;
  configuration.instance = 1234;
  configuration.name = "Load";
  const auto port = engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, configuration,
                                  analogValues(10'000), "bench");
  const Bytes costly = costlyRead();
  for (auto _ : state) {
    std::atomic<bool> flooding = true;
    std::atomic<std::size_t> sent = 0;
    std::thread flooder([&] {
      std::vector<int> descriptors;
      for (std::uint32_t a = 0; a < floodAddresses; ++a) {
        descriptors.push_back(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        sockaddr_in local = bacnet::test::socketAddress(firstFloodAddress + a, 0);
        ::bind(descriptors.back(), reinterpret_cast<sockaddr*>(&local), sizeof local);
      }
      const sockaddr_in remote = bacnet::test::socketAddress(bacnet::IPEndpoint::loopbackAddress, port);
      const auto begin = Clock::now();
      std::size_t next = 0;
      while (flooding) {
        for (int i = 0; i < 50; ++i) {
          ::sendto(descriptors[next++ % descriptors.size()], costly.data(), costly.size(), 0,
                   reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
        }
        sent += 50;
        if (rate > 0) {
          std::this_thread::sleep_until(begin + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(sent / rate)));
        }
      }
      for (const int descriptor : descriptors) ::close(descriptor);
    });
    std::this_thread::sleep_for(200ms);  // the flood is under way
    const UDPPeer reader;
    std::vector<double> latencies;
    std::size_t asked = 0;
    const auto begin = Clock::now();
    for (auto next = begin; next < begin + 2s; next += 20ms) {
      std::this_thread::sleep_until(next);
      const auto invoke = static_cast<std::uint8_t>(asked++);
      const auto sentAt = Clock::now();
      reader.send(bacnet::test::readPropertyRequest(invoke, ObjectID(ObjectType::analogValue, 1),
                                                    PropertyID::presentValue),
                  port);
      while (auto answer = reader.receive(std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::max(Clock::duration::zero(), sentAt + 100ms - Clock::now())))) {
        if (answer->bytes.size() > 6 && answer->bytes[6] == 0x30 && answer->bytes[7] == invoke) {
          latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt).count());
          break;
        }
      }
    }
    flooding = false;
    flooder.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count() + 0.2;
    std::sort(latencies.begin(), latencies.end());
    state.counters["answered"] = static_cast<double>(latencies.size());
    state.counters["lost"] = static_cast<double>(asked - latencies.size());
    state.counters["share"] = static_cast<double>(latencies.size()) / static_cast<double>(asked);
    state.counters["p99_us"] = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100];
    state.counters["sent_per_s"] = static_cast<double>(sent) / seconds;
  }
  engine->stop();
}
BENCHMARK(BM_ReaderBesideAFlood)
    ->Args({20'000, 1})
    ->Args({40'000, 1})
    ->Args({0, 1})
    ->Args({0, 32})
    ->Args({0, 64})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
