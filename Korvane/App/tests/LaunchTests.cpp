#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Korvane/App/KorvaneApplication.hpp"
#include "Korvane/App/RunningCopy.hpp"
#include "Korvane/App/tests/QuitSignalsCaught.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Model/SimulatorProject.hpp"
#include "Korvane/Model/tests/FeedServer.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using testing::FeedServer;
using namespace std::chrono_literals;

const QString feedPath = QStringLiteral("/software/korvane/latest.json");

// The process as main() sets it up: the application named the same way, a QApplication on the
// offscreen platform, and a home folder of its own so the user's settings and project stay untouched.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(home_->isValid());
    qputenv("HOME", home_->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home_->filePath(QStringLiteral("data")).toUtf8());
    // The runtime folder must be the user's alone, or the platform refuses it.
    const QString runtime = home_->filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(
        runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    KorvaneApplication::nameApplication();
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    home_.reset();
  }

 private:
  int argc_ = 1;
  char name_[8] = "korvane";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Runs the event loop until the condition holds or the bound passes; gives the condition.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  QTimer::singleShot(bound, &loop, &QEventLoop::quit);
  poll.start(10);
  if (!condition()) loop.exec();
  return condition();
}

void runEventsFor(std::chrono::milliseconds span) {
  waitFor([] { return false; }, span);
}

// The program's own settings store, as the application opens it.
QSettings userSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvane"),
                   QStringLiteral("Korvane"));
}

// A launched program asks for no update (nothing on this machine would answer).
void turnOffTheUpdateCheck() {
  QSettings settings = userSettings();
  settings.setValue(QStringLiteral("checkForUpdatesAutomatically"), false);
  settings.sync();
}

template <typename Widget>
Widget* openWindow(const QString& objectName = {}) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<Widget*>(widget);
    if (window && window->isVisible() && (objectName.isEmpty() || window->objectName() == objectName))
      return window;
  }
  return nullptr;
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.isListening());
    // A feed that names no newer version: an automatic check that runs shows nothing.
    server_.answer(
        feedPath,
        {.status = 200,
         .body =
             QJsonDocument(QJsonObject{{"version", "0"}, {"download", "/download"}, {"page", "/notes.html"}})
                 .toJson(),
         .headers = {}});
    auto settings = userSettings();
    settings.clear();
    settings.sync();
  }

  std::unique_ptr<KorvaneApplication> launch(std::shared_ptr<DataFolderLock> folderLock = nullptr) {
    auto application = std::make_unique<KorvaneApplication>(
        UpdateCheckerSetup{.feedAddress = server_.url(feedPath)}, std::move(folderLock));
    application->launch();
    return application;
  }

  qsizetype requests() const { return server_.requestedPaths().size(); }

  FeedServer server_;
};

TEST_F(LaunchTest, AsksTheFeedOnceAFewSecondsAfterLaunchWhenACheckIsDue) {
  struct Case {
    const char* name;
    std::optional<bool> automatic;
    std::optional<std::chrono::seconds> lastCheckAgo;
    int requests;
  };
  const Case cases[] = {
      {"never checked", std::nullopt, std::nullopt, 1},
      {"checked two days ago", true, 172'800s, 1},
      {"checked an hour ago", true, 3'600s, 0},
      {"automatic check off", false, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto settings = userSettings();
      settings.clear();
      if (c.automatic) settings.setValue(QStringLiteral("checkForUpdatesAutomatically"), *c.automatic);
      if (c.lastCheckAgo) {
        settings.setValue(QStringLiteral("lastUpdateCheck"),
                          QDateTime::currentDateTimeUtc().addSecs(-c.lastCheckAgo->count()));
      }
      settings.sync();
    }
    const auto before = requests();
    const auto application = launch();

    // The window comes first; the feed is asked only after the launch wait.
    runEventsFor(1s);
    EXPECT_EQ(requests(), before) << "asked the feed at once";
    if (c.requests > 0) {
      EXPECT_TRUE(waitFor([&] { return requests() > before; }, 20s)) << "never asked the feed";
    }
    // Well past the launch wait, no second request follows (and none at all when none is due).
    runEventsFor(c.requests > 0 ? 2s : 6s);
    EXPECT_EQ(requests() - before, c.requests);
  }
}

// What a desktop platform shows in the title bar: the window's title, followed by the
// application's display name when one is set and the title does not end with it already.
QString titleBarText(const QWindow& window) {
  // Without a display name of its own, the application reports its name as the display name.
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("no display name"));
  const bool displayNameSet = QGuiApplication::applicationDisplayName() != QStringLiteral("no display name");
  const QString displayName = QGuiApplication::applicationDisplayName();
  QCoreApplication::setApplicationName(name);
  if (!displayNameSet || window.title().endsWith(displayName)) return window.title();
  return window.title() + QStringLiteral(" \u2014 ") + displayName;
}

TEST_F(LaunchTest, EachWindowTitleNamesTheProgramOnce) {
  turnOffTheUpdateCheck();
  const QString stopped = toQString(l10n::State::stopped());
  struct Case {
    std::string deviceName;
    QString title;
  };
  const Case cases[] = {
      {"AHU-01", QStringLiteral("AHU-01 \u2014 ") + stopped},
      {"", toQString(l10n::Header::appName()) + QStringLiteral(" \u2014 ") + stopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deviceName);
    {
      // The project the program opens at launch names the device.
      ModelParts project(ModelEnvironment::standard());
      auto device = project.document().device();
      device.name = c.deviceName;
      project.document().setDevice(device);
      project.document().saveNow();
    }
    const auto application = launch();
    auto* main = openWindow<MainWindow>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->windowHandle(), nullptr);
    EXPECT_EQ(titleBarText(*main->windowHandle()).toStdString(), c.title.toStdString());

    QApplication::setActiveWindow(main);
    QTest::keyClick(main, Qt::Key_F1);
    auto* help = openWindow<QWidget>(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->windowHandle(), nullptr);
    EXPECT_EQ(titleBarText(*help->windowHandle()).toStdString(), l10n::Help::windowTitle());
  }
}

