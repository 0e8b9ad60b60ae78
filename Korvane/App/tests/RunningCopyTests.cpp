#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Korvane/App/RunningCopy.hpp"

namespace korvane {
namespace {

using namespace std::chrono_literals;

// The guard is for one project: every spelling of the data folder's path names the same sockets,
// and another folder names others; the folder itself, however it is named, is held once.
TEST(RunningCopy, EverySpellingOfOneDataFolderGivesOneName) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QDir root(home.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral("real/share")));
  ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("real")), root.filePath(QStringLiteral("link"))));
  const QString folder = root.filePath(QStringLiteral("real/share/Korvane"));
  const QStringList names = RunningCopy::serverNames(folder);
  EXPECT_EQ(QFileInfo(names.constFirst()).path(), folder) << "the socket lives in the data folder itself";

  // The folder itself is made by the first launch; before and after it the names are the same.
  const char* spellings[] = {"link/share/Korvane", "real/../real/share/Korvane", "real/share/Korvane/"};
  for (const char* spelling : spellings) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(RunningCopy::serverNames(root.filePath(QString::fromLatin1(spelling))), names);
  }
  ASSERT_TRUE(root.mkpath(QStringLiteral("real/share/Korvane")));
  EXPECT_EQ(RunningCopy::serverNames(root.filePath(QStringLiteral("link/share/Korvane"))), names);
  const QString other = root.filePath(QStringLiteral("real/share/Other"));
  for (const QString& name : RunningCopy::serverNames(other)) EXPECT_FALSE(names.contains(name));

  DataFolderLock held(folder);
  ASSERT_EQ(held.take(), DataFolderLock::Claim::taken);
  for (const char* spelling : spellings) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(DataFolderLock(root.filePath(QString::fromLatin1(spelling))).take(),
              DataFolderLock::Claim::heldElsewhere);
  }
}

// A data folder of the user's own that others may enter (made by an earlier version) is made the
// user's alone when it is claimed, whether its name is the folder itself or a link, or a chain of
// links, to it; a folder of another user's that the name leads to is theirs, and stays as it is.
TEST(DataFolderLock, NarrowsTheUsersOwnFolderWhereverItsNameLeadsButNoOneElses) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QDir root(home.path());
  const auto permissions = [](const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
  };
  enum class Owner { user, anotherUser };
  const struct {
    const char* name;
    // How many links lead from the data folder's name to the folder.
    int links;
    Owner owner;
    mode_t before;
    mode_t after;
  } cases[] = {
      {"the user's own folder", 0, Owner::user, 0755, 0700},
      {"a link to the user's own folder elsewhere", 1, Owner::user, 0755, 0700},
      {"a chain of links to the user's own folder", 3, Owner::user, 0755, 0700},
      {"a link to the user's own folder, already the user's alone", 1, Owner::user, 0700, 0700},
      {"a link to another user's folder", 1, Owner::anotherUser, 0755, 0755},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // Only root can give a folder to another user; any other user could not change its mode anyway.
    if (c.owner == Owner::anotherUser && ::geteuid() != 0) continue;
    const QDir place(root.filePath(QString::number(i)));
    ASSERT_TRUE(root.mkpath(place.path()));
    const QString real = place.filePath(QStringLiteral("real"));
    ASSERT_TRUE(place.mkpath(real));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.before), 0);
    constexpr uid_t stranger = 65534;
    if (c.owner == Owner::anotherUser) {
      ASSERT_EQ(::chown(QFile::encodeName(real).constData(), stranger, stranger), 0);
    }
    QString folder = real;
    for (int link = 1; link <= c.links; ++link) {
      const QString next =
          place.filePath(link == c.links ? QStringLiteral("Korvane") : QString::number(link));
      ASSERT_TRUE(QFile::link(folder, next));
      folder = next;
    }
    DataFolderLock lock(folder);
    ASSERT_EQ(lock.take(), DataFolderLock::Claim::taken);
    EXPECT_EQ(permissions(real), c.after);
  }
}

// Sets the runtime folder the process sees (none: unset) while it lives.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(const std::optional<QString>& folder) : previous_(qgetenv("XDG_RUNTIME_DIR")) {
    if (folder)
      qputenv("XDG_RUNTIME_DIR", folder->toUtf8());
    else
      qunsetenv("XDG_RUNTIME_DIR");
  }
  ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", previous_); }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  QByteArray previous_;
};

