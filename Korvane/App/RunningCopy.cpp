#include "Korvane/App/RunningCopy.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>

#include "Korvane/Model/AtomicFile.hpp"

namespace korvane {

namespace {

// What a later launch says, and what the running copy answers once its window is in front.
constexpr char showRequest[] = "show window\n";
constexpr char shownReply[] = "shown\n";
// No line of the exchange is longer; anything longer is not from this program.
constexpr qint64 maxLine = 64;
// Between two tries to reach a copy that holds the folder but does not listen yet.
constexpr unsigned long retryMilliseconds = 50;

// The lock and the socket beside it, in the data folder; hidden, as they are no file of the user's.
constexpr char lockName[] = ".korvane.lock";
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

// The user's own runtime folder (made by the platform with only the user let in); the temporary
// folder when there is none.
QString runtimeFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return folder.isEmpty() ? QDir::tempPath() : folder;
}

// A socket's address holds its path with a closing zero, and the local sockets take one byte less
// than that: a longer path (under a long home folder) can be neither listened on nor reached.
bool fitsSocketAddress(const QString& path) {
  return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
}

// Only a copy of this user's is asked: in the temporary folder every user shares, another user
// could listen on the name first.
bool isThisUsersCopy(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

// Connects to the first of `names` that a copy of this user's listens on; false when none did
// before the deadline.
bool connectToRunningCopy(QLocalSocket& socket, const QStringList& names, const QDeadlineTimer& deadline) {
  // The copy takes its lock a moment before it listens: a launch right after it waits for that.
  for (;;) {
    for (const QString& name : names) {
      socket.connectToServer(name);
      if (socket.waitForConnected(int(deadline.remainingTime())) && isThisUsersCopy(socket)) return true;
      socket.abort();
    }
    if (deadline.hasExpired()) return false;
    QThread::msleep(retryMilliseconds);
  }
}

}  // namespace

RunningCopy::RunningCopy(std::optional<QString> dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)) {}

RunningCopy::~RunningCopy() {
  // The socket goes first, so a launch that finds the lock free finds no socket of this copy.
  delete server_;
  if (lock_ >= 0) ::close(lock_);
}

QString RunningCopy::lockPath(const QString& dataFolder) {
  return QDir(resolvedPath(dataFolder)).filePath(QString::fromLatin1(lockName));
}

QStringList RunningCopy::serverNames(const QString& dataFolder) {
  QStringList names;
  const QString folder = resolvedPath(dataFolder);
  const QString beside = QDir(folder).filePath(QString::fromLatin1(socketName));
  if (fitsSocketAddress(beside)) names.append(beside);
  const QByteArray hash =
      QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  // The user's number too, for the temporary folder that every user shares.
  names.append(QStringLiteral("%1/korvane-%2-%3.socket")
                   .arg(runtimeFolder())
                   .arg(::getuid())
                   .arg(QString::fromLatin1(hash)));
  return names;
}

bool RunningCopy::claim() {
  if (!dataFolder_) return true;
  // The system holds the lock for the process and lets go of it when the process ends, however it
  // ends: a crashed copy holds nothing. The file itself stays; removing it could let two launches
  // lock two different files of the same name. Without a folder or a lock (a full disk at a first
  // launch) there is no telling: the launch runs, as it would without this guard.
  if (!makeFolder(*dataFolder_)) return true;
  lock_ = ::open(QFile::encodeName(lockPath(*dataFolder_)).constData(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0) return true;
  if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(lock_);
    lock_ = -1;
    return !held;
  }
  listen();
  return true;
}

void RunningCopy::listen() {
  for (const QString& name : serverNames(*dataFolder_)) {
    // A socket left here belongs to a copy that no longer runs (the lock was free).
    QLocalServer::removeServer(name);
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

bool RunningCopy::askToShowWindow(std::chrono::milliseconds patience) {
  if (!dataFolder_) return false;
  const QDeadlineTimer deadline(patience);
  QLocalSocket socket;
  if (!connectToRunningCopy(socket, serverNames(*dataFolder_), deadline)) return false;
  socket.write(showRequest);
  if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
  }
  return socket.readLine(maxLine + 1) == shownReply;
}

}  // namespace korvane