// The built program, when CTest runs the test (it names the build folder).
std::optional<QString> builtProgram() {
  const char* build = std::getenv("KORVANE_BUILD_DIR");
  if (!build) return std::nullopt;
  return QString::fromLocal8Bit(build) + QStringLiteral("/Korvane/korvane");
}

// What a copy of the program that crashed leaves in its data folder: a socket file that nobody
// listens on.
void leaveWhatACrashedCopyLeaves(const QString& dataFolder) {
  ASSERT_TRUE(QDir().mkpath(dataFolder));
  const QString serverName = RunningCopy::serverNames(dataFolder).constFirst();
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(serverName);
  ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  QFile::remove(serverName);
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(socket);
  ASSERT_TRUE(QFileInfo(serverName).exists());
}

std::size_t objectsOnDisk(const QString& projectPath) {
  QFile file(projectPath);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  return SimulatorProject::fromJSONText(file.readAll().toStdString()).objects.size();
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Two copies on one project: the later launch shows the running copy's window and ends without
// reading or writing the project, so it never puts its older state over the running copy's work.
// So whatever runtime folder the later launch sees: the same, another (another session of the same
// user) or none (a terminal reached through su or ssh).
TEST_F(LaunchTest, ALaterLaunchShowsTheRunningCopysWindowAndEndsWithoutTouchingTheProject) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  ASSERT_TRUE(QFileInfo(*program).isExecutable()) << program->toStdString();
  turnOffTheUpdateCheck();
  const std::optional<QString> dataFolder = ModelEnvironment::standard().dataFolder;
  ASSERT_TRUE(dataFolder);
  const QString projectPath = QDir(*dataFolder).filePath(QStringLiteral("project.json"));
  QTemporaryDir otherRuntime;
  ASSERT_TRUE(otherRuntime.isValid());
  ASSERT_TRUE(QFile::setPermissions(
      otherRuntime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  struct Case {
    const char* name;
    // The later launch's runtime folder: none is unset.
    std::optional<QString> runtime;
  };
  const Case cases[] = {
      {"the same runtime folder", qEnvironmentVariable("XDG_RUNTIME_DIR")},
      {"another runtime folder", otherRuntime.path()},
      {"no runtime folder", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(projectPath);
    leaveWhatACrashedCopyLeaves(*dataFolder);

    // The running copy, started as main() starts it, with the help window in front.
    RunningCopy copy(dataFolder);
    ASSERT_EQ(copy.claim(), RunningCopy::Outcome::run)
        << "what a crashed copy left must not block the launch";
    const QSignalSpy asked(&copy, &RunningCopy::showWindowRequested);
    auto application = launch();
    QObject::connect(&copy, &RunningCopy::showWindowRequested, application.get(),
                     &KorvaneApplication::showMainWindow);
    auto* main = openWindow<MainWindow>();
    ASSERT_NE(main, nullptr);
    QApplication::setActiveWindow(main);
    QTest::keyClick(main, Qt::Key_F1);
    ASSERT_TRUE(waitFor([] { return openWindow<QWidget>(QStringLiteral("help")) != nullptr; }, 5s));
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() != main; }, 5s));

    // The later launch.
    QProcess later;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (c.runtime)
      environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), *c.runtime);
    else
      environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    later.setProcessEnvironment(environment);
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start(*program, {});
    ASSERT_TRUE(later.waitForStarted());
    const bool ended = waitFor([&] { return later.state() == QProcess::NotRunning; }, 20s);
    EXPECT_TRUE(ended) << "the later launch is still running";
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == main; }, 5s))
        << "the running copy's window is not in front";

    // The running copy's work reaches the disk; whatever the later launch does at its quit does
    // not undo it.
    const std::size_t atLaunch = SimulatorProject::example().objects.size();
    QApplication::setActiveWindow(main);
    QTest::keyClick(main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return objectsOnDisk(projectPath) == atLaunch + 1; }, 10s));
    if (!ended) {
      later.terminate();
      later.waitForFinished(20000);
    }
    EXPECT_EQ(objectsOnDisk(projectPath), atLaunch + 1);
  }
}

// Asks the copy listening in `dataFolder` to show its window, as a later launch does; whether it
// said it did.
bool asksToShowItsWindow(const QString& dataFolder, std::chrono::milliseconds wait = 1s) {
  QLocalSocket socket;
  socket.connectToServer(RunningCopy::serverNames(dataFolder).constFirst());
  if (!socket.waitForConnected(int(wait.count()))) return false;
  socket.write("show window\n");
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(int(wait.count()))) return false;
  }
  return socket.readLine() == "shown\n";
}

// Runs the built program as a user would, in this test's home folder; ends it at the test's end.
class RunningProgram {
 public:
  explicit RunningProgram(
      const QString& program, std::function<void()> inTheChild = [] {},
      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.setChildProcessModifier(std::move(inTheChild));
    process_.setProcessEnvironment(environment);
    process_.start(program, {});
  }
  ~RunningProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(process_.processId()), SIGCONT);
    process_.kill();
    process_.waitForFinished(20000);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  QProcess& process() { return process_; }
  // Until the program answers on its data folder's socket, that is: it holds the folder, and its
  // event loop runs.
  bool waitUntilAnswering(const QString& dataFolder) {
    return waitFor([&] { return asksToShowItsWindow(dataFolder); }, 20s);
  }

 private:
  QProcess process_;
};

