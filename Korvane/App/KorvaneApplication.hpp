#pragma once

#include <QObject>
#include <QTranslator>
#include <memory>

#include "Korvane/Model/UpdateChecker.hpp"

namespace korvane {

class ModelParts;
class QuitSignals;
class SimulatorModel;
class UpdatePresenter;
class WindowCoordinator;

// The running program: the one model (over its parts), its windows, the quit signals and the order of the end
// (stop the device, write the project, then leave the event loop).
class KorvaneApplication : public QObject {
  Q_OBJECT

 public:
  // Names the program for the desktop and for its settings; runs before the QApplication exists.
  static void nameApplication();

  // `updates` says where the update check looks; the program uses the built-in feed.
  explicit KorvaneApplication(UpdateCheckerSetup updates = {});
  ~KorvaneApplication() override;

  // Shows the main window and asks for the launch update check.
  void launch();
  // Brings the main window to the front, restored when it was minimized: a later launch asked.
  void showMainWindow();

 private:
  std::unique_ptr<QTranslator> qtTranslations_;
  std::unique_ptr<ModelParts> modelParts_;
  std::unique_ptr<SimulatorModel> model_;
  std::unique_ptr<WindowCoordinator> windows_;
  std::unique_ptr<UpdatePresenter> updatePresenter_;
  std::unique_ptr<UpdateChecker> updateChecker_;
  QuitSignals* quitSignals_ = nullptr;
};

}  // namespace korvane
