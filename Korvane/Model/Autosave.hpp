#pragma once

#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "Korvane/Model/ModelTypes.hpp"
#include "Korvane/Model/ProjectFile.hpp"
#include "Korvane/Model/SimulatorProject.hpp"

namespace korvane {

// Keeps the application's own project file up to date: written once, a second after the last of a
// burst of changes, or at once when asked. A failed write is told once, with its reason, in the log
// and in an alert (the user's changes are not being kept), until a write succeeds again; the next
// change tries again. Where a write kept another project and put this one beside it, the user is told
// where, in the log and in an alert. Main thread only.
class Autosave {
 public:
  using CurrentProject = std::function<SimulatorProject()>;
  using Tell = std::function<void(const std::string& line)>;

  // Without a file nothing is ever written. `tell` writes a line to the log, `alert` shows one.
  Autosave(ProjectFile* file, CurrentProject currentProject, Tell tell, Tell alert);

  // A newer change replaces the pending write.
  void schedule();
  void saveNow(SaveOccasion occasion = SaveOccasion::change);

 private:
  ProjectFile* file_;
  CurrentProject currentProject_;
  Tell tell_;
  Tell alert_;
  QTimer timer_;
  bool failing_ = false;
  // Whether a change of this run is not written yet: at a quit, only such a change is worth a file of
  // its own beside another copy's project.
  bool unsaved_ = false;
};

}  // namespace korvane