// What main() does with a later launch's copy, with any box it shows read into `told` and answered
// with its default button, as the user would.
std::optional<int> endAnsweringAnyBox(RunningCopy& copy, QString& told) {
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->defaultButton() == nullptr) return;
    told = box->text();
    box->defaultButton()->click();
  });
  answer.start(50);
  return KorvaneApplication::endUnlessFirstCopy(copy);
}

// The first copy hangs (stopped, or stuck): the later launch cannot have it show its window, so it
// says in a message box that Korvane is already running with the project, and where the project's
// folder is, and ends without touching the project. Without the box, a launch from the desktop
// would end without a word.
TEST_F(LaunchTest, ALaterLaunchBesideAHungCopySaysSoAndEndsWithoutTouchingTheProject) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  turnOffTheUpdateCheck();
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString projectPath = QDir(dataFolder).filePath(QStringLiteral("project.json"));
  ASSERT_TRUE(QDir().mkpath(dataFolder));
  const QByteArray project = QByteArray::fromStdString(SimulatorProject::example().jsonText());
  writeFileBytes(projectPath, project);

  RunningProgram first(*program);
  ASSERT_TRUE(first.waitUntilAnswering(dataFolder));
  ASSERT_EQ(::kill(pid_t(first.process().processId()), SIGSTOP), 0);

  // The later launch, as main() makes it; the test reads the box and answers it as the user would.
  RunningCopy later(dataFolder);
  QString told;
  const auto ended = endAnsweringAnyBox(later, told);

  EXPECT_EQ(ended, std::optional<int>(EXIT_FAILURE));
  EXPECT_TRUE(told.contains(toQString(l10n::Project::alreadyRunning()))) << told.toStdString();
  EXPECT_TRUE(told.contains(
      toQString(l10n::Project::alreadyRunningMessage(QDir::toNativeSeparators(dataFolder).toStdString()))))
      << told.toStdString();
  EXPECT_EQ(fileBytes(projectPath), project);
}

// The names of a data folder's entries that are temporary files of the project's writer.
std::string temporaryProjectFiles(const QString& dataFolder) {
  return QDir(dataFolder)
      .entryList({QStringLiteral(".project.json.*")}, QDir::AllEntries | QDir::Hidden)
      .join(QLatin1Char(' '))
      .toStdString();
}

// Under a file-size limit (`ulimit -f 4`) with a project larger than it, the program's save fails
// like one on a full disk: the program ends as it always does, the file keeps the project byte for
// byte, and no temporary file stays. What a save cut short left before is gone from the next launch.
TEST_F(LaunchTest, UnderAFileSizeLimitTheProgramKeepsTheProjectAndEndsAsAlways) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  turnOffTheUpdateCheck();
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString projectPath = QDir(dataFolder).filePath(QStringLiteral("project.json"));
  ASSERT_TRUE(QDir().mkpath(dataFolder));
  constexpr rlim_t limit = 4096;
  SimulatorProject large = SimulatorProject::example();
  while (large.jsonText().size() <= limit + 1024) {
    auto object = large.objects.front();
    object.id = simulator::UUID::random();
    object.instance = std::uint32_t(100 + large.objects.size());
    large.objects.push_back(object);
  }
  const QByteArray project = QByteArray::fromStdString(large.jsonText());
  writeFileBytes(projectPath, project);
  // What a save killed by the limit left, from an earlier run.
  writeFileBytes(QDir(dataFolder).filePath(QStringLiteral(".project.json.0a1b2c3d")),
                 project.left(int(limit)));

  // The limit as a shell sets it; the signal as a shell leaves it, at its default.
  RunningProgram running(*program, [] {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit fileSize{};
    ::getrlimit(RLIMIT_FSIZE, &fileSize);
    fileSize.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
  });
  ASSERT_TRUE(running.waitUntilAnswering(dataFolder));
  EXPECT_EQ(temporaryProjectFiles(dataFolder), "") << "left from the earlier run";

  // Its end writes the project at once.
  QProcess& process = running.process();
  ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
  ASSERT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 20s));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal";
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(fileBytes(projectPath) == project) << "the project, byte for byte";
  EXPECT_EQ(temporaryProjectFiles(dataFolder), "");
}

// Whoever the program runs as in a test of its own data folder: where the test runs as root, the
// unprivileged user "nobody" (root's rights would hide what a user meets), else the test's own user.
// Its home is a fresh folder of its own, the update check off.
class ProgramUser {
 public:
  static constexpr uid_t nobody = 65534;

  // `homeName` makes the home's path as long as a test needs.
  explicit ProgramUser(const QString& homeName = QStringLiteral("home")) {
    if (!folder_.isValid()) return;
    // Others may pass through the test's folder to the home, as through /home.
    QFile::setPermissions(folder_.path(), QFile::permissions(folder_.path()) | QFileDevice::ExeOther |
                                              QFileDevice::ReadOther | QFileDevice::ExeGroup);
    home_ = QDir(folder_.path()).filePath(homeName);
    QDir().mkpath(home_ + QStringLiteral("/config/Korvane"));
    QDir().mkpath(dataFolder());
    QFile settings(home_ + QStringLiteral("/config/Korvane/Korvane.conf"));
    if (settings.open(QIODevice::WriteOnly))
      settings.write("[General]\ncheckForUpdatesAutomatically=false\n");
    settings.close();
    if (!isAnotherUser()) return;
    for (QString path = dataFolder(); path.startsWith(home_); path = QFileInfo(path).path()) ownAsUser(path);
    ownAsUser(home_ + QStringLiteral("/config/Korvane/Korvane.conf"));
    ownAsUser(home_ + QStringLiteral("/config/Korvane"));
    ownAsUser(home_ + QStringLiteral("/config"));
  }

