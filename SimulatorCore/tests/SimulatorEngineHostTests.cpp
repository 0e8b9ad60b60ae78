// The engine-host fixture program that the interoperability tests drive.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "SimulatorCore/tests/EngineTestSupport.hpp"

extern char** environ;

namespace simulator::test {
namespace {

// engine-host with a pipe on its standard input and one on its standard output.
class HostProcess {
 public:
  HostProcess(const std::string& program, const std::string& project, std::uint16_t port) {
    int input[2], output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string portText = std::to_string(port);
    const char* arguments[] = {program.c_str(), project.c_str(), portText.c_str(), nullptr};
    const int failed =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    input_ = input[1];
    output_ = output[0];
    if (failed) throw std::runtime_error("spawn");
  }
  ~HostProcess() {
    if (pid_ > 0 && exitStatus() < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    closeInput();
    ::close(output_);
  }

  // The next line of output without its line break; empty when none comes in time.
  std::string line() {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string result = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return result;
      }
      pollfd readable{output_, POLLIN, 0};
      if (std::chrono::steady_clock::now() > giveUp || ::poll(&readable, 1, 100) < 0) return {};
      char chunk[4096];
      if (readable.revents == 0) continue;
      const auto n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void terminate() { ::kill(pid_, SIGTERM); }

  // The program's resident memory in KiB, from the system's table.
  long residentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
  }

  // The exit status once the program has ended, or -1 when it is still running after
  // the patience has run out.
  int exitStatus() {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < giveUp) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(5ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
};

std::string hostProgram() {
  const char* build = std::getenv("KORVANE_BUILD_DIR");
  return std::string(build ? build : "build") + "/tests/support/engine-host";
}

// A project file for the host, removed again at the end of the test.
struct ProjectFile {
  ProjectFile()
      : path(std::filesystem::temp_directory_path() /
             ("engine-host-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json")) {
    std::ofstream(path)
        << nlohmann::json{{"device", makeConfiguration()}, {"objects", standardObjects()}}.dump();
  }
  ~ProjectFile() { std::filesystem::remove(path); }
  std::filesystem::path path;
};

TEST(EngineHostTest, ServesTheProjectAndStopsWhenAsked) {
  const std::string program = hostProgram();
  if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "engine-host is not built";
  const ProjectFile file;
  const auto& project = file.path;

  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "input closed");
    const std::uint16_t requested = bacnet::test::freePort();
    HostProcess host(program, project.string(), requested);
    const std::string first = host.line();
    ASSERT_EQ(first.rfind("listening ", 0), 0u) << first;
    const auto port = static_cast<std::uint16_t>(std::stoi(first.substr(10)));
    EXPECT_EQ(port, requested);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(nlohmann::json::parse(host.line())["event"], "state");

    const UDPPeer client;
    client.send(readProperty(1, id(ObjectKind::analogInput, 1), 77), port);
    ASSERT_TRUE(client.receive());
    const auto in = nlohmann::json::parse(host.line());
    const auto out = nlohmann::json::parse(host.line());
    EXPECT_EQ(in["event"], "frame");
    EXPECT_EQ(in["outgoing"], false);
    EXPECT_EQ(in["endpoint"], (nlohmann::json{{"address", "127.0.0.1"}, {"port", client.port()}}));
    EXPECT_EQ(out["outgoing"], true);
    EXPECT_EQ(out["bytes"].get<std::string>().substr(0, 4), "810A");

    if (bySignal) {
      host.terminate();
    } else {
      host.closeInput();
    }
    EXPECT_EQ(host.exitStatus(), 0);
  }
}

// A reader that stops reading neither keeps the program from stopping nor makes it hold
// ever more: with its standard output full, the host still ends at once on SIGTERM or when
// its input closes, and its memory stays bounded while the events go on.
TEST(EngineHostTest, StopsAtOnceAndHoldsLittleWhileItsOutputIsNotRead) {
  const std::string program = hostProgram();
  if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "engine-host is not built";
  const ProjectFile file;
  for (const bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "input closed");
    HostProcess host(program, file.path.string(), 0);
    const std::string first = host.line();
    ASSERT_EQ(first.rfind("listening ", 0), 0u) << first;
    const auto port = static_cast<std::uint16_t>(std::stoi(first.substr(10)));
    // Nobody reads the host's output from here on. Every request adds two frame lines of
    // about 150 octets: far more than the pipe takes (64 KiB) and than the host holds.
    const UDPPeer client;
    const long before = host.residentKiB();
    constexpr int requests = 60'000;
    for (int i = 0; i < requests; ++i) {
      client.send(readProperty(static_cast<std::uint8_t>(i), id(ObjectKind::analogInput, 1), 77), port);
      if (i % 64 == 63) {
        // Keeps the engine's socket buffer from overflowing; the answers are left unread too.
        ASSERT_TRUE(client.receive()) << "the host stopped answering after " << i << " requests";
        while (client.receive(0ms)) {
        }
      }
    }
    const long after = host.residentKiB();
    // AddressSanitizer keeps freed memory in quarantine, so the host's size says nothing there.
    if (!builtWithAddressSanitizer) {
      EXPECT_LT(after - before, 48 * 1024)
          << "the host grew from " << before << " KiB to " << after << " KiB";
    }

    if (bySignal) {
      host.terminate();
    } else {
      host.closeInput();
    }
    EXPECT_EQ(host.exitStatus(), 0);
  }
}

}  // namespace
}  // namespace simulator::test
