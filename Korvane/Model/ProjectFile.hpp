#pragma once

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
};

// The application's own project file, "project.json" in its data folder: read once at launch,
// written after every change. A file that exists but does not read as a project is never lost: the
// first write moves it aside in its folder as "project.unreadable-<date and time>.json" (a rename, so
// nothing is copied), and no later write ever replaces such a file.
//
// `lock` is the running copy's claim on the folder: the file is written only while it is held, and
// taken by the first write that makes the folder (a first launch that could not make it). Without
// one (tests, tools) nothing guards the folder and nothing is cleaned up.
class ProjectFile {
 public:
  explicit ProjectFile(QString folder, std::shared_ptr<DataFolderLock> lock = nullptr);

  QString path() const;

  // The project in the file, or none when it is missing or does not read as a project.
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

 private:
  std::optional<QString> keepUnreadableFile();
  std::optional<QString> holdFolder();

  QString folder_;
  std::shared_ptr<DataFolderLock> lock_;
  bool holdsUnreadableFile_ = false;
};

}  // namespace korvane