  bool isValid() const { return folder_.isValid(); }
  // The built program where the user can run it: a build folder may lie where only root can enter (a
  // private temporary folder), so another user runs a copy in the test's folder.
  QString reachable(const QString& program) const {
    if (!isAnotherUser()) return program;
    const QString copy = QDir(folder_.path()).filePath(QStringLiteral("korvane"));
    if (!QFileInfo::exists(copy)) QFile::copy(program, copy);
    return copy;
  }
  static bool isAnotherUser() { return ::getuid() == 0; }
  QString dataFolder() const { return home_ + QStringLiteral("/data/Korvane"); }
  // Makes `path` the user's, as a file the user made.
  void ownAsUser(const QString& path) const {
    if (isAnotherUser()) [[maybe_unused]]
      const int owned = ::lchown(QFile::encodeName(path).constData(), nobody, nobody);
  }

  // The environment of a launch from the user's desktop; `runtime` none: no runtime folder at all.
  QProcessEnvironment environment(const std::optional<QString>& runtime = std::nullopt) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (runtime)
      environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), *runtime);
    else
      environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    return environment;
  }
  // Run in the child before the program starts.
  static std::function<void()> become() {
    return [] {
      if (!isAnotherUser()) return;
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(126);
    };
  }

 private:
  QTemporaryDir folder_;
  QString home_;
};

// Until `process` ends, within `bound`.
bool endsWithin(QProcess& process, std::chrono::milliseconds bound) {
  return waitFor([&] { return process.state() == QProcess::NotRunning; }, bound);
}

// A later launch of the built program as the program's user: it has the running copy `first` show its
// window and ends at once, and `first` runs on. A later launch that runs beside it, or shows that
// nobody answered, is still running when the bound passes.
void expectALaterLaunchToHandOver(const QString& program, const QProcessEnvironment& environment,
                                  RunningProgram& first) {
  RunningProgram later(program, ProgramUser::become(), environment);
  EXPECT_TRUE(endsWithin(later.process(), 20s)) << "the later launch runs beside the first, or found no one";
  EXPECT_EQ(later.process().exitCode(), 0);
  EXPECT_EQ(first.process().state(), QProcess::Running);
}

