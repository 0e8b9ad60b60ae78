#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "Korvane/Model/SimulatorModel.hpp"

namespace korvane::testing {

// A model whose project file and settings live in a temporary folder of its own.
struct ModelFixture {
  QTemporaryDir folder;
  std::unique_ptr<SimulatorModel> model;

  QString dataFolder() const { return folder.filePath(QStringLiteral("data")); }
  QString projectPath() const { return folder.filePath(QStringLiteral("data/project.json")); }

  ModelEnvironment environment() const {
    ModelEnvironment environment;
    environment.dataFolder = dataFolder();
    environment.settings = AppSettings::inFile(folder.filePath(QStringLiteral("settings.ini")));
    environment.version = "9.8";
    return environment;
  }

  SimulatorModel& make() {
    model = std::make_unique<SimulatorModel>(environment());
    return *model;
  }
};

// Spins the event loop until `done` holds or `milliseconds` pass; true when it held.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  const auto deadline = QDateTime::currentMSecsSinceEpoch() + milliseconds;
  while (!done()) {
    if (QDateTime::currentMSecsSinceEpoch() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace korvane::testing
