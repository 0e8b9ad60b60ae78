#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

// What the folders the program makes among the user's data allow: the user alone may list, enter
// and change them (as the XDG base directory convention asks).
inline constexpr unsigned privateFolderMode = 0700;

// Tells one file from another, and one state of a file from the next: a rename puts another device
// or inode in its place, and a rewrite in place (a copy over it, an editor saving in place) changes its
// size or its modification and change times.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileIdentity of(const struct stat& info);
  bool operator==(const FileIdentity& other) const;
};

// What a write may replace, asked just before the new file takes the old one's place with what stands
// there then (none when nothing does). Without one, anything is replaced.
using MayReplace = std::function<bool(const std::optional<FileIdentity>& standing)>;

struct AtomicWrite {
  enum class Outcome {
    written,
    // The file or the folder refused it; `error` says why.
    failed,
    // What stood in the file's place was not what the write may replace: it stays as it was.
    keptWhatStood,
  };
  Outcome outcome = Outcome::failed;
  QString error;
  // The new file as it stands after the write, rename included.
  std::optional<FileIdentity> identity;
};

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
// (whatever its path leads to by now). A link there, or a chain of them, is followed as the system
// follows it, each from the folder it stands in. `shownAs` names `name` in `error`. `mayReplace` is
// asked after the temporary file is complete, just before the rename.
AtomicWrite writeFileAtomicallyIn(int folder, const QString& name, const QByteArray& data,
                                  const QString& shownAs, const MayReplace& mayReplace = nullptr);

// A path that leads to `name` in the open folder `folder` through the folder itself, wherever the
// folder is by now, and in a few bytes whatever the length of its own path; `folderPath`'s entry
// `name` where the system offers no such path.
QString pathThroughFolder(int folder, const QString& folderPath, const QString& name);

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