// A data folder holds what an earlier run or another user left where the lock file of an earlier
// version was: a file of root's that the user cannot open (a run through `sudo -E`), one the user may
// only read, a link, a link to nothing, a folder. None of it may keep a later launch from finding the
// running copy: the later launch brings its window to the front and ends, instead of running beside
// it (and writing its older state over the other's work at its quit).
TEST_F(LaunchTest, ALaterLaunchFindsTheRunningCopyWhateverStandsInTheDataFolder) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  struct Case {
    const char* name;
    std::function<void(const ProgramUser&, const QString& path)> leave;
  };
  const auto file = [](const ProgramUser& user, const QString& path, QFileDevice::Permissions permissions,
                       bool usersOwn) {
    writeFileBytes(path, "lock");
    QFile::setPermissions(path, permissions);
    if (usersOwn) user.ownAsUser(path);
  };
  const Case cases[] = {
      {"a file of root's that only root may open",
       [&](const ProgramUser& user, const QString& path) {
         file(user, path, QFileDevice::ReadOwner | QFileDevice::WriteOwner, !ProgramUser::isAnotherUser());
       }},
      {"a file the user may only read",
       [&](const ProgramUser& user, const QString& path) { file(user, path, QFileDevice::ReadOwner, true); }},
      {"a link to a file elsewhere",
       [&](const ProgramUser& user, const QString& path) {
         const QString elsewhere = QFileInfo(path).path() + QStringLiteral("/../elsewhere");
         file(user, elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner, true);
         ASSERT_TRUE(QFile::link(elsewhere, path));
         user.ownAsUser(path);
       }},
      {"a link to nothing",
       [](const ProgramUser& user, const QString& path) {
         ASSERT_TRUE(QFile::link(path + QStringLiteral(".nothing"), path));
         user.ownAsUser(path);
       }},
      {"a folder",
       [](const ProgramUser& user, const QString& path) {
         ASSERT_TRUE(QDir().mkpath(path));
         user.ownAsUser(path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramUser user;
    ASSERT_TRUE(user.isValid());
    c.leave(user, QDir(user.dataFolder()).filePath(QStringLiteral(".korvane.lock")));

    const QString userProgram = user.reachable(*program);
    RunningProgram first(userProgram, ProgramUser::become(), user.environment());
    ASSERT_TRUE(first.waitUntilAnswering(user.dataFolder()));
    expectALaterLaunchToHandOver(userProgram, user.environment(), first);
  }
}

// Without a runtime folder and under a home whose path is too long for a socket's address, the
// running copy still listens where only the user can make a name: another user who took every name
// in the shared temporary folder first (and the fallback runtime folder there) cannot keep a later
// launch from bringing the running copy's window to the front.
TEST_F(LaunchTest, AnotherUserCannotKeepALaterLaunchFromFindingTheRunningCopy) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  if (!ProgramUser::isAnotherUser()) GTEST_SKIP() << "another user is needed: the test runs as root";
  const ProgramUser user(QString(90, QLatin1Char('h')));
  ASSERT_TRUE(user.isValid());
  ASSERT_GT(QFile::encodeName(user.dataFolder()).size(), 106) << "a path a socket's address can hold";

  // The shared temporary folder, as /tmp: everyone may make names in it, and root took them first.
  QTemporaryDir shared;
  ASSERT_TRUE(shared.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
  ASSERT_TRUE(QDir(shared.path()).mkdir(QStringLiteral("runtime-nobody")));
  const QByteArray hash = QCryptographicHash::hash(QFileInfo(user.dataFolder()).canonicalFilePath().toUtf8(),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16);
  QLocalServer squatter;
  ASSERT_TRUE(squatter.listen(QDir(shared.path())
                                  .filePath(QStringLiteral("korvane-%1-%2.socket")
                                                .arg(ProgramUser::nobody)
                                                .arg(QString::fromLatin1(hash)))));

  QProcessEnvironment environment = user.environment();
  environment.insert(QStringLiteral("TMPDIR"), shared.path());
  const QString userProgram = user.reachable(*program);
  RunningProgram first(userProgram, ProgramUser::become(), environment);
  ASSERT_TRUE(waitFor(
      [&] { return QFileInfo::exists(QDir(user.dataFolder()).filePath(QStringLiteral(".korvane.socket"))); },
      20s))
      << "the running copy listens nowhere only the user can make a name";
  expectALaterLaunchToHandOver(userProgram, environment, first);
}

// How many connections wait on a socket that the process `pid` listens on, without being taken by it
// yet: the system lists each under the name the listener was bound with (a temporary name that Qt
// renames, under the held folder's descriptor), and with no inode of its own until it is taken.
int waitingConnections(pid_t pid) {
  std::set<std::string> ownSockets;
  const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& entry : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    char target[64] = {};
    const QByteArray link = QFile::encodeName(descriptors.filePath(entry));
    if (::readlink(link.constData(), target, sizeof target - 1) > 0) ownSockets.insert(target);
  }
  struct Line {
    std::string flags, inode, path;
  };
  std::vector<Line> lines;
  std::ifstream sockets("/proc/net/unix");
  for (std::string text; std::getline(sockets, text);) {
    std::istringstream fields(text);
    std::string slot, references, protocol, type, state;
    Line line;
    fields >> slot >> references >> protocol >> line.flags >> type >> state >> line.inode >> line.path;
    lines.push_back(line);
  }
  constexpr char listening[] = "00010000";
  std::set<std::string> listenedOn;
  for (const Line& line : lines) {
    if (line.flags == listening && ownSockets.count("socket:[" + line.inode + "]") != 0)
      listenedOn.insert(line.path);
  }
  int waiting = 0;
  for (const Line& line : lines) {
    if (line.inode == "0" && listenedOn.count(line.path) != 0) ++waiting;
  }
  return waiting;
}

// Whether every thread of `pid` has stopped (a stop signal reaches each thread in its own time: until
// then a thread of the copy may still take a connection and answer it).
bool allThreadsStopped(pid_t pid) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  if (threads.isEmpty()) return false;
  for (const QString& thread : threads) {
    std::ifstream stat(QFile::encodeName(tasks.filePath(thread + QStringLiteral("/stat"))).toStdString());
    std::string line;
    std::getline(stat, line);
    // The state follows the name in parentheses, which may itself hold spaces or parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    if (state != 'T' && state != 't') return false;
  }
  return true;
}

// The running copy ends while a later launch waits for its answer: killed while it hung, or quitting
// on SIGTERM just as the later launch asks for its window. The later launch takes the folder over and
// runs, or sees the window raised; it never says that Korvane is running when no copy does. The
// quitting copy itself ends as always, with its project written.
TEST_F(LaunchTest, ALaterLaunchTakesOverFromACopyThatEndsWhileItWaits) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  turnOffTheUpdateCheck();
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString projectPath = QDir(dataFolder).filePath(QStringLiteral("project.json"));
  enum class End { killedWhileHung, quitting };
  const struct {
    const char* name;
    End end;
    int rounds;
  } cases[] = {
      {"killed with SIGKILL while it hung and the later launch asked", End::killedWhileHung, 1},
      {"quitting on SIGTERM as the later launch asks", End::quitting, 5},
  };
  for (const auto& c : cases) {
    for (int round = 1; round <= c.rounds; ++round) {
      SCOPED_TRACE(c.name + QStringLiteral(", round %1").arg(round).toStdString());
      QFile::remove(projectPath);
      RunningProgram first(*program);
      ASSERT_TRUE(first.waitUntilAnswering(dataFolder));
      const pid_t pid = pid_t(first.process().processId());
      std::thread ending;
      std::atomic<bool> askedWhileHung = false;
      if (c.end == End::killedWhileHung) {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return allThreadsStopped(pid); }, 20000));
        ending = std::thread([&] {
          // Once the later launch's question waits on the hung copy's socket.
          const auto giveUp = std::chrono::steady_clock::now() + 20s;
          while (waitingConnections(pid) < 1 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(10ms);
          askedWhileHung = waitingConnections(pid) >= 1;
          ::kill(pid, SIGKILL);
        });
      } else {
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
      }

      // The later launch, as main() makes it; a box it shows is read and answered as the user would.
      std::optional<RunningCopy> later(std::in_place, dataFolder);
      QString told;
      const auto ended = endAnsweringAnyBox(*later, told);
      if (ending.joinable()) ending.join();

      EXPECT_EQ(told, QString()) << "no copy runs any more";
      if (c.end == End::killedWhileHung) {
        EXPECT_TRUE(askedWhileHung) << "the later launch never asked the hung copy";
        EXPECT_EQ(ended, std::nullopt) << "the later launch does not run";
        EXPECT_EQ(DataFolderLock(dataFolder).take(), DataFolderLock::Claim::heldElsewhere);
      } else {
        EXPECT_TRUE(ended == std::nullopt || ended == std::optional<int>(EXIT_SUCCESS));
        ASSERT_TRUE(endsWithin(first.process(), 20s)) << "the quitting copy did not end";
        EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first.process().exitCode(), 0);
        EXPECT_TRUE(QFileInfo(projectPath).size() > 0) << "the quitting copy's project was not written";
      }
      later.reset();
    }
  }
}

