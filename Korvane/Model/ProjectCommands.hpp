#pragma once

#include "Korvane/Model/WindowServices.hpp"

namespace korvane {

class SimulatorModel;

// The window's project commands: open a file the user chose, save the project as a file, start a
// new project, load the example, and the question that guards replacing a changed list. The files
// are read and written here and then forgotten; the model takes the project they hold.
class ProjectCommands {
 public:
  explicit ProjectCommands(SimulatorModel& model) : model_(model) {}

  // Without the window's panels and questions the commands do nothing.
  void setWindowServices(WindowServices* services) { window_ = services; }

  void openProject();
  // True when the project was written.
  bool saveProjectAs();
  void newProject();
  void loadExampleProject();
  // Whether the caller may replace the list: at once when it is empty or the unchanged example,
  // else as the user answers.
  bool confirmDiscardChanges();

 private:
  SimulatorModel& model_;
  WindowServices* window_ = nullptr;
};

}  // namespace korvane
