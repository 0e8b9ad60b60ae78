#include "Korvane/Model/AtomicFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <climits>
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

FileIdentity FileIdentity::of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool FileIdentity::operator==(const FileIdentity& other) const {
  const auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return device == other.device && inode == other.inode && size == other.size &&
         same(modified, other.modified) && same(changed, other.changed);
}

namespace {

// Where a write to an entry of a folder lands: the entry itself, or the end of the link (or chain of
// links) that stands there. Each link is read where it stands and its target opened from that folder,
// as the system follows it: a ".." in a link goes up from the folder the link is in, never from a
// path that only names it.
class LinkEnd {
 public:
  LinkEnd() = default;
  ~LinkEnd() {
    if (owned_ >= 0) ::close(owned_);
  }
  LinkEnd(const LinkEnd&) = delete;
  LinkEnd& operator=(const LinkEnd&) = delete;

  // False when a link leads nowhere a file can be written (its folder is missing, a loop), with the
  // reason in errno.
  bool follow(int folder, const QString& name, const QString& shownAs) {
    folder_ = folder;
    name_ = QFile::encodeName(name);
    shownAs_ = shownAs;
    for (int hops = 0;; ++hops) {
      struct stat info {};
      if (::fstatat(folder_, name_.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
        return true;
      if (hops == maxLinkHops) {
        errno = ELOOP;
        return false;
      }
      if (!step()) return false;
    }
  }

  int folder() const { return folder_; }
  const QByteArray& name() const { return name_; }
  const QString& shownAs() const { return shownAs_; }

 private:
  bool step() {
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length =
        ::readlinkat(folder_, name_.constData(), target.data(), std::size_t(target.size()));
    if (length < 0) return false;
    if (length >= target.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    target.truncate(length);
    const QString targetText = QFile::decodeName(target);
    shownAs_ =
        target.startsWith('/') ? targetText : QFileInfo(shownAs_).path() + QLatin1Char('/') + targetText;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray leaf = target.mid(slash + 1);
    // A link to a folder: no file can take its place.
    if (leaf.isEmpty() || leaf == "." || leaf == "..") {
      errno = EISDIR;
      return false;
    }
    if (slash >= 0) {
      // An absolute target is opened as it is; a relative one from the folder the link is in.
      const QByteArray folderPart = slash == 0 ? QByteArray("/") : target.left(slash);
      const int next = ::openat(folder_, folderPart.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) {
        // A folder that is not there (a drive not mounted) is the file's failure: it cannot be made.
        if (errno == ENOTDIR) errno = ENOENT;
        return false;
      }
      if (owned_ >= 0) ::close(owned_);
      owned_ = folder_ = next;
    }
    name_ = leaf;
    return true;
  }

  int folder_ = -1;
  int owned_ = -1;
  QByteArray name_;
  QString shownAs_;
};

std::optional<FileIdentity> standingAt(int folder, const QByteArray& name) {
  struct stat info {};
  if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return FileIdentity::of(info);
}

}  // namespace

AtomicWrite writeFileAtomicallyIn(int folder, const QString& name, const QByteArray& data,
                                  const QString& shownAs, const MayReplace& mayReplace) {
  AtomicWrite result;
  LinkEnd end;
  const auto fail = [&](int code) {
    result.outcome = AtomicWrite::Outcome::failed;
    result.error = failure(end.shownAs(), code);
    return result;
  };
  if (!end.follow(folder, name, shownAs)) return fail(errno);
  QByteArray temporary;
  const int descriptor = createTemporaryFile(end.folder(), QFile::decodeName(end.name()), temporary);
  if (descriptor < 0) return fail(errno);
  const auto removeTemporary = [&] { ::unlinkat(end.folder(), temporary.constData(), 0); };
  const bool filled = fillTemporaryFile(descriptor, end.folder(), end.name(), data);
  const int fillError = errno;
  // Kept open past the rename, so what the new file is afterwards is read from the file itself,
  // whatever its name leads to by then.
  const int kept = filled ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
  const int keepError = errno;
  // On Linux the descriptor is gone even when close reports EINTR, so only other errors count.
  const bool closed = ::close(descriptor) == 0 || errno == EINTR;
  const int closeError = errno;
  if (!filled || kept < 0 || !closed) {
    if (kept >= 0) ::close(kept);
    removeTemporary();
    return fail(!filled ? fillError : kept < 0 ? keepError : closeError);
  }
  const auto closeKept = qScopeGuard([kept] { ::close(kept); });

  // Asked only now, with the file complete: a project encoded and written for seconds must not
  // replace a file put in its place meanwhile.
  const std::optional<FileIdentity> standing = standingAt(end.folder(), end.name());
  if (mayReplace && !mayReplace(standing)) {
    removeTemporary();
    result.outcome = AtomicWrite::Outcome::keptWhatStood;
    return result;
  }
  const char* from = temporary.constData();
  const char* to = end.name().constData();
  int renamed;
  if (mayReplace && !standing) {
    // Nothing stood there: nothing that comes meanwhile is replaced either.
    renamed = ::renameat2(end.folder(), from, end.folder(), to, RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL) renamed = ::renameat(end.folder(), from, end.folder(), to);
  } else {
    renamed = ::renameat(end.folder(), from, end.folder(), to);
  }
  if (renamed != 0) {
    const int renameError = errno;
    removeTemporary();
    if (renameError == EEXIST && mayReplace && !standing) {
      result.outcome = AtomicWrite::Outcome::keptWhatStood;
      return result;
    }
    return fail(renameError);
  }
  // Flushes the folder's entry for the renamed file, so the new name survives a power cut. The file
  // is in place then: a failure here cannot be undone and is not one of the write.
  [[maybe_unused]] const int flushed = ::fsync(end.folder());
  result.outcome = AtomicWrite::Outcome::written;
  struct stat written {};
  if (::fstat(kept, &written) == 0) result.identity = FileIdentity::of(written);
  return result;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
  const QFileInfo info(path);
  const int folder =
      ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    // A folder that is not there (a drive not mounted) is the file's failure: it cannot be made.
    if (error != nullptr) *error = failure(path, errno == ENOTDIR ? ENOENT : errno);
    return false;
  }
  const AtomicWrite written = writeFileAtomicallyIn(folder, info.fileName(), data, path);
  ::close(folder);
  if (written.outcome == AtomicWrite::Outcome::written) return true;
  if (error != nullptr) *error = written.error;
  return false;
}

QString pathThroughFolder(int folder, const QString& folderPath, const QString& name) {
  const QString viaDescriptor = QStringLiteral("/proc/self/fd/%1").arg(folder);
  struct stat named {};
  struct stat opened {};
  // Only where the system's name leads to the folder itself (a /proc of this process is mounted).
  if (folder >= 0 && ::stat(QFile::encodeName(viaDescriptor).constData(), &named) == 0 &&
      ::fstat(folder, &opened) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    return viaDescriptor + QLatin1Char('/') + name;
  return QDir(folderPath).filePath(name);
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
