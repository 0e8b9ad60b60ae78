#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "Korvane/Model/AppSettings.hpp"
#include "Korvane/Model/DataFolderLock.hpp"
#include "Korvane/Model/DeviceRun.hpp"
#include "Korvane/Model/ProjectCommands.hpp"
#include "Korvane/Model/ProjectDocument.hpp"

namespace korvane {

// Where the model keeps its files and settings; the application uses standard(), tests a
// temporary folder and settings file of their own.
struct ModelEnvironment {
  // The folder of the application's own project file; none: no project file at all.
  std::optional<QString> dataFolder;
  // The running copy's claim on that folder (see DataFolderLock); none: nothing guards it.
  std::shared_ptr<DataFolderLock> folderLock = nullptr;
  std::shared_ptr<AppSettings> settings;
  // The version the device reports; the build's version by default.
  std::string version = KORVANE_VERSION;

  static ModelEnvironment standard();
};

// The application model's parts, built from the environment and linked to each other: the settings,
// the device run with its log (its options as the settings keep them), the project document and its
// commands. The document and the run reach each other only through their links. The SimulatorModel
// publishes the parts to the views; tests reach each part here.
//
// Main thread only.
class ModelParts {
 public:
  explicit ModelParts(ModelEnvironment environment);
  ~ModelParts();
  ModelParts(const ModelParts&) = delete;
  ModelParts& operator=(const ModelParts&) = delete;

  AppSettings& settings() { return *settings_; }
  DeviceRun& run() { return *run_; }
  ProjectDocument& document() { return *document_; }
  ProjectCommands& commands() { return *commands_; }

 private:
  std::shared_ptr<AppSettings> settings_;
  // The run first: the document writes to its log from its construction until it is gone.
  std::unique_ptr<DeviceRun> run_;
  std::unique_ptr<ProjectDocument> document_;
  std::unique_ptr<ProjectCommands> commands_;
};

}  // namespace korvane
