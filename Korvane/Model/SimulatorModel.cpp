/*
 * Fronts the document, the run and the project commands for the views. The constructor relays
 * their signals, and the log's, as the model's own, so views connect only to the model. Setters
 * and commands are forwarded unchanged. Start takes the document's address, port, device and
 * objects as they are at that call. Each window command checks the main thread before handing on.
 */
#include "Korvane/Model/SimulatorModel.hpp"

namespace korvane {

SimulatorModel::SimulatorModel(ModelParts& parts, QObject* parent)
    : QObject(parent),
      settings_(parts.settings()),
      run_(parts.run()),
      document_(parts.document()),
      commands_(parts.commands()) {
  // Signal-to-signal connections re-emit with the same arguments, so liveChanged carries the run's
  // change through unchanged.
  connect(&document_, &ProjectDocument::listenAddressChanged, this, &SimulatorModel::listenAddressChanged);
  connect(&document_, &ProjectDocument::portTextChanged, this, &SimulatorModel::portTextChanged);
  connect(&document_, &ProjectDocument::deviceChanged, this, &SimulatorModel::deviceChanged);
  connect(&document_, &ProjectDocument::objectsChanged, this, &SimulatorModel::objectsChanged);
  connect(&document_, &ProjectDocument::errorMessageChanged, this, &SimulatorModel::errorMessageChanged);
  connect(&run_, &DeviceRun::stateChanged, this, &SimulatorModel::stateChanged);
  connect(&run_, &DeviceRun::liveChanged, this, &SimulatorModel::liveChanged);
  connect(&run_, &DeviceRun::subscriptionsChanged, this, &SimulatorModel::subscriptionsChanged);
  connect(&run_, &DeviceRun::communicationChanged, this, &SimulatorModel::communicationChanged);
  connect(&run_, &DeviceRun::statisticsChanged, this, &SimulatorModel::statisticsChanged);
  connect(&run_, &DeviceRun::startProblemChanged, this, &SimulatorModel::startProblemChanged);
  // The log's emptiness is published under the model's own name, outputIsEmptyChanged.
  connect(&run_.log(), &TrafficLog::isEmptyChanged, this, &SimulatorModel::outputIsEmptyChanged);
}

// There is no comparison: the log takes the options first, then views are told, then the settings
// store them, even when nothing changed.
void SimulatorModel::setLogOptions(const LogOptions& options) {
  run_.log().setOptions(options);
  emit logOptionsChanged();
  settings_.setLogOptions(options);
}

void SimulatorModel::start() {
  // The run receives copies of what the document holds at this moment; edits made after this call
  // are not part of this call.
  run_.start(document_.listenAddress(), document_.portText(), document_.device(), document_.objects());
}

std::string SimulatorModel::listenEndpointText() const {
  return DeviceRun::listenEndpointText(document_.listenAddress(), document_.portText());
}

// The window's commands.

void SimulatorModel::openProject() {
  requireMainThread(*this);
  commands_.openProject();
}

bool SimulatorModel::saveProjectAs() {
  requireMainThread(*this);
  return commands_.saveProjectAs();
}

void SimulatorModel::newProject() {
  requireMainThread(*this);
  commands_.newProject();
}

void SimulatorModel::loadExampleProject() {
  requireMainThread(*this);
  commands_.loadExampleProject();
}

void SimulatorModel::exportObjectsCSV() {
  requireMainThread(*this);
  // The CSV's value column comes from displayValue, the same value the views show.
  commands_.exportObjectsCSV(
      [this](const simulator::SimulatedObject& object) { return displayValue(object); });
}

void SimulatorModel::saveLog() {
  requireMainThread(*this);
  // The commands choose the path; the lambda writes the log there and returns its error, if any.
  commands_.saveLog([this](const QString& path) { return run_.log().saveTo(path); });
}

}  // namespace korvane
