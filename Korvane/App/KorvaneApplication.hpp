#pragma once

#include <QObject>
#include <memory>

namespace korvane {

class QuitSignals;
class SimulatorModel;
class UpdateChecker;
class UpdatePresenter;
class WindowCoordinator;

// The running program: the one model, its windows, the quit signals and the order of the end
// (stop the device, write the project, then leave the event loop).
class KorvaneApplication : public QObject {
  Q_OBJECT

 public:
  KorvaneApplication();
  ~KorvaneApplication() override;

  void launch();

 private:
  std::unique_ptr<SimulatorModel> model_;
  std::unique_ptr<WindowCoordinator> windows_;
  std::unique_ptr<UpdatePresenter> updatePresenter_;
  std::unique_ptr<UpdateChecker> updateChecker_;
  QuitSignals* quitSignals_ = nullptr;
};

}  // namespace korvane
