#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <memory>

namespace korvane {

class AppSettings;
class CommandActions;
class MainWindow;
class SimulatorModel;

// The program's two windows, each existing at most once and brought to the front when asked for
// again, and the end of the run: closing the main window ends the program, even with the help
// window open, and the device is stopped and the project written before it goes.
class WindowCoordinator : public QObject {
  Q_OBJECT

 public:
  static constexpr QSize helpDefaultSize{900, 640};

  WindowCoordinator(SimulatorModel& model, AppSettings& settings, QObject* parent = nullptr);
  ~WindowCoordinator() override;

  CommandActions& actions() { return *actions_; }
  MainWindow& mainWindow() { return *main_; }
  // The help window when it is open, else null.
  QWidget* helpWindow() const { return help_; }

  void showMainWindow();
  void showHelpWindow();

  // Stops the device and writes the project, once; later calls do nothing.
  void finish();

 signals:
  // finish() begins: what follows (stopping the device, writing the project, the end) may take
  // seconds.
  void finishing();
  // The program should end now (after finish()).
  void quitRequested();

 private:
  SimulatorModel& model_;
  std::unique_ptr<CommandActions> actions_;
  std::unique_ptr<MainWindow> main_;
  QPointer<QWidget> help_;
  bool finished_ = false;
};

}  // namespace korvane
