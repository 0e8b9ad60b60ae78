#include "Korvane/Model/AtomicFile.hpp"

#include <QSaveFile>

namespace korvane {

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
  QSaveFile file(path);
  const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
  if (!written && error != nullptr) *error = file.errorString();
  return written;
}

}  // namespace korvane