// The data folder moved away while a copy runs (a restore, a sync tool), and a later launch runs on the
// folder made in its place: the first copy's socket stays with the folder it holds, from its start to
// its end, and never takes or removes the later copy's, which later launches go on finding.
TEST_F(LaunchTest, ACopyWhoseFolderWasMovedAwayLeavesTheSocketOfTheCopyInItsPlace) {
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString moved = dataFolder + QStringLiteral(".old");
  QDir(moved).removeRecursively();
  const auto cleanUp = qScopeGuard([&] { QDir(moved).removeRecursively(); });
  const auto socketIn = [](const QString& folder) {
    return QDir(folder).filePath(QFileInfo(RunningCopy::serverNames(folder).constFirst()).fileName());
  };
  const auto listensIn = [&](const QString& folder) {
    QLocalSocket socket;
    socket.connectToServer(socketIn(folder));
    return socket.waitForConnected(1000);
  };

  std::optional<RunningCopy> first(std::in_place, dataFolder);
  ASSERT_EQ(first->claim(), RunningCopy::Outcome::run);
  runEventsFor(100ms);
  ASSERT_TRUE(QDir().rename(dataFolder, moved));
  RunningCopy later(dataFolder);
  ASSERT_EQ(later.claim(500ms), RunningCopy::Outcome::run);
  runEventsFor(100ms);
  ASSERT_TRUE(listensIn(dataFolder));

  first->beginEnding();
  EXPECT_TRUE(listensIn(dataFolder)) << "the ending copy took the later copy's socket";
  EXPECT_TRUE(listensIn(moved)) << "the ending copy answers no more where it is held";
  first.reset();
  EXPECT_TRUE(listensIn(dataFolder)) << "the ended copy removed the later copy's socket";
  EXPECT_FALSE(QFileInfo::exists(socketIn(moved)));
}

// A first launch that could not make its data folder (a full disk) runs without it. When its first
// save after space returned makes the folder, it takes it: a later launch brings its window to the
// front and ends, and the first copy's work stays on disk.
TEST_F(LaunchTest, AFirstCopyWithoutItsFolderTakesItWhenASaveMakesIt) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  turnOffTheUpdateCheck();
  // The folder above the data folder leads nowhere yet, so the data folder cannot be made.
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  const QString space = dataHome + QStringLiteral("-space");
  QDir(dataHome).removeRecursively();
  ASSERT_TRUE(QFile::link(space, dataHome));
  const auto restore = qScopeGuard([&] {
    QFile::remove(dataHome);
    QDir().rename(space, dataHome);
  });
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString projectPath = QDir(dataFolder).filePath(QStringLiteral("project.json"));

  RunningCopy copy(dataFolder);
  ASSERT_EQ(copy.claim(), RunningCopy::Outcome::run);
  ASSERT_FALSE(QFileInfo::exists(dataFolder));
  const QSignalSpy asked(&copy, &RunningCopy::showWindowRequested);
  auto application = launch(copy.lock());
  QObject::connect(&copy, &RunningCopy::showWindowRequested, application.get(),
                   &KorvaneApplication::showMainWindow);
  auto* main = openWindow<MainWindow>();
  ASSERT_NE(main, nullptr);

  // Space returns; the next edit is saved, which makes the folder.
  ASSERT_TRUE(QDir().mkpath(space));
  const std::size_t atLaunch = SimulatorProject::example().objects.size();
  QApplication::setActiveWindow(main);
  QTest::keyClick(main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitFor([&] { return objectsOnDisk(projectPath) == atLaunch + 1; }, 10s));

  QProcess later;
  later.setProcessChannelMode(QProcess::ForwardedChannels);
  later.start(*program, {});
  ASSERT_TRUE(later.waitForStarted());
  const bool ended = waitFor([&] { return later.state() == QProcess::NotRunning; }, 20s);
  EXPECT_TRUE(ended) << "the later launch runs beside the first";
  EXPECT_EQ(later.exitCode(), 0);
  EXPECT_EQ(asked.count(), 1);

  QApplication::setActiveWindow(main);
  QTest::keyClick(main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitFor([&] { return objectsOnDisk(projectPath) == atLaunch + 2; }, 10s));
  if (!ended) {
    later.terminate();
    later.waitForFinished(20000);
  }
  application.reset();
  EXPECT_EQ(objectsOnDisk(projectPath), atLaunch + 2) << "the later launch wrote its older state over it";
}

