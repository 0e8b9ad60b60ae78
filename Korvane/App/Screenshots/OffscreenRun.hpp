#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdint>
#include <string>

#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "Korvane/Views/Window/WindowCoordinator.hpp"

// What the renderers that show a running simulator offscreen share.
namespace korvane::screenshots {

// Runs the event loop for a while, so the engine's events reach the window and layouts settle.
inline void spin(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A loopback port that no socket holds now.
inline std::uint16_t freePort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// The program as a user starts it, over files and settings of its own in a temporary folder: the
// example project set to the given loopback port, the log shown, the main window open.
class OffscreenSimulator {
 public:
  explicit OffscreenSimulator(std::uint16_t port) {
    model_.setPortText(std::to_string(port));
    windows_.showMainWindow();
  }

  SimulatorModel& model() { return model_; }
  MainWindow& window() { return windows_.mainWindow(); }

 private:
  static ModelEnvironment environmentIn(const QTemporaryDir& folder) {
    ModelEnvironment environment;
    environment.dataFolder = folder.filePath(QStringLiteral("data"));
    environment.settings = AppSettings::inFile(folder.filePath(QStringLiteral("settings.ini")));
    environment.settings->setBoolean(AppSettings::showLogKey, true);
    return environment;
  }

  QTemporaryDir folder_;
  ModelParts parts_{environmentIn(folder_)};
  SimulatorModel model_{parts_};
  WindowCoordinator windows_{model_, parts_.settings()};
};

}  // namespace korvane::screenshots
