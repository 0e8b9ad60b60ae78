#include "Korvane/Model/ProjectFile.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Korvane/Model/AtomicFile.hpp"

namespace korvane {

ProjectFile::ProjectFile(QString folder) : folder_(std::move(folder)) {}

QString ProjectFile::path() const {
  return QDir(folder_).filePath(QStringLiteral("project.json"));
}

std::optional<SimulatorProject> ProjectFile::read() {
  QFile file(path());
  if (!file.exists()) return std::nullopt;
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    try {
      return SimulatorProject::fromJSONText(
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception&) {
      // Falls through: the file is kept before anything replaces it.
    }
  }
  holdsUnreadableFile_ = true;
  return std::nullopt;
}

bool ProjectFile::keepUnreadableFile() {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HHmmss"));
  const QDir folder(folder_);
  QString copy = folder.filePath(QStringLiteral("project.unreadable-%1.json").arg(stamp));
  for (int n = 2; QFileInfo::exists(copy); ++n) {
    copy = folder.filePath(QStringLiteral("project.unreadable-%1-%2.json").arg(stamp).arg(n));
  }
  // A rename never overwrites an existing file, and the copy keeps the original bytes.
  if (!QFile::rename(path(), copy)) return false;
  keptCopy_ = copy;
  return true;
}

bool ProjectFile::write(const SimulatorProject& project) {
  QDir().mkpath(folder_);
  if (holdsUnreadableFile_) {
    if (QFileInfo::exists(path()) && !keepUnreadableFile()) return false;
    holdsUnreadableFile_ = false;
  }
  const std::string text = project.jsonText();
  return writeFileAtomically(path(), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace korvane
