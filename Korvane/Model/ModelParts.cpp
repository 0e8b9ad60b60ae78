#include "Korvane/Model/ModelParts.hpp"

#include <QStandardPaths>

namespace korvane {

ModelEnvironment ModelEnvironment::standard() {
  ModelEnvironment environment;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!data.isEmpty()) environment.dataFolder = data + QStringLiteral("/Korvane");
  environment.settings = AppSettings::standard();
  return environment;
}

ModelParts::ModelParts(ModelEnvironment environment)
    : settings_(environment.settings ? environment.settings : AppSettings::standard()),
      run_(std::make_unique<DeviceRun>(environment.version)) {
  // The log's options before the document's first line.
  run_->log().setOptions(settings_->logOptions());
  document_ =
      std::make_unique<ProjectDocument>(environment.dataFolder, environment.folderLock,
                                        [this](const std::string& line) { run_->logSystemLine(line); });
  commands_ = std::make_unique<ProjectCommands>(*document_);
  document_->setLink(run_.get());
  run_->setLink(document_.get());
}

ModelParts::~ModelParts() {
  // Neither part tells the other anything once one of them starts to go.
  document_->setLink(nullptr);
  run_->setLink(nullptr);
}

}  // namespace korvane
