#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "Korvane/Model/AtomicFile.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "Korvane/Model/SimulatorProject.hpp"

namespace korvane {

class DataFolderLock;

// The bytes of a project file as the program reads it: only a regular file, and at most
// `maxBytes`; a FIFO, a device, a folder or a larger file is never read (reading could wait or
// grow for ever), it is unreadable.
struct ProjectBytes {
  // No real project comes near it; it bounds what a hostile file can cost.
  static constexpr qint64 maxBytes = qint64{256} * 1024 * 1024;

  enum class Status { read, missing, unreadable };
  Status status = Status::missing;
  QByteArray bytes;
  // What was found, read or not; none when nothing was.
  std::optional<FileIdentity> identity;

  static ProjectBytes read(const QString& path);
  // The file `name` in the open folder `folder`.
  static ProjectBytes readIn(int folder, const QString& name);
};

// The application's own project file, "project.json" in its data folder: read once at launch,
// written after every change. A file that exists but does not read as a project is never lost: the
// first write moves it aside in its folder as "project.unreadable-<date and time>.json" (a rename, so
// nothing is copied), and no later write ever replaces such a file.
//
// `lock` is the running copy's claim on the folder: the file is read and written only while it is
// held, through the held folder itself, so a folder moved or replaced while the copy runs (a restore,
// a sync tool, a link pointed elsewhere) never receives this copy's project; the claim is taken by the
// first write that makes the folder (a first launch that could not make it). Without one (tests,
// tools) nothing guards the folder, it is opened by its path for each read and write, and nothing is
// cleaned up.
//
// A write never replaces a project file that this copy neither read nor wrote last (one of a copy
// that ran while this one held no folder, or one put back by a restore, renamed or copied over it):
// that file stays, and this copy's project goes beside it as
// "project.conflicted-copy-<date and time>.json", where every later write of this run goes too. The
// file is known by what a rename or a rewrite in place changes, looked at just before the new file
// takes its place.
class ProjectFile {
 public:
  explicit ProjectFile(QString folder, std::shared_ptr<DataFolderLock> lock = nullptr);

  // The file this copy writes: "project.json", or the file beside it after a write found another
  // project there.
  QString path() const;

  // The project in the file, or none when it is missing or does not read as a project (or the folder
  // is not held).
  std::optional<SimulatorProject> read();
  // Whether the last read found a file that is not a project (the user is told so once).
  bool holdsUnreadableFile() const { return holdsUnreadableFile_; }
  // Removes the temporary files that saves cut short (a crash, a kill) left beside the file. Only
  // while this copy holds the data folder, when no other copy can be in the middle of a save.
  void removeLeftovers();
  // Creates the folder when missing (and takes it), and replaces the file atomically; a link in its place is
  // kept and saved through, when the folder it leads into exists. Why it could not, or none when it was
  // written. A copy that cannot hold its folder (another copy took it) writes nothing there, but at
  // its quit, where the folder opens, it keeps its project beside the other copy's.
  std::optional<QString> write(const SimulatorProject& project, SaveOccasion occasion = SaveOccasion::change);
  // Where the last write put this copy's project when it found another project in its place (the
  // user is told once, when it is written); none otherwise.
  std::optional<QString> takeKeptBeside();
  // Whether a write found another project in the file's place and this copy's is not written beside
  // it yet.
  bool keepsAnotherProjectUnsaved() const { return beside_ == Beside::chosen; }

 private:
  // Where this copy's project goes when another project stands in the file's place.
  enum class Beside { none, chosen, written };

  std::optional<QString> keepUnreadableFile(int folder);
  std::optional<QString> holdFolder();
  std::optional<QString> writeIn(int folder, const QByteArray& bytes);
  void goBeside(int folder);

  QString folder_;
  std::shared_ptr<DataFolderLock> lock_;
  QString name_;
  // The file this copy last read or wrote; none before it read or wrote any.
  std::optional<FileIdentity> known_;
  bool holdsUnreadableFile_ = false;
  Beside beside_ = Beside::none;
  std::optional<QString> keptBeside_;
};

}  // namespace korvane
