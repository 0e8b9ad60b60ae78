#pragma once

#include <QTemporaryDir>
#include <memory>

#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Model/tests/SpinUntil.hpp"

namespace korvane::testing {

// A model whose project file and settings live in a temporary folder of its own, with its parts.
struct ModelFixture {
  QTemporaryDir folder;
  std::unique_ptr<ModelParts> parts;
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

  // A model afresh over the same files, as a relaunch would make it.
  SimulatorModel& make() {
    close();
    parts = std::make_unique<ModelParts>(environment());
    model = std::make_unique<SimulatorModel>(*parts);
    return *model;
  }
  // The model and its parts go, as at the program's end.
  void close() {
    model.reset();
    parts.reset();
  }
  ProjectDocument& document() { return parts->document(); }
  DeviceRun& run() { return parts->run(); }
};

}  // namespace korvane::testing