// A running copy on a thread of its own, so that a later launch on this thread can reach it.
class FirstCopy {
 public:
  explicit FirstCopy(const QString& dataFolder) {
    thread_.start();
    copy_ = new RunningCopy(dataFolder);
    copy_->moveToThread(&thread_);
    QMetaObject::invokeMethod(
        copy_, [this] { claimed_ = copy_->claim() == RunningCopy::Outcome::run; },
        Qt::BlockingQueuedConnection);
  }
  ~FirstCopy() {
    QMetaObject::invokeMethod(
        copy_, [this] { delete copy_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  FirstCopy(const FirstCopy&) = delete;
  FirstCopy& operator=(const FirstCopy&) = delete;

  bool claimed() const { return claimed_; }
  // The program begins to end.
  void beginEnding() {
    QMetaObject::invokeMethod(copy_, &RunningCopy::beginEnding, Qt::BlockingQueuedConnection);
  }
  // Its thread, the window's, is at work until `free` is ready (as in a long autosave).
  void keepBusyUntil(std::future<void> free) {
    QMetaObject::invokeMethod(
        copy_, [free = std::make_shared<std::future<void>>(std::move(free))] { free->wait(); },
        Qt::QueuedConnection);
  }

 private:
  QThread thread_;
  RunningCopy* copy_ = nullptr;
  bool claimed_ = false;
};

// Two launches on one data folder, whatever runtime folder each sees and however long the folder's
// path: the later one never claims the folder, and it reaches the running copy in the folder.
TEST(RunningCopy, ALaterLaunchOnTheFolderNeverClaimsItWhateverItsRuntimeFolder) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QDir root(home.path());
  for (const char* runtime : {"first", "other"}) {
    ASSERT_TRUE(root.mkpath(QString::fromLatin1(runtime)));
    ASSERT_TRUE(
        QFile::setPermissions(root.filePath(QString::fromLatin1(runtime)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }
  // Longer than a socket's address can hold, as under a long home folder.
  const QString longFolder = root.filePath(QString(120, QLatin1Char('h')) + QStringLiteral("/share/Korvane"));
  // The longest whose socket beside the lock the local sockets still take (106 bytes).
  const QString socketBeside =
      RunningCopy::serverNames(root.filePath(QStringLiteral("Korvane"))).constFirst();
  const QString fittingFolder =
      root.filePath(QString(106 - int(QFile::encodeName(socketBeside).size()) - 1, QLatin1Char('f')) +
                    QStringLiteral("/Korvane"));
  ASSERT_EQ(QFile::encodeName(RunningCopy::serverNames(fittingFolder).constFirst()).size(), 106);
  struct Case {
    const char* name;
    QString folder;
    std::optional<QString> laterRuntime;
  };
  const Case cases[] = {
      {"the same runtime folder", root.filePath(QStringLiteral("a/Korvane")),
       root.filePath(QStringLiteral("first"))},
      {"another runtime folder", root.filePath(QStringLiteral("b/Korvane")),
       root.filePath(QStringLiteral("other"))},
      {"no runtime folder", root.filePath(QStringLiteral("c/Korvane")), std::nullopt},
      {"a long path, the same runtime folder", longFolder, root.filePath(QStringLiteral("first"))},
      {"a long path, another runtime folder", longFolder, root.filePath(QStringLiteral("other"))},
      {"a long path, no runtime folder", longFolder, std::nullopt},
      {"a path that just fits, another runtime folder", fittingFolder,
       root.filePath(QStringLiteral("other"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FirstCopy> first;
    {
      const RuntimeFolder runtime(root.filePath(QStringLiteral("first")));
      first.emplace(c.folder);
    }
    ASSERT_TRUE(first->claimed());

    const RuntimeFolder runtime(c.laterRuntime);
    RunningCopy later(c.folder);
    EXPECT_EQ(later.claim(), RunningCopy::Outcome::shownElsewhere)
        << "a second copy would run on the same project";

    // Once the first copy ends, the next launch runs.
    first.reset();
    RunningCopy next(c.folder);
    EXPECT_EQ(next.claim(), RunningCopy::Outcome::run);
  }
}

// A client of the user's that connects to the running copy and never asks (or not yet).
class SilentClient {
 public:
  explicit SilentClient(const QString& serverName)
      : socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(serverName);
    std::copy(path.begin(), path.end(), address.sun_path);
    connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~SilentClient() { ::close(socket_); }
  SilentClient(const SilentClient&) = delete;
  SilentClient& operator=(const SilentClient&) = delete;

  bool connected() const { return connected_; }

 private:
  int socket_;
  bool connected_ = false;
};

// A running copy that is ending (it writes its project, then quits), or whose window's thread is busy
// (an autosave of a large project), answers at once, on a thread of its own, whatever silent clients
// of the user's are connected meanwhile: a later launch waits for it beyond its patience for an
// answer, and then takes the folder once the copy is gone, or has its window brought to the front once
// the window's thread is free. It never takes the copy for one that hangs (and says so in a box).
TEST(RunningCopy, ALaterLaunchWaitsForACopyThatIsEndingOrBusy) {
  enum class Busy { ending, windowThread };
  const struct {
    const char* name;
    Busy busy;
    int silentClients;
    RunningCopy::Outcome outcome;
  } cases[] = {
      {"ending", Busy::ending, 0, RunningCopy::Outcome::run},
      {"ending, ten silent clients connected", Busy::ending, 10, RunningCopy::Outcome::run},
      {"its window's thread busy", Busy::windowThread, 0, RunningCopy::Outcome::shownElsewhere},
      {"its window's thread busy, ten silent clients connected", Busy::windowThread, 10,
       RunningCopy::Outcome::shownElsewhere},
  };
  constexpr auto patience = 500ms;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Korvane"));
    std::optional<FirstCopy> first(std::in_place, folder);
    ASSERT_TRUE(first->claimed());
    // It runs: a later launch has its window shown.
    ASSERT_EQ(RunningCopy(folder).claim(), RunningCopy::Outcome::shownElsewhere);

    std::promise<void> free;
    if (c.busy == Busy::ending) {
      first->beginEnding();
    } else {
      first->keepBusyUntil(free.get_future());
    }
    std::vector<std::unique_ptr<SilentClient>> silent;
    for (int i = 0; i < c.silentClients; ++i) {
      silent.push_back(std::make_unique<SilentClient>(RunningCopy::serverNames(folder).constFirst()));
      ASSERT_TRUE(silent.back()->connected());
    }

    // The copy ends, or its window's thread is free again, once the later launch has waited beyond
    // its patience (or has given up).
    std::atomic<bool> done = false;
    const auto asked = std::chrono::steady_clock::now();
    std::thread release([&] {
      while (!done && std::chrono::steady_clock::now() < asked + 3 * patience)
        std::this_thread::sleep_for(10ms);
      if (c.busy == Busy::ending)
        first.reset();
      else
        free.set_value();
    });
    RunningCopy later(folder);
    EXPECT_EQ(later.claim(patience), c.outcome) << "the copy was taken for one that hangs";
    done = true;
    release.join();
  }
}

}  // namespace
}  // namespace korvane
