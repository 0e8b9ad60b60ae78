#include "Korvane/App/KorvaneApplication.hpp"

#include <QApplication>
#include <QTimer>

#include "Korvane/App/QuitSignals.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Model/UpdateChecker.hpp"
#include "Korvane/Views/CommandActions.hpp"
#include "Korvane/Views/MainWindow.hpp"
#include "Korvane/Views/MessageBoxUpdatePresenter.hpp"
#include "Korvane/Views/WindowCoordinator.hpp"

namespace korvane {

KorvaneApplication::KorvaneApplication() {
  model_ = std::make_unique<SimulatorModel>(ModelEnvironment::standard());
  windows_ = std::make_unique<WindowCoordinator>(*model_, model_->settings());
  quitSignals_ = new QuitSignals(this);
  updatePresenter_ = std::make_unique<MessageBoxUpdatePresenter>(windows_->mainWindow());
  updateChecker_ = std::make_unique<UpdateChecker>(model_->settings().store(), *updatePresenter_);
  windows_->actions().attachUpdateChecker(*updateChecker_);

  // The main window's end is the program's end; the help window alone never keeps it going.
  QApplication::setQuitOnLastWindowClosed(false);
  connect(windows_.get(), &WindowCoordinator::quitRequested, qApp, &QCoreApplication::quit,
          Qt::QueuedConnection);
  connect(quitSignals_, &QuitSignals::received, qApp, &QCoreApplication::quit);
  // Whatever ends the run (a window, Ctrl+Q, a signal, the session), stop and save first.
  connect(qApp, &QCoreApplication::aboutToQuit, windows_.get(), &WindowCoordinator::finish);
}

KorvaneApplication::~KorvaneApplication() {
  updateChecker_.reset();
  windows_.reset();
  model_.reset();
}

void KorvaneApplication::launch() {
  windows_->showMainWindow();
}

}  // namespace korvane
