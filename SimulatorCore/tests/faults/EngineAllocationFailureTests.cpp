// Allocations that fail on the engine's queue under a mixed load: each failure costs its own
// piece of work at most. Once the failures stop, the engine answers every request again, its
// timer ticks and passwords are checked (a right one accepted, a wrong one refused); nothing of
// it ends or goes deaf.
//
// Built into a program of its own, which replaces the global operator new
// (tests/support/faults/FailingAllocator.cpp).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "SimulatorCore/tests/EngineTestSupport.hpp"
#include "tests/support/faults/FailingAllocator.hpp"

extern char** environ;

namespace simulator::test {
namespace {

using Mode = bacnet::DeviceCommunicationControl::Mode;

constexpr const char* engineThread = "Korvane engine";
// Long enough for the timer to fire while allocations fail.
constexpr auto failingFor = 1500ms;
constexpr auto answerPatience = 2s;

// Four hosts on other loopback addresses, each sending reads, writes, subscriptions,
// Who-Is and password requests (wrong and right) in turn, some 2,500 datagrams a second.
class MixedLoad {
 public:
  explicit MixedLoad(std::uint16_t port) {
    for (std::uint32_t host = 0; host < 4; ++host) {
      senders_.emplace_back([this, port, host] { run(port, 0x7F000002 + host); });
    }
  }
  ~MixedLoad() { stop(); }

  void stop() {
    running_ = false;
    for (auto& sender : senders_) {
      if (sender.joinable()) sender.join();
    }
  }

 private:
  void run(std::uint16_t port, std::uint32_t address) {
    const LoopbackSender sender(address);
    const auto av3 = id(ObjectKind::analogValue, 3);
    const std::vector<Bytes> mix = {
        readProperty(1, id(ObjectKind::analogInput, 1), 85),
        writeProperty(2, write(av3, 85, {real(12.5)}, 8)),
        subscribeCOV(3, {address, av3, false, 1}),
        whoIs(),
        communicationControl(4, Mode::enable, "wrong"),
        readPropertyMultiple(5, {{av3, {ref(PropertyID::all)}}}),
        communicationControl(6, Mode::enable, "right"),
    };
    auto next = std::chrono::steady_clock::now();
    for (std::size_t i = 0; running_; ++i) {
      sender.send(mix[i % mix.size()], port);
      next += 400us;
      std::this_thread::sleep_until(next);
    }
  }

