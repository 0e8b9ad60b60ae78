#pragma once

#include <QByteArray>
#include <QString>

namespace korvane {

// Writes `data` to `path` through a temporary file that replaces the old file in one step, so a
// failed write leaves the old file as it was. The temporary file must be written, flushed to the
// disk and closed without an error before it replaces anything: a full disk or a file-size limit
// fails the write (and the temporary file is removed) instead of putting a short file in place.
// A link at `path` (even one to a file not there yet) is written through and kept: the file it
// leads to is replaced. The folder must exist; it is never made here, so a link into a drive that
// is not mounted fails rather than filling the mount point's place. On failure `error` (when
// given) says why in the system's words, with the name of the file.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace korvane
