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
#include <utility>

#include "Korvane/Model/AtomicFile.hpp"

namespace korvane {

namespace {

// What a later launch says, and what the running copy answers once its window is in front, or while
// it starts (it reads its project and makes its window: the later launch waits for the window), or
// while it ends (it writes its project and quits: the later launch waits for the folder, then runs).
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
// How long the busy copy waits for a later launch's question before it answers anyway.
constexpr int questionMilliseconds = 1000;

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
  delete server_;
  busy_.reset();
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
  // for a large project), later launches are told to wait from a thread.
  if (phase_ == Phase::starting) QTimer::singleShot(0, this, &RunningCopy::answerFromEventLoop);
  for (const QString& name : std::as_const(names)) {
    // A socket left here belongs to a copy that no longer runs (the folder was free).
    QLocalServer::removeServer(name);
    if (phase_ == Phase::starting) {
      auto busy = std::make_unique<BusyAnswers>(QFile::encodeName(name), startingReply);
      if (!busy->isListening()) continue;
      busy_ = std::move(busy);
      return;
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (server->listen(name)) {
      server_ = server;
      connect(server_, &QLocalServer::newConnection, this, &RunningCopy::answer);
      return;
    }
    delete server;
  }
  // Listening nowhere, this copy still holds the folder: later launches find no answer and say so.
}

void RunningCopy::answerFromEventLoop() {
  if (phase_ != Phase::starting) return;
  phase_ = Phase::running;
  busy_.reset();
  listen();
}

void RunningCopy::answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxLine) socket->abort();
        return;
      }
      if (socket->readLine(maxLine + 1) == showRequest) {
        emit showWindowRequested();
        socket->write(shownReply);
        socket->flush();
      }
      socket->disconnectFromServer();
    });
  }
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
  QByteArray name;
  if (server_ != nullptr) name = QFile::encodeName(server_->fullServerName());
  if (busy_) name = busy_->name();
  // The event loop answers no more from here on (it writes the project, then the program ends):
  // a socket of its own, answered on a thread of its own, takes the server's place under its name.
  delete server_;
  server_ = nullptr;
  busy_.reset();
  if (!name.isEmpty()) busy_ = std::make_unique<BusyAnswers>(name, endingReply);
}

RunningCopy::BusyAnswers::BusyAnswers(const QByteArray& name, const char* reply)
    : name_(name), reply_(reply) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::size_t(name.size()) >= sizeof address.sun_path) return;
  std::copy(name.begin(), name.end(), address.sun_path);
  listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (listening_ < 0 || wake_ < 0) return;
  if (::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
  bound_ = true;
  if (::chmod(name.constData(), 0600) != 0 || ::listen(listening_, SOMAXCONN) != 0) return;
  thread_ = std::thread([this] { answerUntilWoken(); });
}

RunningCopy::BusyAnswers::~BusyAnswers() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (bound_) ::unlink(name_.constData());
  if (listening_ >= 0) ::close(listening_);
  if (wake_ >= 0) ::close(wake_);
}

// Plain system calls only: the main thread may be busy for seconds, and every later launch that asks
// meanwhile is told to wait.
void RunningCopy::BusyAnswers::answerUntilWoken() {
  for (;;) {
    pollfd watched[2] = {{listening_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The question is read first: a socket closed with a question unread would reset the answer.
    pollfd question{client, POLLIN, 0};
    if (::poll(&question, 1, questionMilliseconds) > 0) {
      char bytes[maxLine];
      [[maybe_unused]] const auto read = ::recv(client, bytes, sizeof bytes, MSG_DONTWAIT);
    }
    [[maybe_unused]] const auto sent = ::send(client, reply_, std::strlen(reply_), MSG_NOSIGNAL);
    ::close(client);
  }
}

}  // namespace korvane
