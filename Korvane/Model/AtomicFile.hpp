#pragma once

#include <QByteArray>
#include <QString>

namespace korvane {

// Writes `data` to `path` through a temporary file that replaces the old file in one step, so a
// failed write leaves the old file as it was. The folder must exist. On failure `error` (when given)
// says why in the system's words.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace korvane
