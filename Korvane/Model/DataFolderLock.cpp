#include "Korvane/Model/DataFolderLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "Korvane/Model/AtomicFile.hpp"

namespace korvane {

namespace {

// Stands in for the folder where the file system cannot lock a folder; hidden, as it is no file of
// the user's.
constexpr char lockFileName[] = ".korvane.lock";

QString systemError(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

int lockWithoutWaiting(int descriptor) {
  int result;
  do {
    result = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

}  // namespace

DataFolderLock::DataFolderLock(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

DataFolderLock::~DataFolderLock() {
  if (descriptor_ >= 0 && descriptor_ != folderDescriptor_) ::close(descriptor_);
  if (folderDescriptor_ >= 0) ::close(folderDescriptor_);
}

DataFolderLock::Claim DataFolderLock::take() {
  if (isHeld()) return Claim::taken;
  why_.clear();
  const QByteArray path = QFile::encodeName(folder_);
  // Opened for reading only: locking a folder needs no right to write in it.
  const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    const int code = errno;
    if (code == ENOENT) return Claim::noFolder;
    why_ = systemError(code);
    return Claim::unopenable;
  }
  keepPrivate(folder);
  int code = lockWithoutWaiting(folder);
  int locked = folder;
  if (code != 0 && code != EWOULDBLOCK) {
    // The folder cannot be locked here: the lock file is what every launch on this file system locks.
    locked = ::openat(folder, lockFileName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    code = locked < 0 ? errno : lockWithoutWaiting(locked);
    // What the user must remove, should it be in the way.
    if (code != 0 && code != EWOULDBLOCK)
      why_ = QDir(folder_).filePath(QString::fromLatin1(lockFileName)) + QStringLiteral(": ");
  }
  if (code == 0) {
    descriptor_ = locked;
    folderDescriptor_ = folder;
    emit taken();
    return Claim::taken;
  }
  if (locked >= 0 && locked != folder) ::close(locked);
  ::close(folder);
  if (code == EWOULDBLOCK) return Claim::heldElsewhere;
  why_ += systemError(code);
  return Claim::impossible;
}

void DataFolderLock::keepPrivate(int folder) {
  struct stat opened {};
  // What the group and others may do.
  constexpr mode_t others = 0777 & ~privateFolderMode;
  if (::fstat(folder, &opened) != 0 || (opened.st_mode & others) == 0) return;
  // Only the user's own folder: one of another user's, or root's, that a link leads to is theirs to
  // open to whom they like. Through the descriptor, so what is narrowed is the folder that is held,
  // however many links its path runs through. Where the mode cannot be changed (a read-only file
  // system) the folder is used as it is.
  if (opened.st_uid != ::geteuid()) return;
  [[maybe_unused]] const int narrowed = ::fchmod(folder, opened.st_mode & 07777 & ~others);
}

}  // namespace korvane