// The permission bits of `path` (a link is not followed).
mode_t permissions(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A process of another local user (neither root nor the program's user) that opened the data folder
// where it could and holds it with flock, as any local user may try with the folder of someone else.
class StrangersHold {
 public:
  static constexpr uid_t stranger = ProgramUser::nobody - 1;

  explicit StrangersHold(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    process_.setChildProcessModifier([path] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(stranger) != 0 || ::setuid(stranger) != 0) ::_exit(126);
      // Left open across the exec, so the sleeping process holds it.
      const int descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
      if (descriptor >= 0) [[maybe_unused]]
        const int locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    });
    process_.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    process_.waitForStarted();
  }
  ~StrangersHold() {
    process_.kill();
    process_.waitForFinished(20000);
  }
  StrangersHold(const StrangersHold&) = delete;
  StrangersHold& operator=(const StrangersHold&) = delete;

 private:
  QProcess process_;
};

// The data folder is the user's alone: the program makes it, and the folders above it that it makes,
// 0700, and narrows one of the user's own that an earlier version made wider. Another local user can
// then neither open nor hold it, and so cannot keep the user's launches from starting.
TEST_F(LaunchTest, AnotherUserCannotHoldTheDataFolderAndKeepTheProgramFromStarting) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  if (!ProgramUser::isAnotherUser()) GTEST_SKIP() << "two other users are needed: the test runs as root";
  enum class Folder { madeByTheProgram, madeWiderBefore };
  const struct {
    const char* name;
    Folder folder;
  } cases[] = {
      {"the program makes the data folder and the folder above it", Folder::madeByTheProgram},
      {"an earlier version made the data folder 0755", Folder::madeWiderBefore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramUser user;
    ASSERT_TRUE(user.isValid());
    const QString dataHome = QFileInfo(user.dataFolder()).path();
    if (c.folder == Folder::madeByTheProgram)
      ASSERT_TRUE(QDir(dataHome).removeRecursively());
    else
      ASSERT_EQ(::chmod(QFile::encodeName(user.dataFolder()).constData(), 0755), 0);
    const QString userProgram = user.reachable(*program);
    {
      RunningProgram first(userProgram, ProgramUser::become(), user.environment());
      ASSERT_TRUE(first.waitUntilAnswering(user.dataFolder()));
    }
    EXPECT_EQ(permissions(user.dataFolder()), 0700u);
    if (c.folder == Folder::madeByTheProgram) {
      EXPECT_EQ(permissions(dataHome), 0700u);
    }

    const StrangersHold hold(user.dataFolder());
    RunningProgram next(userProgram, ProgramUser::become(), user.environment());
    EXPECT_TRUE(next.waitUntilAnswering(user.dataFolder())) << "another user holds the data folder";
  }
}

// A data folder that cannot be opened (a file in its place, a folder the user may not open) holds no
// project that any copy could write over: the launch runs, with the example project, and ends as
// always; what stands there stays as it was.
TEST_F(LaunchTest, ALaunchOnADataFolderThatCannotBeOpenedRuns) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  const struct {
    const char* name;
    std::function<void(const ProgramUser&)> make;
  } cases[] = {
      {"a file in its place",
       [](const ProgramUser& user) {
         ASSERT_TRUE(QDir(user.dataFolder()).removeRecursively());
         writeFileBytes(user.dataFolder(), "in the way");
         user.ownAsUser(user.dataFolder());
       }},
      {"a folder of the user's that the user may not open",
       [](const ProgramUser& user) {
         ASSERT_EQ(::chmod(QFile::encodeName(user.dataFolder()).constData(), 0), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramUser user;
    ASSERT_TRUE(user.isValid());
    c.make(user);
    const mode_t before = permissions(user.dataFolder());

    RunningProgram running(user.reachable(*program), ProgramUser::become(), user.environment());
    const pid_t pid = pid_t(running.process().processId());
    ASSERT_TRUE(waitFor([&] { return testing::catchesSignal(pid, SIGTERM); }, 20s))
        << "the launch did not run (it shows a box, or ended)";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(endsWithin(running.process(), 20s));
    EXPECT_EQ(running.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.process().exitCode(), 0);
    EXPECT_EQ(permissions(user.dataFolder()), before);
    if (QFileInfo(user.dataFolder()).isFile()) {
      EXPECT_EQ(fileBytes(user.dataFolder()), "in the way");
    }
  }
}

// A project of `count` objects, as large as a user's may grow.
QByteArray projectOf(std::size_t count) {
  SimulatorProject project = SimulatorProject::example();
  const auto model = project.objects.front();
  project.objects.clear();
  project.objects.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto object = model;
    object.id = simulator::UUID::random();
    object.instance = std::uint32_t(i + 1);
    object.name = "AI-" + std::to_string(i + 1);
    project.objects.push_back(std::move(object));
  }
  return QByteArray::fromStdString(project.jsonText());
}

// A copy that ends (it writes a large project, then quits) is no copy that runs: a later launch while it
// ends is told to wait, waits for the folder beyond its patience for an answer, and runs; it never
// takes the ending copy for one that hangs (which would say that Korvane is already running).
TEST_F(LaunchTest, ALaterLaunchWaitsForACopyThatIsEndingAndRuns) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  turnOffTheUpdateCheck();
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString projectPath = QDir(dataFolder).filePath(QStringLiteral("project.json"));
  ASSERT_TRUE(QDir().mkpath(dataFolder));
  // The end of a copy with this many objects takes seconds: many times the later launch's patience.
  constexpr std::size_t objects = 250'000;
  constexpr auto patience = 500ms;
  writeFileBytes(projectPath, projectOf(objects));

  RunningProgram first(*program);
  ASSERT_TRUE(waitFor([&] { return asksToShowItsWindow(dataFolder); }, 120s));
  ASSERT_EQ(::kill(pid_t(first.process().processId()), SIGTERM), 0);
  // Once it has begun to end, it shows its window no more.
  ASSERT_TRUE(waitFor([&] { return !asksToShowItsWindow(dataFolder, 100ms); }, 20s));

  RunningCopy later(dataFolder);
  EXPECT_EQ(later.claim(patience), RunningCopy::Outcome::run)
      << "the ending copy was taken for one that hangs";
  ASSERT_TRUE(endsWithin(first.process(), 20s));
  EXPECT_EQ(first.process().exitCode(), 0);
  EXPECT_EQ(objectsOnDisk(projectPath), objects);
}

