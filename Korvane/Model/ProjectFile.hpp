#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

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
// that ran while this one held no folder, or one put back by a restore): that file stays, and this
// copy's project goes beside it as "project.conflicted-copy-<date and time>.json", where every later
// write of this run goes too.
class ProjectFile {
 public:
  // Tells one file from another in a folder, whatever name it goes by.
  struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
  };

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
  // written.
  std::optional<QString> write(const SimulatorProject& project);
  // Where the last write put this copy's project when it found another project in its place (the
  // user is told once); none otherwise.
  std::optional<QString> takeKeptBeside();

 private:
  std::optional<QString> keepUnreadableFile(int folder);
  std::optional<QString> holdFolder();

  QString folder_;
  std::shared_ptr<DataFolderLock> lock_;
  QString name_;
  // The file this copy last read or wrote; none before it read or wrote any.
  std::optional<Identity> known_;
  bool holdsUnreadableFile_ = false;
  std::optional<QString> keptBeside_;
};

}  // namespace korvane
