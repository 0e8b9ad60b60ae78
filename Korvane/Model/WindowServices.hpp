#pragma once

#include <QString>
#include <optional>

namespace korvane {

// What the model asks of the window: file panels and the question before a project replaces the
// object list. The main window implements it with dialogs; tests answer with canned choices.
class WindowServices {
 public:
  enum class FileKind { project, csv, plainText };
  enum class ReplaceAnswer { save, dontSave, cancel };

  virtual ~WindowServices() = default;

  // The path of an existing file the user chose, or none when the panel was cancelled.
  virtual std::optional<QString> chooseFileToOpen(FileKind kind) = 0;
  // The path the user chose to write (the panel may create folders), or none when cancelled.
  virtual std::optional<QString> chooseFileToSave(FileKind kind, const QString& proposedName) = 0;
  // "Save the current object list?" with Save…, Don't Save and Cancel.
  virtual ReplaceAnswer askToSaveBeforeReplacing() = 0;
};

}  // namespace korvane
