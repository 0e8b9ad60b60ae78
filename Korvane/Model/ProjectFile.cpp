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
    // A file this copy may not read is still one it can tell from another.
    struct stat found {};
    if (result.status == Status::unreadable &&
        ::fstatat(folder, QFile::encodeName(name).constData(), &found, 0) == 0)
      result.identity = FileIdentity::of(found);
    return result;
  }
  result.status = Status::unreadable;
  struct stat info {};
  const bool opened = ::fstat(descriptor, &info) == 0;
  if (opened) result.identity = FileIdentity::of(info);
  if (opened && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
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
  known_ = file.identity;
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

std::optional<QString> ProjectFile::write(const SimulatorProject& project, SaveOccasion occasion) {
  // Why the folder could not be made is the reason to tell; the file's own write would only find
  // it missing. A held folder is there, wherever it went: nothing is made at its old path.
  QString error;
  if (!(lock_ && lock_->isHeld()) && !makeFolder(folder_, &error)) return error;
  const auto bytesOf = [&project] {
    const std::string text = project.jsonText();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
  };
  if (auto why = holdFolder()) {
    if (occasion != SaveOccasion::quit) return why;
    // The folder is another copy's (or cannot be held): its project is never replaced, but a file of
    // a new name beside it harms nothing, and this copy's work is not lost at its end.
    const OpenFolder folder(
        ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), true);
    if (folder.descriptor() < 0) return why;
    if (beside_ == Beside::none) goBeside(folder.descriptor());
    return writeIn(folder.descriptor(), bytesOf());
  }
  const OpenFolder folder =
      lock_ ? OpenFolder(lock_->folderDescriptor(), false)
            : OpenFolder(::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                         true);
  if (folder.descriptor() < 0)
    return QDir::toNativeSeparators(folder_) + QStringLiteral(": ") + systemError();

  if (holdsUnreadableFile_) {
    // Moved aside only while it is the very file that did not read; one put in its place meanwhile
    // is another project, kept as any other.
    struct stat standing {};
    if (::fstatat(folder.descriptor(), QFile::encodeName(name_).constData(), &standing, 0) == 0 && known_ &&
        FileIdentity::of(standing) == *known_) {
      if (auto why = keepUnreadableFile(folder.descriptor())) return why;
      known_.reset();
    }
    holdsUnreadableFile_ = false;
  }
  return writeIn(folder.descriptor(), bytesOf());
}

void ProjectFile::goBeside(int folder) {
  name_ = freeName(folder, QStringLiteral("project.conflicted-copy"));
  known_.reset();
  beside_ = Beside::chosen;
}

std::optional<QString> ProjectFile::writeIn(int folder, const QByteArray& bytes) {
  // Looked at before the write too (and again just before its rename), so that a write that fails
  // names the file it could not write.
  struct stat standing {};
  if (::fstatat(folder, QFile::encodeName(name_).constData(), &standing, 0) == 0 &&
      !(known_ && FileIdentity::of(standing) == *known_))
    goBeside(folder);
  // A name seen free may be taken before the rename (a link, a folder, a file of someone else's):
  // the next free one is tried, a few times.
  constexpr int maxNames = 8;
  for (int attempt = 0; attempt < maxNames; ++attempt) {
    const std::optional<FileIdentity> known = known_;
    // Only the file this copy read or wrote last, or an empty place, is replaced.
    const AtomicWrite written = writeFileAtomicallyIn(folder, name_, bytes, QDir::toNativeSeparators(path()),
                                                      [known](const std::optional<FileIdentity>& standing) {
                                                        return !standing || (known && *standing == *known);
                                                      });
    switch (written.outcome) {
      case AtomicWrite::Outcome::written:
        known_ = written.identity;
        if (beside_ == Beside::chosen) {
          beside_ = Beside::written;
          keptBeside_ = QDir::toNativeSeparators(path());
        }
        return std::nullopt;
      case AtomicWrite::Outcome::failed:
        return written.error;
      case AtomicWrite::Outcome::keptWhatStood:
        // A project this copy neither read nor wrote: another copy's (one that ran while this one
        // held no folder), or one put back by the user or a restore. It stays; this copy's goes
        // beside it.
        goBeside(folder);
        break;
    }
  }
  return QDir::toNativeSeparators(path()) + QStringLiteral(": ") +
         QString::fromLocal8Bit(std::strerror(EEXIST));
}

std::optional<QString> ProjectFile::takeKeptBeside() {
  return std::exchange(keptBeside_, std::nullopt);
}

}  // namespace korvane
