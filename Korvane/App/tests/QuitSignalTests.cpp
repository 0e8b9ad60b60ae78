#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Korvane/App/tests/QuitSignalsCaught.hpp"

extern char** environ;

namespace {

using korvane::testing::catchesSignal;
using namespace std::chrono_literals;

// What the program's standard output is connected to.
enum class Output {
  readPipe,    // a pipe the test drains
  unreadPipe,  // a pipe nobody reads
  brokenPipe,  // a pipe whose reading end is already closed
  closed,      // no file descriptor 1 at all
};

struct QuitCase {
  const char* title;
  int signal;
  Output output;
};

const QuitCase kQuitCases[] = {
    {"SIGTERM", SIGTERM, Output::readPipe},
    {"SIGINT", SIGINT, Output::readPipe},
    {"SIGHUP: the terminal the program was started from is closed", SIGHUP, Output::readPipe},
    {"SIGTERM with stdout a pipe nobody reads", SIGTERM, Output::unreadPipe},
    {"SIGINT with stdout a broken pipe", SIGINT, Output::brokenPipe},
    {"SIGTERM with stdout closed", SIGTERM, Output::closed},
};

// Waits for a condition in small steps, for at most `patience`.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds patience) {
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The built program, run in a home of its own on the offscreen platform.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const QString& home, Output output) {
    std::vector<std::string> settings = {
        "QT_QPA_PLATFORM=offscreen",
        "HOME=" + home.toStdString(),
        "XDG_DATA_HOME=" + (home + QStringLiteral("/data")).toStdString(),
        "XDG_CONFIG_HOME=" + (home + QStringLiteral("/config")).toStdString(),
    };
    for (char** entry = environ; *entry; ++entry) {
      const std::string variable = *entry;
      const auto name = variable.substr(0, variable.find('=') + 1);
      bool replaced = false;
      for (const auto& own : settings) replaced = replaced || own.rfind(name, 0) == 0;
      if (!replaced) environment_.push_back(variable);
    }
    environment_.insert(environment_.end(), settings.begin(), settings.end());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == Output::closed) {
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else if (::pipe(pipe_) == 0) {
      posix_spawn_file_actions_adddup2(&actions, pipe_[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, pipe_[0]);
      posix_spawn_file_actions_addclose(&actions, pipe_[1]);
    }
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> variables;
    for (auto& variable : environment_) variables.push_back(variable.data());
    variables.push_back(nullptr);
    // As a desktop or a terminal starts it, whatever this test was started under (`nohup`).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, arguments.data(), variables.data()) != 0)
      pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    closeEnd(pipe_[1]);
    if (output == Output::brokenPipe) closeEnd(pipe_[0]);
    drain_ = output == Output::readPipe;
  }

  ~RunningProgram() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    closeEnd(pipe_[0]);
  }

  pid_t pid() const { return pid_; }

  // The wait status once the process has ended within `patience`, else none.
  std::optional<int> waitForExit(std::chrono::milliseconds patience) {
    waitFor(
        [&] {
          if (drain_) readAvailable();
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
          return status_.has_value();
        },
        patience);
    return status_;
  }

 private:
  void readAvailable() {
    char buffer[4096];
    while (::read(pipe_[0], buffer, sizeof buffer) > 0) {
    }
  }

  static void closeEnd(int& end) {
    if (end >= 0) ::close(end);
    end = -1;
  }

  std::vector<std::string> environment_;
  int pipe_[2] = {-1, -1};
  bool drain_ = false;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

TEST(ProgramQuit, QuitsInOrderOnTheQuitSignalsWhateverItsOutputIs) {
  const char* build = std::getenv("KORVANE_BUILD_DIR");
  if (!build) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  const std::string program = std::string(build) + "/Korvane/korvane";
  ASSERT_TRUE(QFileInfo(QString::fromStdString(program)).isExecutable()) << program;

  for (const QuitCase& c : kQuitCases) {
    SCOPED_TRACE(c.title);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // No update check from a test: the switch is off before the first launch.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("config/Korvane")));
    QFile settings(home.filePath(QStringLiteral("config/Korvane/Korvane.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\ncheckForUpdatesAutomatically=false\n");
    settings.close();
    const QString project = home.filePath(QStringLiteral("data/Korvane/project.json"));

    // The read end is opened in the test's own process; the pipes of a case must not outlive it.
    RunningProgram running(program, home.path(), c.output);
    ASSERT_GT(running.pid(), 0);
    ASSERT_TRUE(waitFor([&] { return catchesSignal(running.pid(), c.signal); }, 20s))
        << "the program never put its handler of the signal in place";
    EXPECT_FALSE(QFileInfo::exists(project)) << "written before the quit";

    ASSERT_EQ(::kill(running.pid(), c.signal), 0);
    const auto status = running.waitForExit(20s);
    ASSERT_TRUE(status.has_value()) << "still running 20 s after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(QFileInfo(project).size() > 0) << project.toStdString();
  }
}

}  // namespace
