#include "Korvane/Model/ProjectFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Korvane/Model/AtomicFile.hpp"
#include "Korvane/Model/DataFolderLock.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

QString systemError() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

ProjectBytes ProjectBytes::read(const QString& path) {
  return readIn(AT_FDCWD, path);
}

ProjectBytes ProjectBytes::readIn(int folder, const QString& name) {
  ProjectBytes result;
  // Opened without waiting (a FIFO would wait for a writer), then judged by what was opened, so
  // nothing can swap the file between the check and the read.
  const int descriptor =
      ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    result.status = errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;
    return result;
  }
  result.status = Status::unreadable;
  struct stat info {};
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 || bytes.size() + count > maxBytes) break;  // a file that grows past the bound too
      if (count == 0) {
        result.status = Status::read;
        result.bytes = std::move(bytes);
        break;
      }
      bytes.append(buffer, static_cast<qsizetype>(count));
    }
  }
  ::close(descriptor);
  return result;
}

namespace {

constexpr char fileName[] = "project.json";

// What stands at `name` in `folder` (at the end of a link), so that it can be told from any other file
// put there later; none when nothing is there.
std::optional<ProjectFile::Identity> identityIn(int folder, const QString& name) {
  struct stat info {};
  if (::fstatat(folder, QFile::encodeName(name).constData(), &info, 0) != 0) return std::nullopt;
  return ProjectFile::Identity{info.st_dev, info.st_ino};
}

bool isLink(int folder, const QString& name) {
  struct stat info {};
  return ::fstatat(folder, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(info.st_mode);
}

bool exists(int folder, const QString& name) {
  struct stat info {};
  return ::fstatat(folder, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// A name in `folder` that nothing has yet: "<stem>-<date and time>.json", with a number after the time
// when that is taken too.
QString freeName(int folder, const QString& stem) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HHmmss"));
  QString name = QStringLiteral("%1-%2.json").arg(stem, stamp);
  for (int n = 2; exists(folder, name); ++n) name = QStringLiteral("%1-%2-%3.json").arg(stem, stamp).arg(n);
  return name;
}

// The path of `name` in the open folder `folder` that the system resolves through the folder itself,
// wherever the folder's own path leads by now (a link in it is read from there); the folder's path
// where the system offers no such name.
QString throughFolder(int folder, const QString& name) {
  const QString viaDescriptor = QStringLiteral("/proc/self/fd/%1").arg(folder);
  struct stat named {};
  struct stat opened {};
  if (::stat(QFile::encodeName(viaDescriptor).constData(), &named) != 0 || ::fstat(folder, &opened) != 0 ||
      named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    return QString();
  return viaDescriptor + QLatin1Char('/') + name;
}

// The descriptor of an open folder, closed when it goes unless it is the lock's.
class OpenFolder {
 public:
  OpenFolder(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
  ~OpenFolder() {
    if (owned_ && descriptor_ >= 0) ::close(descriptor_);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
  bool owned_;
};

}  // namespace

ProjectFile::ProjectFile(QString folder, std::shared_ptr<DataFolderLock> lock)
    : folder_(std::move(folder)), lock_(std::move(lock)), name_(QString::fromLatin1(fileName)) {}

QString ProjectFile::path() const {
  return QDir(folder_).filePath(name_);
}

std::optional<SimulatorProject> ProjectFile::read() {
  holdsUnreadableFile_ = false;
  known_.reset();
  // A copy that does not hold its folder reads nothing in it: what is there is another copy's, or
  // cannot be reached.
  if (lock_ && !lock_->isHeld()) return std::nullopt;
  const OpenFolder folder =
      lock_ ? OpenFolder(lock_->folderDescriptor(), false)
            : OpenFolder(::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                         true);
  const ProjectBytes file = folder.descriptor() >= 0 ? ProjectBytes::readIn(folder.descriptor(), name_)
                                                     : ProjectBytes::read(path());
  if (file.status == ProjectBytes::Status::missing) return std::nullopt;
  known_ = identityIn(folder.descriptor(), name_);
  if (file.status == ProjectBytes::Status::read) {
    try {
      return SimulatorProject::fromJSONText(
          std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())));
    } catch (const std::exception&) {
      // Falls through: the file is kept before anything replaces it.
    }
  }
  holdsUnreadableFile_ = true;
  return std::nullopt;
}

std::optional<QString> ProjectFile::keepUnreadableFile(int folder) {
  const QString copy = freeName(folder, QStringLiteral("project.unreadable"));
  // A rename moves files, folders and links alike and keeps the original bytes; it never
  // overwrites (where the file system cannot promise that, the name was just seen free).
  const QByteArray from = QFile::encodeName(name_);
  const QByteArray to = QFile::encodeName(copy);
  int renamed = ::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE);
  if (renamed != 0 && errno == EINVAL) renamed = ::renameat(folder, from.constData(), folder, to.constData());
  if (renamed != 0) return QDir::toNativeSeparators(path()) + QStringLiteral(": ") + systemError();
  return std::nullopt;
}

void ProjectFile::removeLeftovers() {
  if (lock_ && lock_->isHeld()) removeLeftTemporaryFiles(lock_->folderDescriptor(), name_);
}

std::optional<QString> ProjectFile::holdFolder() {
  if (!lock_) return std::nullopt;
  const auto failure = [this](const QString& why) {
    return QDir::toNativeSeparators(folder_) + QStringLiteral(": ") + why;
  };
  switch (lock_->take()) {
    case DataFolderLock::Claim::taken:
      return std::nullopt;
    case DataFolderLock::Claim::heldElsewhere:
      // Another copy took the folder while this one ran without it: its project is not this copy's
      // to replace.
      return failure(toQString(l10n::Project::alreadyRunning()));
    case DataFolderLock::Claim::noFolder:
      return failure(QString::fromLocal8Bit(std::strerror(ENOENT)));
    case DataFolderLock::Claim::unopenable:
    case DataFolderLock::Claim::impossible:
      return failure(lock_->why());
  }
  return std::nullopt;
}

std::optional<QString> ProjectFile::write(const SimulatorProject& project) {
  // Why the folder could not be made is the reason to tell; the file's own write would only find
  // it missing. A held folder is there, wherever it went: nothing is made at its old path.
  QString error;
  if (!(lock_ && lock_->isHeld()) && !makeFolder(folder_, &error)) return error;
  if (auto why = holdFolder()) return why;
  const OpenFolder folder =
      lock_ ? OpenFolder(lock_->folderDescriptor(), false)
            : OpenFolder(::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                         true);
  if (folder.descriptor() < 0)
    return QDir::toNativeSeparators(folder_) + QStringLiteral(": ") + systemError();

  const std::optional<Identity> found = identityIn(folder.descriptor(), name_);
  if (found && found != known_) {
    // A project this copy neither read nor wrote: another copy's (one that ran while this one held
    // no folder), or one put back by the user or a restore. It stays; this copy's goes beside it.
    name_ = freeName(folder.descriptor(), QStringLiteral("project.conflicted-copy"));
    holdsUnreadableFile_ = false;
    keptBeside_ = QDir::toNativeSeparators(path());
  } else if (holdsUnreadableFile_ && found) {
    if (auto why = keepUnreadableFile(folder.descriptor())) return why;
  }
  holdsUnreadableFile_ = false;

  const std::string text = project.jsonText();
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  // A link, even to a file not there yet, is the user's: the project is saved through it, to wherever
  // the user made it lead.
  const QString viaFolder = throughFolder(folder.descriptor(), name_);
  const bool written = isLink(folder.descriptor(), name_)
                           ? writeFileAtomically(viaFolder.isEmpty() ? path() : viaFolder, bytes, &error)
                           : writeFileAtomicallyIn(folder.descriptor(), name_, bytes,
                                                   QDir::toNativeSeparators(path()), &error);
  if (!written) return error;
  known_ = identityIn(folder.descriptor(), name_);
  return std::nullopt;
}

std::optional<QString> ProjectFile::takeKeptBeside() {
  return std::exchange(keptBeside_, std::nullopt);
}

}  // namespace korvane
