#pragma once

#include <QByteArray>
#include <QString>

namespace korvane {

// What the folders the program makes among the user's data allow: the user alone may list, enter
// and change them (as the XDG base directory convention asks).
inline constexpr unsigned privateFolderMode = 0700;

// Writes `data` to `path` through a temporary file that replaces the old file in one step, so a
// failed write leaves the old file as it was. The temporary file must be written, flushed to the
// disk and closed without an error before it replaces anything: a full disk or a file-size limit
// fails the write (and the temporary file is removed) instead of putting a short file in place.
// A link at `path` (even one to a file not there yet) is written through and kept: the file it
// leads to is replaced. The folder must exist; it is never made here, so a link into a drive that
// is not mounted fails rather than filling the mount point's place. On failure `error` (when
// given) says why in the system's words, with the name of the file.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// The same, for the file `name` in the open folder `folder`, written through the folder itself
// (whatever its path leads to by now); an entry `name` is replaced as it is, a link too. `shownAs`
// names the file in `error`.
bool writeFileAtomicallyIn(int folder, const QString& name, const QByteArray& data, const QString& shownAs,
                           QString* error = nullptr);

// Removes what writes to `fileName` in the open folder `folder` that were cut short (a crash, a kill
// in the middle of a save) left beside it: regular files of this writer's own temporary name, in
// that folder only. Anything else stays, a link of such a name too (the writer never makes one).
// Only for a file that no one writes at the time.
void removeLeftTemporaryFiles(int folder, const QString& fileName);

// Makes `folder` and any missing folder above it, each the user's alone (privateFolderMode). On
// failure `error` (when given) says why in the system's words, with the folder's name: at a first
// launch on a full disk the folder is what fails.
bool makeFolder(const QString& folder, QString* error = nullptr);

}  // namespace korvane