// A copy that starts (it reads a large project and makes its window, which takes seconds) holds the
// folder before its window can answer: a later launch meanwhile is told to wait, and once the window
// is there it is brought to the front; the later launch never takes the starting copy for one that
// hangs (which would say that Korvane is already running, while its window opens anyway).
TEST_F(LaunchTest, ALaterLaunchWaitsForACopyThatIsStartingAndShowsItsWindow) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  turnOffTheUpdateCheck();
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  ASSERT_TRUE(QDir().mkpath(dataFolder));
  // Reading this many objects takes seconds: many times the later launch's patience.
  writeFileBytes(QDir(dataFolder).filePath(QStringLiteral("project.json")), projectOf(250'000));
  const QString socket = RunningCopy::serverNames(dataFolder).constFirst();
  QFile::remove(socket);

  RunningProgram first(*program);
  // It holds the folder from here on, and reads its project.
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(socket); }, 20s));
  RunningCopy later(dataFolder);
  EXPECT_EQ(later.claim(500ms), RunningCopy::Outcome::shownElsewhere)
      << "the starting copy was taken for one that hangs";
}

// A copy started before its data folder could be made (a drive mounted late, a full disk) and quit
// without an edit never replaces the project it finds there at its end, which it never read: that
// project stays, and the copy's own goes beside it.
TEST_F(LaunchTest, ACopyThatStartedWithoutItsFolderKeepsTheProjectItFindsThereAtItsEnd) {
  const auto program = builtProgram();
  if (!program) GTEST_SKIP() << "KORVANE_BUILD_DIR names the build folder when CTest runs this";
  turnOffTheUpdateCheck();
  // The data home is a link to a drive that is not mounted yet.
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  const QString drive = dataHome + QStringLiteral("-drive");
  QDir(dataHome).removeRecursively();
  QDir(drive).removeRecursively();
  ASSERT_TRUE(QFile::link(drive, dataHome));
  const auto restore = qScopeGuard([&] {
    QFile::remove(dataHome);
    QDir(drive).removeRecursively();
  });
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString projectPath = QDir(dataFolder).filePath(QStringLiteral("project.json"));

  RunningProgram copy(*program);
  const pid_t pid = pid_t(copy.process().processId());
  ASSERT_TRUE(waitFor([&] { return testing::catchesSignal(pid, SIGTERM); }, 20s));
  ASSERT_FALSE(QFileInfo::exists(dataFolder));

  // The drive is mounted, with the user's project on it.
  ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/Korvane")));
  SimulatorProject onTheDrive = SimulatorProject::example();
  onTheDrive.objects.resize(3);
  const QByteArray project = QByteArray::fromStdString(onTheDrive.jsonText());
  writeFileBytes(projectPath, project);

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(endsWithin(copy.process(), 20s));
  EXPECT_EQ(copy.process().exitCode(), 0);
  EXPECT_TRUE(fileBytes(projectPath) == project) << "the project on the drive was replaced";
  const QStringList beside =
      QDir(dataFolder).entryList({QStringLiteral("project.conflicted-copy-*.json")}, QDir::Files);
  ASSERT_EQ(beside.size(), 1);
  EXPECT_EQ(objectsOnDisk(QDir(dataFolder).filePath(beside[0])), SimulatorProject::example().objects.size());
}

// A project this copy never read takes the place of its own while the window is open (a sync tool, a
// restore): the next save keeps it, saves the window's project beside it, and the window says where.
TEST_F(LaunchTest, TheWindowSaysWhereItsProjectWentWhenItKeptAnotherOne) {
  turnOffTheUpdateCheck();
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString projectPath = QDir(dataFolder).filePath(QStringLiteral("project.json"));
  QDir(dataFolder).removeRecursively();
  RunningCopy copy(dataFolder);
  ASSERT_EQ(copy.claim(), RunningCopy::Outcome::run);
  auto application = launch(copy.lock());
  auto* main = openWindow<MainWindow>();
  ASSERT_NE(main, nullptr);

  SimulatorProject other = SimulatorProject::example();
  other.objects.resize(2);
  const QByteArray kept = QByteArray::fromStdString(other.jsonText());
  writeFileBytes(projectPath, kept);
  QApplication::setActiveWindow(main);
  QTest::keyClick(main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);

  const auto alert = [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box && box->isVisible()) return box;
    }
    return static_cast<QMessageBox*>(nullptr);
  };
  ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }, 10s)) << "no alert";
  const QStringList beside =
      QDir(dataFolder).entryList({QStringLiteral("project.conflicted-copy-*.json")}, QDir::Files);
  ASSERT_EQ(beside.size(), 1);
  const QString ours = QDir(dataFolder).filePath(beside[0]);
  EXPECT_EQ(alert()->text().toStdString(),
            l10n::Project::keptBeside(QDir::toNativeSeparators(ours).toStdString()));
  EXPECT_EQ(objectsOnDisk(ours), SimulatorProject::example().objects.size() + 1);
  EXPECT_TRUE(fileBytes(projectPath) == kept);
  alert()->reject();
  QFile::remove(ours);
}

}  // namespace
}  // namespace korvane