  std::atomic<bool> running_ = true;
  std::vector<std::thread> senders_;
};

struct Case {
  const char* name;
  std::size_t every;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

class AllocationFailureTest : public EngineTest, public ::testing::WithParamInterface<Case> {
 protected:
  std::optional<Bytes> answerTo(const Bytes& request) {
    client.send(request, port);
    const auto datagram = client.receive(answerPatience);
    if (!datagram) return std::nullopt;
    return Answer::decode(datagram->bytes).npdu.apdu;
  }
};

TEST_P(AllocationFailureTest, EngineRecoversOnceAllocationsSucceedAgain) {
  auto configuration = makeConfiguration();
  configuration.setPassword("right");
  start(configuration);

  MixedLoad load(port);
  std::this_thread::sleep_for(200ms);
  const pid_t thread = faults::threadNamed(engineThread);
  ASSERT_NE(thread, 0);
  const std::size_t failedBefore = faults::failedAllocations();
  faults::failEvery(GetParam().every, thread);
  std::this_thread::sleep_for(failingFor);
  faults::stopFailing();
  load.stop();
  EXPECT_GT(faults::failedAllocations(), failedBefore);

  // Every request is answered again, at the first try.
  std::this_thread::sleep_for(200ms);  // what the load left waiting is handled
  while (client.receive(0ms)) {
  }
  for (std::uint8_t invokeID = 10; invokeID < 30; ++invokeID) {
    const auto reply = answerTo(readProperty(invokeID, id(ObjectKind::analogInput, 1), 85));
    ASSERT_TRUE(reply) << "request " << int(invokeID) << " unanswered";
    EXPECT_TRUE(APDU::decode(*reply).is<APDU::ComplexACK>());
  }
  // A password is checked again.
  EXPECT_EQ(answerTo(communicationControl(30, Mode::enable, "right")), hex("20 1E 11"));
  EXPECT_EQ(answerTo(communicationControl(31, Mode::enable, "wrong")), hex("50 1F 11 91 04 91 1A"));

  // The timer still runs: with nothing more sent, only a tick can end these subscriptions
  // (the load's and this one, each for one second) and report none left.
  ASSERT_EQ(answerTo(subscribeCOV(32, {77, id(ObjectKind::analogValue, 3), false, 1})), hex("20 20 05"));
  log->take();
  EXPECT_TRUE(log->waitFor([](const std::vector<Event>& events) {
    return std::ranges::any_of(events, [](const Event& event) {
      const auto* count = event.as<Event::Subscriptions>();
      return count && count->count == 0;
    });
  })) << "no tick";
}

INSTANTIATE_TEST_SUITE_P(FailingAllocations, AllocationFailureTest,
                         ::testing::Values(Case{"EveryAllocationOfTheQueue", 1},
                                           Case{"OneInTenOfTheQueue", 10},
                                           Case{"OneInAHundredOfTheQueue", 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same from outside: engine-host with the failing allocator preloaded, driven over
// loopback. It must still run afterwards, answer, tick and check passwords.
class PreloadedHost {
 public:
  PreloadedHost(const std::string& program, const std::string& project, const std::string& preload) {
    int output[2];
    if (::pipe(output) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> settings = {
        "LD_PRELOAD=" + preload, std::string("KORVANE_FAIL_THREAD=") + engineThread, "KORVANE_FAIL_EVERY=10",
        "KORVANE_FAIL_AFTER=500", "KORVANE_FAIL_FOR=1500"};
    std::vector<char*> environment;
    for (auto& setting : settings) environment.push_back(setting.data());
    for (char** inherited = environ; *inherited; ++inherited) environment.push_back(*inherited);
    environment.push_back(nullptr);
    const char* arguments[] = {program.c_str(), project.c_str(), "0", nullptr};
    // Its standard input stays open (a pipe nobody writes to) for as long as it runs.
    if (::pipe(input_) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_adddup2(&actions, input_[0], STDIN_FILENO);
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(arguments),
                                   environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    output_ = output[0];
    if (failed) throw std::runtime_error("spawn");
  }
  ~PreloadedHost() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_);
    ::close(input_[0]);
    ::close(input_[1]);
  }

  // The next line of output without its line break; none when none comes in time.
  std::optional<std::string> line(std::chrono::milliseconds within = 10s) {
    const auto giveUp = std::chrono::steady_clock::now() + within;
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string result = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return result;
      }
      if (std::chrono::steady_clock::now() > giveUp) return std::nullopt;
      pollfd readable{output_, POLLIN, 0};
      if (::poll(&readable, 1, 20) <= 0) continue;
      char chunk[65536];
      const auto n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Whether a line holding `text` comes in time; the lines before it are read and dropped.
  bool lineWith(const std::string& text, std::chrono::milliseconds within = 10s) {
    const auto giveUp = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < giveUp) {
      const auto next = line(
          std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now()));
      if (!next) return false;
      if (next->find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Reads what the host has written, so that it never holds output back.
  void skipOutput() {
    while (line(0ms)) {
    }
  }

  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    exitStatus_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return false;
  }
  int exitStatus() const { return exitStatus_; }

 private:
  pid_t pid_ = -1;
  int input_[2] = {-1, -1};
  int output_ = -1;
  int exitStatus_ = -1;
  std::string buffer_;
};

TEST(PreloadedEngineHost, RecoversOnceAllocationsSucceedAgain) {
  const char* build = std::getenv("KORVANE_BUILD_DIR");
  const std::string directory = build ? build : "build";
  const std::string program = directory + "/tests/support/engine-host";
  const std::string preload = directory + "/tests/support/libfailing_allocator_preload.so";
  if (::access(program.c_str(), X_OK) != 0 || ::access(preload.c_str(), R_OK) != 0)
    GTEST_SKIP() << "engine-host or the preloaded allocator is not built";
  auto configuration = makeConfiguration();
  configuration.setPassword("right");
  const auto project =
      std::filesystem::temp_directory_path() / ("engine-host-faults-" + std::to_string(::getpid()) + ".json");
  std::ofstream(project) << nlohmann::json{{"device", configuration}, {"objects", standardObjects()}}.dump();
  PreloadedHost host(program, project.string(), preload);
  const auto first = host.line();
  std::filesystem::remove(project);
  ASSERT_TRUE(first && first->starts_with("listening "));
  const auto port = static_cast<std::uint16_t>(std::stoi(first->substr(10)));

  {
    MixedLoad load(port);
    // The failures begin 500 ms after the start and last 1,500 ms.
    const auto end = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < end) {
      host.skipOutput();
      std::this_thread::sleep_for(20ms);
    }
  }
  ASSERT_TRUE(host.running()) << "ended with status " << host.exitStatus();
  std::this_thread::sleep_for(200ms);
  host.skipOutput();

  const UDPPeer client;
  const auto answerTo = [&](const Bytes& request) -> std::optional<Bytes> {
    client.send(request, port);
    const auto datagram = client.receive(answerPatience);
    if (!datagram) return std::nullopt;
    return Answer::decode(datagram->bytes).npdu.apdu;
  };
  for (std::uint8_t invokeID = 10; invokeID < 30; ++invokeID) {
    ASSERT_TRUE(answerTo(readProperty(invokeID, id(ObjectKind::analogInput, 1), 85)))
        << "request " << int(invokeID) << " unanswered";
  }
  EXPECT_EQ(answerTo(communicationControl(30, Mode::enable, "right")), hex("20 1E 11"));
  EXPECT_EQ(answerTo(communicationControl(31, Mode::enable, "wrong")), hex("50 1F 11 91 04 91 1A"));
  ASSERT_EQ(answerTo(subscribeCOV(32, {77, id(ObjectKind::analogValue, 3), false, 1})), hex("20 20 05"));
  host.skipOutput();
  // Only a tick ends the subscriptions now.
  EXPECT_TRUE(host.lineWith(R"({"count":0,"event":"subscriptions"})")) << "no tick";
  EXPECT_TRUE(host.running()) << "ended with status " << host.exitStatus();
}

}  // namespace
}  // namespace simulator::test
