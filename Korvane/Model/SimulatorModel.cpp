#include "Korvane/Model/SimulatorModel.hpp"

#include <QStandardPaths>

namespace korvane {

ModelEnvironment ModelEnvironment::standard() {
  ModelEnvironment environment;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!data.isEmpty()) environment.dataFolder = data + QStringLiteral("/Korvane");
  environment.settings = AppSettings::standard();
  return environment;
}

SimulatorModel::SimulatorModel(ModelEnvironment environment, QObject* parent)
    : QObject(parent), settings_(environment.settings ? environment.settings : AppSettings::standard()) {
  run_ = std::make_unique<DeviceRun>(environment.version);
  // The log's options before the document's first line.
  TrafficLog& log = run_->log();
  log.setAutoscroll(settings_->boolean(AppSettings::autoscrollKey, true));
  log.setShowTimestamps(settings_->boolean(AppSettings::showTimestampsKey, true));
  log.setShowRawFrames(settings_->boolean(AppSettings::showRawFramesKey, false));
  document_ = std::make_unique<ProjectDocument>(
      environment.dataFolder, [this](const std::string& line) { run_->logSystemLine(line); });
  commands_ = std::make_unique<ProjectCommands>(*document_);
  document_->setLink(run_.get());
  run_->setLink(document_.get());

  connect(document_.get(), &ProjectDocument::listenAddressChanged, this,
          &SimulatorModel::listenAddressChanged);
  connect(document_.get(), &ProjectDocument::portTextChanged, this, &SimulatorModel::portTextChanged);
  connect(document_.get(), &ProjectDocument::deviceChanged, this, &SimulatorModel::deviceChanged);
  connect(document_.get(), &ProjectDocument::objectsChanged, this, &SimulatorModel::objectsChanged);
  connect(document_.get(), &ProjectDocument::errorMessageChanged, this, &SimulatorModel::errorMessageChanged);
  connect(run_.get(), &DeviceRun::stateChanged, this, &SimulatorModel::stateChanged);
  connect(run_.get(), &DeviceRun::liveChanged, this, &SimulatorModel::liveChanged);
  connect(run_.get(), &DeviceRun::subscriptionsChanged, this, &SimulatorModel::subscriptionsChanged);
  connect(run_.get(), &DeviceRun::communicationChanged, this, &SimulatorModel::communicationChanged);
  connect(run_.get(), &DeviceRun::statisticsChanged, this, &SimulatorModel::statisticsChanged);
  connect(run_.get(), &DeviceRun::startProblemChanged, this, &SimulatorModel::startProblemChanged);
  connect(&log, &TrafficLog::isEmptyChanged, this, &SimulatorModel::outputIsEmptyChanged);
}

SimulatorModel::~SimulatorModel() {
  // The document stops telling the run before the run goes.
  document_->setLink(nullptr);
  run_->setLink(nullptr);
}

void SimulatorModel::setAutoscroll(bool on) {
  run_->log().setAutoscroll(on);
  emit autoscrollChanged();
  settings_->setBoolean(AppSettings::autoscrollKey, on);
}

void SimulatorModel::setShowTimestamps(bool on) {
  run_->log().setShowTimestamps(on);
  emit showTimestampsChanged();
  settings_->setBoolean(AppSettings::showTimestampsKey, on);
}

void SimulatorModel::setShowRawFrames(bool on) {
  run_->log().setShowRawFrames(on);
  emit showRawFramesChanged();
  settings_->setBoolean(AppSettings::showRawFramesKey, on);
}

void SimulatorModel::start() {
  run_->start(document_->listenAddress(), document_->portText(), document_->device(), document_->objects());
}

std::string SimulatorModel::listenEndpointText() const {
  return DeviceRun::listenEndpointText(document_->listenAddress(), document_->portText());
}

// The window's commands.

bool SimulatorModel::confirmDiscardChanges() {
  requireMainThread(*this);
  return commands_->confirmDiscardChanges();
}

void SimulatorModel::openProject() {
  requireMainThread(*this);
  commands_->openProject();
}

bool SimulatorModel::saveProjectAs() {
  requireMainThread(*this);
  return commands_->saveProjectAs();
}

void SimulatorModel::newProject() {
  requireMainThread(*this);
  commands_->newProject();
}

void SimulatorModel::loadExampleProject() {
  requireMainThread(*this);
  commands_->loadExampleProject();
}

void SimulatorModel::exportObjectsCSV() {
  requireMainThread(*this);
  commands_->exportObjectsCSV(
      [this](const simulator::SimulatedObject& object) { return displayValue(object); });
}

void SimulatorModel::saveLog() {
  requireMainThread(*this);
  commands_->saveLog([this](const QString& path) { return run_->log().saveTo(path); });
}

}  // namespace korvane
