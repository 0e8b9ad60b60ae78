#include "Korvane/Model/AtomicFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

// As many links in a row as the system itself follows before it gives up.
constexpr int maxLinkHops = 40;
// Names tried for the temporary file before giving up; a clash needs another writer in the folder.
constexpr int maxTemporaryNames = 100;
// A temporary file's name: a dot, the target's name, a dot and a random 32-bit number in this many
// lower-case hexadecimal digits.
constexpr int temporaryNameDigits = 8;

QString temporaryNamePrefix(const QString& targetName) {
  return QLatin1Char('.') + targetName + QLatin1Char('.');
}

bool isTemporaryName(const QString& name, const QString& targetName) {
  const QString prefix = temporaryNamePrefix(targetName);
  if (name.size() != prefix.size() + temporaryNameDigits || !name.startsWith(prefix)) return false;
  return std::all_of(name.cbegin() + prefix.size(), name.cend(), [](QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
  });
}

// The file a write to `path` replaces: the end of a link, or of a chain of links.
QString finalTarget(const QString& path) {
  QFileInfo info(path);
  for (int hops = 0; hops < maxLinkHops && info.isSymLink(); ++hops) info.setFile(info.symLinkTarget());
  return info.filePath();
}

// Said with the file's own name: when a link leads there, the reason is not the link's.
QString failure(const QString& target, int error) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target),
                                      QString::fromLocal8Bit(std::strerror(error)));
}

// A new file in `folder` beside `name` (same folder, so the rename stays on one file system),
// hidden, never one that exists. Made as an ordinary new file (0666 less the umask), so a file that
// did not exist gets the permissions any other new file gets; an existing file's own are copied
// over later.
int createTemporaryFile(int folder, const QString& name, QByteArray& temporary) {
  for (int attempt = 0; attempt < maxTemporaryNames; ++attempt) {
    temporary = QFile::encodeName(temporaryNamePrefix(name) +
                                  QStringLiteral("%1").arg(QRandomGenerator::global()->generate(),
                                                           temporaryNameDigits, 16, QLatin1Char('0')));
    const int descriptor =
        ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

// Writes all of `data`, going on after short writes; a full disk or a file-size limit ends it with
// the system's error (ENOSPC, EFBIG, EDQUOT) in errno.
bool writeAll(int descriptor, const QByteArray& data) {
  const char* next = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor, next, static_cast<std::size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    next += written;
    left -= written;
  }
  return true;
}

// Every step is checked, since any of them can be where a full disk shows: the write, the flush
// to the disk (a file system may accept the write and refuse the blocks only now) and the close.
bool fillTemporaryFile(int descriptor, int folder, const QByteArray& name, const QByteArray& data) {
  struct stat existing {};
  // The replacement keeps what the old file allowed, as an edit in place would.
  if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(descriptor, existing.st_mode & 0777) != 0)
    return false;
  if (!writeAll(descriptor, data)) return false;
  // EINVAL: this file cannot be flushed to a disk (there is none behind it); nothing is lost.
  if (::fsync(descriptor) != 0 && errno != EINVAL) return false;
  return true;
}

}  // namespace

bool writeFileAtomicallyIn(int folder, const QString& name, const QByteArray& data, const QString& shownAs,
                           QString* error) {
  const auto fail = [&](int code) {
    if (error != nullptr) *error = failure(shownAs, code);
    return false;
  };
  QByteArray temporary;
  const int descriptor = createTemporaryFile(folder, name, temporary);
  if (descriptor < 0) return fail(errno);
  const QByteArray target = QFile::encodeName(name);
  const bool filled = fillTemporaryFile(descriptor, folder, target, data);
  const int fillError = errno;
  // On Linux the descriptor is gone even when close reports EINTR, so only other errors count.
  const bool closed = ::close(descriptor) == 0 || errno == EINTR;
  const int closeError = errno;
  if (!filled || !closed) {
    ::unlinkat(folder, temporary.constData(), 0);
    return fail(filled ? closeError : fillError);
  }
  if (::renameat(folder, temporary.constData(), folder, target.constData()) != 0) {
    const int renameError = errno;
    ::unlinkat(folder, temporary.constData(), 0);
    return fail(renameError);
  }
  // Flushes the folder's entry for the renamed file, so the new name survives a power cut. The file
  // is in place then: a failure here cannot be undone and is not one of the write.
  [[maybe_unused]] const int flushed = ::fsync(folder);
  return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
  const QString target = finalTarget(path);
  const QFileInfo info(target);
  const int folder =
      ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    // A folder that is not there (a drive not mounted) is the file's failure: it cannot be made.
    if (error != nullptr) *error = failure(target, errno == ENOTDIR ? ENOENT : errno);
    return false;
  }
  const bool written = writeFileAtomicallyIn(folder, info.fileName(), data, target, error);
  ::close(folder);
  return written;
}

void removeLeftTemporaryFiles(int folder, const QString& fileName) {
  // A descriptor of its own: closing the listing closes it, and the folder's stays open.
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (!isTemporaryName(QFile::decodeName(entry->d_name), fileName)) continue;
    // Judged without following a link, and removed by its name in this folder: nothing elsewhere is
    // ever reached.
    struct stat found {};
    if (::fstatat(folder, entry->d_name, &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(found.st_mode))
      ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(entries);
}

bool makeFolder(const QString& folder, QString* error) {
  const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (QFileInfo(path).isDir()) return true;
  // Only what is missing on the way is made: under a file in the way, the folder itself is what
  // cannot be made, and the system says why.
  const QString parent = QFileInfo(path).path();
  if (parent != path && !QFileInfo::exists(parent) && !makeFolder(parent, error)) return false;
  // The user's alone, as every folder a program makes among the user's data (the data folder holds
  // the lock every launch on the project meets, and another user who could open it could hold it).
  if (::mkdir(QFile::encodeName(path).constData(), privateFolderMode) == 0) return true;
  const int code = errno;
  // Made in the meantime by someone else: there it is.
  if (code == EEXIST && QFileInfo(path).isDir()) return true;
  if (error != nullptr) *error = failure(path, code);
  return false;
}

}  // namespace korvane
