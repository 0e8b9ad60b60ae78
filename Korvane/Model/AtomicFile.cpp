#include "Korvane/Model/AtomicFile.hpp"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

// As many links in a row as the system itself follows before it gives up.
constexpr int maxLinkHops = 40;

// The file a write to `path` replaces: the end of a link, or of a chain of links.
QString finalTarget(const QString& path) {
  QFileInfo info(path);
  for (int hops = 0; hops < maxLinkHops && info.isSymLink(); ++hops) info.setFile(info.symLinkTarget());
  return info.filePath();
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
  const QString target = finalTarget(path);
  if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
    // Said with the file's own name: when a link leads there, the reason is not the link's.
    if (error != nullptr)
      *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target),
                                            QString::fromLocal8Bit(std::strerror(ENOENT)));
    return false;
  }
  QSaveFile file(target);
  const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
  if (!written && error != nullptr) *error = file.errorString();
  return written;
}

}  // namespace korvane
