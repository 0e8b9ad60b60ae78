#include "Korvane/App/RunningCopy.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "Korvane/Model/AtomicFile.hpp"

namespace korvane {

namespace {

// What a later launch says, and what the running copy answers once its window is in front, or while
// it starts (it reads its project and makes its window: the later launch waits for the window; so
// too while its window's thread is busy), or while it ends (it writes its project and quits: the
// later launch waits for the folder, then runs).
constexpr char showRequest[] = "show window\n";
constexpr char shownReply[] = "shown\n";
constexpr char startingReply[] = "starting\n";
constexpr char endingReply[] = "ending\n";
// No line of the exchange is longer; anything longer is not from this program.
constexpr qint64 maxLine = 64;
// Between two tries at a folder held by a copy that does not answer (yet: it takes the folder a
// moment before it listens; or any more: it is ending).
constexpr unsigned long retryMilliseconds = 50;

// A copy that says it is starting or ending for longer than this is taken for one that hangs: its
// start (the read of the largest project) and its end (its save and the teardown) take seconds, and a
// quit signal bounds the end at 30 s.
constexpr std::chrono::seconds busyPatience{60};
// How long the copy waits for a later launch's question before it answers anyway (or, while running,
// hangs up).
constexpr std::chrono::milliseconds questionPatience{1000};
// How long a question waits for the event loop before the later launch is told to wait: long enough
// for a window's thread that is merely at work between two events, far below a later launch's
// patience for an answer.
constexpr std::chrono::milliseconds eventLoopPatience{250};
// Later launches (or other clients of the user's) answered at once; more wait to be taken.
constexpr std::size_t maxClients = 64;

// The socket in the data folder; hidden, as it is no file of the user's.
constexpr char socketName[] = ".korvane.socket";

// The folder as the system finds it, so that two spellings of one folder (a link on the way, a
// "..") give one name; the part not made yet (a first launch) is taken as written.
QString resolvedPath(const QString& folder) {
  QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  QString rest;
  while (!QFileInfo::exists(existing)) {
    const QFileInfo info(existing);
    if (info.path() == existing) break;
    rest = QLatin1Char('/') + info.fileName() + rest;
    existing = info.path();
  }
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// The user's own runtime folder (made with only the user let in; Qt refuses one that another user
// owns or can enter); none when there is no such folder. Never the temporary folder every user
// shares: another user could take the name there first.
QString runtimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// A socket's address holds its path with a closing zero, and the local sockets take one byte less
// than that: a longer path (under a long home folder) can be neither listened on nor reached.
bool fitsSocketAddress(const QString& path) {
  return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
}

// Only a copy of this user's is asked: a socket of another user's (left by a run as another user)
// is no copy of this user's program.
bool isThisUsersCopy(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

}  // namespace

RunningCopy::RunningCopy(std::optional<QString> dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)) {
  if (!dataFolder_) return;
  lock_ = std::make_shared<DataFolderLock>(*dataFolder_);
  // At launch, or later when the first save made the folder: from then on later launches find this
  // copy.
  connect(lock_.get(), &DataFolderLock::taken, this, &RunningCopy::listen);
}

RunningCopy::~RunningCopy() {
  // The socket goes first, while the folder is held and named: a launch that finds the folder free
  // finds no socket of this copy.
  answerer_.reset();
}

QStringList RunningCopy::serverNames(const QString& dataFolder, int folderDescriptor) {
  QStringList names;
  const QString folder = resolvedPath(dataFolder);
  // Named through the open folder where there is one: under a long home folder too, every launch on
  // the project meets there, in a folder only the user can write in; and a copy whose folder was moved
  // away makes and removes its socket in the folder it holds, not in the one made in its place.
  const QString beside = folderDescriptor >= 0
                             ? pathThroughFolder(folderDescriptor, folder, QString::fromLatin1(socketName))
                             : QDir(folder).filePath(QString::fromLatin1(socketName));
  if (fitsSocketAddress(beside)) names.append(beside);
  const QString runtime = runtimeFolder();
  if (runtime.isEmpty()) return names;
  const QByteArray hash =
      QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  names.append(QStringLiteral("%1/korvane-%2.socket").arg(runtime, QString::fromLatin1(hash)));
  return names;
}

RunningCopy::Outcome RunningCopy::claim(std::chrono::milliseconds patience) {
  if (!lock_) return Outcome::run;
  QDeadlineTimer deadline(patience);
  const QDeadlineTimer busyBound(busyPatience);
  // Without a folder (a full disk at a first launch) there is nothing to lock yet: the launch runs, and
  // its first save makes the folder and takes it.
  makeFolder(*dataFolder_);
  for (;;) {
    switch (lock_->take()) {
      case DataFolderLock::Claim::taken:
      case DataFolderLock::Claim::noFolder:
      // No copy can read or write a project in a folder that cannot be opened: the launch runs with
      // the example, and its saves say why they fail.
      case DataFolderLock::Claim::unopenable:
        return Outcome::run;
      case DataFolderLock::Claim::impossible:
        return Outcome::cannotLock;
      case DataFolderLock::Claim::heldElsewhere:
        break;
    }
    switch (askToShowWindow(deadline)) {
      case Answer::shown:
        return Outcome::shownElsewhere;
      case Answer::busy:
        // Starting, it shows its window once its project is read; ending, it lets go of the folder
        // once its project is written: wait for that.
        if (!busyBound.hasExpired()) deadline = QDeadlineTimer(patience);
        break;
      case Answer::none:
        break;
    }
    if (deadline.hasExpired()) return Outcome::noAnswer;
    QThread::msleep(retryMilliseconds);
  }
}

void RunningCopy::listen() {
  const int folder = lock_->folderDescriptor();
  // The socket in the folder is made, and at the end removed, through the held folder itself.
  const QStringList names = serverNames(*dataFolder_, folder);
  // Until the event loop runs (the project is read and the window made first, which takes seconds
  // for a large project), later launches are told to wait.
  if (phase_ == Phase::starting) QTimer::singleShot(0, this, &RunningCopy::answerFromEventLoop);
  for (const QString& name : std::as_const(names)) {
    // A socket left here belongs to a copy that no longer runs (the folder was free).
    QLocalServer::removeServer(name);
    auto answerer = std::make_unique<Answerer>(QFile::encodeName(name), [this](std::uint64_t ticket) {
      QMetaObject::invokeMethod(
          this, [this, ticket] { showFromEventLoop(ticket); }, Qt::QueuedConnection);
    });
    if (!answerer->isListening()) continue;
    answerer->setPhase(phase_);
    answerer_ = std::move(answerer);
    return;
  }
  // Listening nowhere, this copy still holds the folder: later launches find no answer and say so.
}

void RunningCopy::answerFromEventLoop() {
  if (phase_ != Phase::starting) return;
  phase_ = Phase::running;
  if (answerer_) answerer_->setPhase(phase_);
}

void RunningCopy::showFromEventLoop(std::uint64_t ticket) {
  // An ending copy brings no window to the front; its answerer tells the later launch so.
  if (phase_ != Phase::running || !answerer_) return;
  emit showWindowRequested();
  answerer_->shown(ticket);
}

// One try: the first name a copy of this user's listens on is asked. None at once when none listens,
// or when the copy went before it answered; the caller then tries the folder again.
RunningCopy::Answer RunningCopy::askToShowWindow(const QDeadlineTimer& deadline) {
  // The folder opened for its name only, for a socket path too long to write out.
  const int folder = ::open(QFile::encodeName(*dataFolder_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const auto closeFolder = qScopeGuard([folder] {
    if (folder >= 0) ::close(folder);
  });
  QLocalSocket socket;
  for (const QString& name : serverNames(*dataFolder_, folder)) {
    socket.connectToServer(name);
    if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0))) &&
        isThisUsersCopy(socket))
      break;
    socket.abort();
  }
  if (socket.state() != QLocalSocket::ConnectedState) return Answer::none;
  socket.write(showRequest);
  if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 0)))) return Answer::none;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0)))) return Answer::none;
  }
  const QByteArray reply = socket.readLine(maxLine + 1);
  if (reply == shownReply) return Answer::shown;
  if (reply == startingReply || reply == endingReply) return Answer::busy;
  return Answer::none;
}

