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
// example project with the given port text, the main window open, with the log shown or as fresh
// settings have it.
class OffscreenSimulator {
 public:
  enum class LogPanel { shown, asSettingsSay };

  explicit OffscreenSimulator(const std::string& portText, LogPanel log = LogPanel::shown)
      : parts_(environmentIn(folder_, log)) {
    model_.setPortText(portText);
    windows_.showMainWindow();
  }

  SimulatorModel& model() { return model_; }
  MainWindow& window() { return windows_.mainWindow(); }

 private:
  static ModelEnvironment environmentIn(const QTemporaryDir& folder, LogPanel log) {
    ModelEnvironment environment;
    environment.dataFolder = folder.filePath(QStringLiteral("data"));
    environment.settings = AppSettings::inFile(folder.filePath(QStringLiteral("settings.ini")));
    if (log == LogPanel::shown) environment.settings->setBoolean(AppSettings::showLogKey, true);
    return environment;
  }

  QTemporaryDir folder_;
  ModelParts parts_;
  SimulatorModel model_{parts_};
  WindowCoordinator windows_{model_, parts_.settings()};
};

}  // namespace korvane::screenshots
