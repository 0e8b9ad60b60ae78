#pragma once

#include <QObject>
#include <QTranslator>
#include <memory>
#include <optional>

#include "Korvane/Model/UpdateChecker.hpp"

namespace korvane {

class DataFolderLock;
class ModelParts;
class QuitSignals;
class RunningCopy;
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

  // Whether this launch runs: it does when it claims the data folder of `copy` (or the folder cannot
  // be opened at all, so no copy can have a project there). Else it ends with the code given, without
  // reading or writing anything of the project: another copy holds the project and was asked to show
  // its window, or, when it did not answer (it hangs, or it listens where this launch cannot reach
  // it), a message box said that Korvane is already running with the project and where its data
  // folder is; or the folder opens but cannot be locked, and a message box said so and why.
  static std::optional<int> endUnlessFirstCopy(RunningCopy& copy);

  // `updates` says where the update check looks; the program uses the built-in feed. `folderLock`:
  // the running copy's claim on the data folder (RunningCopy::lock); none: nothing guards it.
  explicit KorvaneApplication(UpdateCheckerSetup updates = {},
                              std::shared_ptr<DataFolderLock> folderLock = nullptr);
  ~KorvaneApplication() override;

  // Shows the main window and asks for the launch update check.
  void launch();
  // Brings the main window to the front, restored when it was minimized: a later launch asked.
  void showMainWindow();

 signals:
  // The program begins to end, whatever ends it (a window, Ctrl+Q, a quit signal, the session): the
  // device is stopped and the project written next.
  void ending();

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
