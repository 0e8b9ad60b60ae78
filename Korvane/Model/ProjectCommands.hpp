#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "Korvane/Model/Exports.hpp"
#include "Korvane/Model/WindowServices.hpp"

namespace korvane {

class ProjectDocument;

// The window's project and export commands on the document: open a file the user chose, save the
// project as a file, start a new project, load the example, the question that guards replacing a
// changed list, and the exports to a file the user chooses. The files are read and written here and
// then forgotten; the document takes the project they hold and shows what failed.
class ProjectCommands {
 public:
  // Writes an export to `path`; gives the reason when that failed.
  using WriteExport = std::function<std::optional<QString>(const QString& path)>;

  explicit ProjectCommands(ProjectDocument& document) : document_(document) {}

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

  // The object list as a CSV table, each object with the value the table shows for it.
  void exportObjectsCSV(const Exports::ShownValue& shownValue);
  // The log as text, written by `write`.
  void saveLog(const WriteExport& write);

 private:
  void exportTo(WindowServices::FileKind kind, const QString& proposedName, const WriteExport& write);

  ProjectDocument& document_;
  WindowServices* window_ = nullptr;
};

}  // namespace korvane
