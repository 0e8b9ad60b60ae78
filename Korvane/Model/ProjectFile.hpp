#pragma once

#include <QString>
#include <optional>

#include "Korvane/Model/SimulatorProject.hpp"

namespace korvane {

// The application's own project file, "project.json" in its data folder: read once at launch,
// written after every change. A file that exists but does not read as a project is never lost: the
// first write keeps it beside the project file as "project.unreadable-<date and time>.json", and no
// later write ever replaces such a copy.
class ProjectFile {
 public:
  explicit ProjectFile(QString folder);

  QString path() const;

  // The project in the file, or none when it is missing or does not read as a project.
  std::optional<SimulatorProject> read();
  // Creates the folder when missing and replaces the file atomically. False when it could not.
  bool write(const SimulatorProject& project);

  // Where the unreadable file was kept, once the first write has kept it.
  const std::optional<QString>& keptCopy() const { return keptCopy_; }

 private:
  bool keepUnreadableFile();

  QString folder_;
  bool holdsUnreadableFile_ = false;
  std::optional<QString> keptCopy_;
};

}  // namespace korvane
