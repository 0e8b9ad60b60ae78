// Password requests from many flooding hosts and one operator: each flooding host sends
// DeviceCommunicationControl requests with a wrong password from two ports, 1,000 a second
// from all hosts together (one thread sends them all, in turn); the operator sends one with the
// right password, waits up to 2 s for its answer, and does so 20 times, 100 ms apart. The
// operator sits on an address of its own or shares one with a flooding host (another port).
//
// Counters: first_try (of the operator's 20 requests, those answered with a SimpleACK),
// p50_us and max_us of those answers, and flood_per_s (what the hosts really offered).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "bench/LoadSupport.hpp"

namespace {

using bacnet::Bytes;
using bench::Clock;
using bench::MainThread;
using simulator::SimulatorEngine;
using namespace std::chrono_literals;

constexpr std::uint32_t firstFloodingHost = 0x7F01000A;  // 127.1.0.10, .11, ...
constexpr std::uint32_t operatorHost = 0x7F0000C8;       // 127.0.0.200

// A UDP socket on a chosen loopback address.
class HostSocket {
 public:
  explicit HostSocket(std::uint32_t address) : descriptor_(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    const sockaddr_in local = bacnet::test::socketAddress(address, 0);
    if (descriptor_ < 0 || ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
      throw std::runtime_error("bind");
  }
  ~HostSocket() { ::close(descriptor_); }
  HostSocket(const HostSocket&) = delete;
  HostSocket& operator=(const HostSocket&) = delete;

  void send(const Bytes& datagram, std::uint16_t port) const {
    const sockaddr_in remote = bacnet::test::socketAddress(bacnet::test::loopback, port);
    ::sendto(descriptor_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&remote),
             sizeof remote);
  }

  // The next datagram, none when nothing comes within `timeout`.
  std::optional<Bytes> receive(std::chrono::milliseconds timeout) const {
    pollfd readable{descriptor_, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    Bytes buffer(2048);
    const auto n = ::recv(descriptor_, buffer.data(), buffer.size(), 0);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
  }

 private:
  int descriptor_;
};

Bytes communicationControl(std::uint8_t invokeID, const char* password) {
  const bacnet::DeviceCommunicationControl control{bacnet::DeviceCommunicationControl::Mode::enable,
                                                   std::nullopt, std::string(password)};
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, rawValue(bacnet::ConfirmedService::deviceCommunicationControl),
                              bacnet::ServiceCodec::encodeDeviceCommunicationControl(control)));
}

enum class OperatorPlace { ownAddress, floodingHost };

void BM_OperatorBesidePasswordFloods(benchmark::State& state) {
  const auto hosts = static_cast<std::uint32_t>(state.range(0));
  const auto place = state.range(1) == 0 ? OperatorPlace::ownAddress : OperatorPlace::floodingHost;
  MainThread mainThread;
  auto engine = SimulatorEngine::create(mainThread.executor());
  engine->setOnEvent([](const simulator::EngineEvent&) {});
  simulator::DeviceConfiguration configuration;
  configuration.instance = 1234;
  configuration.setPassword("right");
  const std::uint16_t port =
      engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, configuration, {}, "1.0");

  // Two ports per host, each a socket of its own.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 2 * hosts + 256) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 2 * hosts + 256);
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  std::vector<std::unique_ptr<HostSocket>> attackers;
  for (std::uint32_t host = 0; host < hosts; ++host) {
    for (int socket = 0; socket < 2; ++socket)
      attackers.push_back(std::make_unique<HostSocket>(firstFloodingHost + host));
  }
  std::atomic<bool> flooding = true;
  std::atomic<std::size_t> flooded = 0;
  const auto floodStarted = Clock::now();
  // 1,000 requests a second from all of them together, each socket in turn.
  std::thread flooder([&] {
    const Bytes wrong = communicationControl(1, "wrong");
    auto next = Clock::now();
    for (std::size_t i = 0; flooding; ++i) {
      attackers[i % attackers.size()]->send(wrong, port);
      ++flooded;
      next += 1ms;
      std::this_thread::sleep_until(next);
    }
  });
  // The floods are under way, every address has sent.
  std::this_thread::sleep_for(std::max(500ms, std::chrono::milliseconds(attackers.size() + 100)));

  constexpr std::uint8_t attempts = 20;
  std::size_t firstTry = 0;
  std::vector<double> latencies;
  for (auto _ : state) {
    const HostSocket operatorSocket(place == OperatorPlace::ownAddress ? operatorHost : firstFloodingHost);
    for (std::uint8_t id = 0; id < attempts; ++id) {
      operatorSocket.send(communicationControl(id, "right"), port);
      const auto sent = Clock::now();
      const auto answer = operatorSocket.receive(2000ms);
      if (answer && bench::invokeID(*answer) == id && answer->size() == 9 && (*answer)[6] == 0x20) {
        ++firstTry;
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - floodStarted).count();
  flooding = false;
  flooder.join();
  engine->stop();
  std::sort(latencies.begin(), latencies.end());
  state.counters["attempts"] = attempts;
  state.counters["first_try"] = static_cast<double>(firstTry);
  state.counters["flood_per_s"] = static_cast<double>(flooded.load()) / seconds;
  if (!latencies.empty()) {
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["max_us"] = latencies.back();
  }
}

}  // namespace

BENCHMARK(BM_OperatorBesidePasswordFloods)
    ->ArgNames({"hosts", "operator_on_flooding_host"})
    ->ArgsProduct({{1, 8, 64, 256, 1000}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