void RunningCopy::beginEnding() {
  if (phase_ == Phase::ending) return;
  phase_ = Phase::ending;
  // The event loop answers no more from here on (it writes the project, then the program ends).
  if (answerer_) answerer_->setPhase(phase_);
}

struct RunningCopy::Answerer::Client {
  int socket = -1;
  std::chrono::steady_clock::time_point questionBy;
  QByteArray question;
  bool asked = false;
  // While running: the event loop's question this client waits for, and until when.
  std::uint64_t ticket = 0;
  std::chrono::steady_clock::time_point eventLoopBy;
};

RunningCopy::Answerer::Answerer(const QByteArray& name,
                                std::function<void(std::uint64_t ticket)> askEventLoop)
    : name_(name), askEventLoop_(std::move(askEventLoop)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::size_t(name.size()) >= sizeof address.sun_path) return;
  std::copy(name.begin(), name.end(), address.sun_path);
  listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  auto failed = qScopeGuard([this] { release(); });
  if (listening_ < 0 || wake_ < 0) return;
  if (::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
  bound_ = true;
  if (::chmod(name.constData(), 0600) != 0 || ::listen(listening_, SOMAXCONN) != 0) return;
  try {
    thread_ = std::thread([this] { answerUntilStopped(); });
  } catch (const std::system_error&) {
    // No thread to answer (the process is at its limit): nothing of the socket stays behind.
    return;
  }
  failed.dismiss();
}

