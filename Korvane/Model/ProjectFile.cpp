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
  ProjectBytes result;
  // Opened without waiting (a FIFO would wait for a writer), then judged by what was opened, so
  // nothing can swap the file between the check and the read.
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

ProjectFile::ProjectFile(QString folder, std::shared_ptr<DataFolderLock> lock)
    : folder_(std::move(folder)), lock_(std::move(lock)) {}

QString ProjectFile::path() const {
  return QDir(folder_).filePath(QStringLiteral("project.json"));
}

std::optional<SimulatorProject> ProjectFile::read() {
  holdsUnreadableFile_ = false;
  const ProjectBytes file = ProjectBytes::read(path());
  if (file.status == ProjectBytes::Status::missing) return std::nullopt;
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

std::optional<QString> ProjectFile::keepUnreadableFile() {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HHmmss"));
  const QDir folder(folder_);
  QString copy = folder.filePath(QStringLiteral("project.unreadable-%1.json").arg(stamp));
  for (int n = 2; QFileInfo(copy).exists() || QFileInfo(copy).isSymLink(); ++n) {
    copy = folder.filePath(QStringLiteral("project.unreadable-%1-%2.json").arg(stamp).arg(n));
  }
  // A rename moves files, folders and links alike and keeps the original bytes; it never
  // overwrites (where the file system cannot promise that, the name was just seen free).
  const QByteArray from = QFile::encodeName(path());
  const QByteArray to = QFile::encodeName(copy);
  int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
  if (renamed != 0 && errno == EINVAL) renamed = ::rename(from.constData(), to.constData());
  if (renamed != 0) return systemError();
  return std::nullopt;
}

void ProjectFile::removeLeftovers() {
  if (lock_ && lock_->isHeld()) removeLeftTemporaryFiles(path());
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
    case DataFolderLock::Claim::impossible:
      return failure(lock_->why());
  }
  return std::nullopt;
}

std::optional<QString> ProjectFile::write(const SimulatorProject& project) {
  // Why the folder could not be made is the reason to tell; the file's own write would only find
  // it missing.
  QString error;
  if (!makeFolder(folder_, &error)) return error;
  if (auto why = holdFolder()) return why;
  const QFileInfo existing(path());
  if (holdsUnreadableFile_) {
    if (existing.exists() || existing.isSymLink()) {
      if (auto why = keepUnreadableFile()) return why;
    }
    holdsUnreadableFile_ = false;
  }
  // A link, even to a file not there yet, is the user's: the project is saved through it.
  const std::string text = project.jsonText();
  if (!writeFileAtomically(path(), QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error))
    return error;
  return std::nullopt;
}

}  // namespace korvane
