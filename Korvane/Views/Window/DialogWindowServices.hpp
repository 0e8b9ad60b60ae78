#pragma once

#include <QPointer>
#include <QWidget>

#include "Korvane/Model/WindowServices.hpp"

namespace korvane {

// The model's file panels and its question before replacing the object list, as the desktop's
// file dialogs and a message box over the main window.
class DialogWindowServices : public WindowServices {
 public:
  explicit DialogWindowServices(QWidget& window) : window_(&window) {}

  std::optional<QString> chooseFileToOpen(FileKind kind) override;
  std::optional<QString> chooseFileToSave(FileKind kind, const QString& proposedName) override;
  ReplaceAnswer askToSaveBeforeReplacing() override;

 private:
  QPointer<QWidget> window_;
};

}  // namespace korvane