RunningCopy::Answerer::~Answerer() {
  if (thread_.joinable()) {
    stopping_ = true;
    wake();
    thread_.join();
  }
  release();
}

void RunningCopy::Answerer::release() {
  if (bound_) ::unlink(name_.constData());
  bound_ = false;
  if (listening_ >= 0) ::close(listening_);
  if (wake_ >= 0) ::close(wake_);
  listening_ = wake_ = -1;
}

void RunningCopy::Answerer::setPhase(Phase phase) {
  phase_ = phase;
  wake();
}

void RunningCopy::Answerer::shown(std::uint64_t ticket) {
  shownTicket_ = std::max(shownTicket_.load(), ticket);
  wake();
}

void RunningCopy::Answerer::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

// Plain system calls only, and nothing that waits on one client: the main thread may be busy for
// seconds, and every later launch that asks meanwhile is answered.
void RunningCopy::Answerer::answerUntilStopped() {
  using Clock = std::chrono::steady_clock;
  std::vector<Client> clients;
  // The last question handed to the event loop: one at a time, however many later launches ask.
  std::uint64_t askedTicket = 0;
  const auto reply = [](Client& client, const char* text) {
    if (text != nullptr) {
      [[maybe_unused]] const auto sent =
          ::send(client.socket, text, std::strlen(text), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(client.socket);
    client.socket = -1;
  };
  const auto closeAll = [&] {
    for (Client& client : clients) reply(client, nullptr);
  };
  std::vector<pollfd> watched;
  for (;;) {
    // Whom to answer now, and when the next client's wait runs out.
    const auto now = Clock::now();
    auto next = Clock::time_point::max();
    const Phase phase = phase_;
    const std::uint64_t shown = shownTicket_;
    for (Client& client : clients) {
      if (!client.asked && now >= client.questionBy) client.asked = true;
      if (!client.asked) {
        next = std::min(next, client.questionBy);
        continue;
      }
      if (phase == Phase::starting) {
        reply(client, startingReply);
      } else if (phase == Phase::ending) {
        reply(client, endingReply);
      } else if (client.ticket == 0) {
        // Only a question of this program's is taken to the event loop.
        if (client.question.left(client.question.indexOf('\n') + 1) != showRequest) {
          reply(client, nullptr);
          continue;
        }
        if (askedTicket <= shown) {
          ++askedTicket;
          askEventLoop_(askedTicket);
        }
        client.ticket = askedTicket;
        client.eventLoopBy = now + eventLoopPatience;
        next = std::min(next, client.eventLoopBy);
      } else if (client.ticket <= shown) {
        reply(client, shownReply);
      } else if (now >= client.eventLoopBy) {
        // The window's thread is busy: the later launch waits for it as for a starting copy, and
        // its next question finds the one already handed to the event loop.
        reply(client, startingReply);
      } else {
        next = std::min(next, client.eventLoopBy);
      }
    }
    std::erase_if(clients, [](const Client& client) { return client.socket < 0; });

    watched.clear();
    watched.push_back({wake_, POLLIN, 0});
    watched.push_back({listening_, short(clients.size() < maxClients ? POLLIN : 0), 0});
    for (const Client& client : clients)
      watched.push_back({client.socket, short(client.asked ? 0 : POLLIN), 0});
    int timeout = -1;
    if (next != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
      timeout = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    if (::poll(watched.data(), nfds_t(watched.size()), timeout) < 0 && errno != EINTR) {
      closeAll();
      return;
    }
    if (stopping_) {
      closeAll();
      return;
    }
    if (watched[0].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
    }
    // The questions first (the clients' entries shift once new ones are taken).
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& client = clients[i];
      if (client.asked || watched[i + 2].revents == 0) continue;
      char bytes[maxLine + 1];
      const auto got = ::recv(client.socket, bytes, sizeof bytes, MSG_DONTWAIT);
      if (got > 0) client.question.append(bytes, got);
      // A whole line, a line too long to be one of this program's, or nothing more to come.
      if (got <= 0 && (got == 0 || (errno != EAGAIN && errno != EINTR))) client.asked = true;
      if (client.question.contains('\n') || client.question.size() > maxLine) client.asked = true;
    }
    while (clients.size() < maxClients) {
      const int socket = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (socket < 0) break;
      clients.push_back({socket, Clock::now() + questionPatience, {}, false, 0, {}});
    }
  }
}

}  // namespace korvane
