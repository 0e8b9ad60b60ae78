#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Korvane/App/tests/QuitSignalsCaught.hpp"
#include "Korvane/Model/SimulatorProject.hpp"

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

// The built program, when CTest runs the test (it names the build folder).
std::optional<std::string> builtProgram() {
  const char* build = std::getenv("KORVANE_BUILD_DIR");
  if (!build) return std::nullopt;
  return std::string(build) + "/Korvane/korvane";
}

// A home of the program's own, with no update check from a test: the switch is off before the first
// launch.
void makeHome(const QTemporaryDir& home) {
  ASSERT_TRUE(home.isValid());
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("config/Korvane")));
  QFile settings(home.filePath(QStringLiteral("config/Korvane/Korvane.conf")));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write("[General]\ncheckForUpdatesAutomatically=false\n");
}

TEST(ProgramQuit, QuitsInOrderOnTheQuitSignalsWhateverItsOutputIs) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  ASSERT_TRUE(QFileInfo(QString::fromStdString(*program)).isExecutable()) << *program;

  for (const QuitCase& c : kQuitCases) {
    SCOPED_TRACE(c.title);
    QTemporaryDir home;
    makeHome(home);
    const QString project = home.filePath(QStringLiteral("data/Korvane/project.json"));

    // The read end is opened in the test's own process; the pipes of a case must not outlive it.
    RunningProgram running(*program, home.path(), c.output);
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

// Whether a signal sent to the process `pid` as a whole waits to be taken by it.
bool isPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("ShdPnd:", 0) != 0) continue;
    return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (signal - 1))) != 0;
  }
  return false;
}

// A project of `count` objects, as the user's may grow; its end takes a moment to write.
QByteArray projectOf(std::size_t count) {
  korvane::SimulatorProject project = korvane::SimulatorProject::example();
  const auto model = project.objects.front();
  project.objects.assign(count, model);
  for (std::size_t i = 0; i < count; ++i) {
    project.objects[i].id = simulator::UUID::random();
    project.objects[i].instance = std::uint32_t(i + 1);
    project.objects[i].name = "AI-" + std::to_string(i + 1);
  }
  return QByteArray::fromStdString(project.jsonText());
}

// Hang-ups and terminations come in twos without the user asking twice: closing the terminal sends the
// shell's hang-up and then the system's as the shell exits, a session's end a termination and then a
// hang-up. The second, a moment after the first, does not cut the quit short: the project is written
// whole, and the program ends as it always does.
TEST(ProgramQuit, AHangUpOrTerminationDuringTheQuitStillSavesTheProject) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  constexpr std::size_t objects = 20'000;
  const QByteArray before = projectOf(objects);
  const struct {
    const char* title;
    int first;
    int second;
  } cases[] = {
      {"the terminal is closed: two hang-ups", SIGHUP, SIGHUP},
      {"the session ends: a termination, then a hang-up", SIGTERM, SIGHUP},
      {"Ctrl+C, then the terminal is closed", SIGINT, SIGHUP},
      {"a hang-up, then a termination", SIGHUP, SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    QTemporaryDir home;
    makeHome(home);
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("data/Korvane")));
    const QString project = home.filePath(QStringLiteral("data/Korvane/project.json"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(before), before.size());
    file.close();
    const auto inode = [&] {
      struct stat info {};
      return ::stat(QFile::encodeName(project).constData(), &info) == 0 ? info.st_ino : 0;
    };
    const auto read = inode();

    RunningProgram running(*program, home.path(), Output::readPipe);
    ASSERT_GT(running.pid(), 0);
    ASSERT_TRUE(waitFor([&] { return catchesSignal(running.pid(), c.first); }, 60s))
        << "the program never put its handler of the signal in place";
    ASSERT_EQ(::kill(running.pid(), c.first), 0);
    // The second signal once the first was taken: two of a kind sent at once would arrive as one.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (isPending(running.pid(), c.first) && std::chrono::steady_clock::now() < giveUp) {
    }
    ASSERT_EQ(::kill(running.pid(), c.second), 0);

    const auto status = running.waitForExit(60s);
    ASSERT_TRUE(status.has_value()) << "still running 60 s after the signals";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_NE(inode(), read) << "the project was not written at the quit";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(korvane::SimulatorProject::fromJSONText(file.readAll().toStdString()).objects.size(), objects);
    file.close();
  }
}

}  // namespace
