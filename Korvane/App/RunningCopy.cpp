#include "Korvane/App/RunningCopy.hpp"

#include <fcntl.h>
#include <sys/file.h>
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

namespace korvane {

namespace {

// What a later launch says, and what the running copy answers once its window is in front.
constexpr char showRequest[] = "show window\n";
constexpr char shownReply[] = "shown\n";
// No line of the exchange is longer; anything longer is not from this program.
constexpr qint64 maxLine = 64;
// Between two tries to reach a copy that holds the folder but does not listen yet.
constexpr unsigned long retryMilliseconds = 50;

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

// The lock beside the socket, with the same name.
QByteArray lockPath(const QString& serverName) {
  return QFile::encodeName(serverName.chopped(int(sizeof(".socket")) - 1) + QStringLiteral(".lock"));
}

}  // namespace

RunningCopy::RunningCopy(std::optional<QString> dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)) {}

RunningCopy::~RunningCopy() {
  // The socket goes first, so a launch that finds the lock free finds no socket of this copy.
  delete server_;
  if (lock_ >= 0) ::close(lock_);
}

QString RunningCopy::serverName(const QString& dataFolder) {
  const QByteArray hash =
      QCryptographicHash::hash(resolvedPath(dataFolder).toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  // The user's number too, for the temporary folder that every user shares.
  return QStringLiteral("%1/korvane-%2-%3.socket")
      .arg(runtimeFolder())
      .arg(::getuid())
      .arg(QString::fromLatin1(hash));
}

bool RunningCopy::claim() {
  if (!dataFolder_) return true;
  const QString name = serverName(*dataFolder_);
  // The system holds the lock for the process and lets go of it when the process ends, however it
  // ends: a crashed copy holds nothing. The file itself stays; removing it could let two launches
  // lock two different files of the same name.
  lock_ = ::open(lockPath(name).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock there is no telling: the launch runs, as it would without this guard.
  if (lock_ < 0) return true;
  if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(lock_);
    lock_ = -1;
    return !held;
  }
  // A socket left here belongs to a copy that no longer runs (the lock was free).
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &RunningCopy::answer);
  // When it cannot listen, later launches find no answer and end all the same.
  server_->listen(name);
  return true;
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
  const QString name = serverName(*dataFolder_);
  const QDeadlineTimer deadline(patience);
  QLocalSocket socket;
  // The copy takes its lock a moment before it listens: a launch right after it waits for that.
  for (;;) {
    socket.connectToServer(name);
    if (socket.waitForConnected(int(deadline.remainingTime()))) break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(retryMilliseconds);
  }
  socket.write(showRequest);
  if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
  }
  return socket.readLine(maxLine + 1) == shownReply;
}

}  // namespace korvane
