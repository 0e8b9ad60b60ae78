// The project: what the model holds as one, the unchanged example, the loading rule, and the
// autosave and window commands it hands on.

#include "BACnetCore/BACnetPort.hpp"
#include "Korvane/Model/Autosave.hpp"
#include "Korvane/Model/ProjectCommands.hpp"
#include "Korvane/Model/SimulatorModel.hpp"

namespace korvane {

namespace {

// Taken by value so a's revision can be overwritten: two devices that differ only in revision
// compare equal.
bool equalIgnoringRevision(simulator::DeviceConfiguration a, simulator::DeviceConfiguration b) {
  a.databaseRevision = b.databaseRevision;
  return a == b;
}

// Compares position by position, so the same objects in another order are unequal; each copy of b
// takes a's id first, so ids never decide.
bool equalIgnoringIds(const std::vector<simulator::SimulatedObject>& a,
                      const std::vector<simulator::SimulatedObject>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto other = b[i];
    other.id = a[i].id;
    if (!(a[i] == other)) return false;
  }
  return true;
}

}  // namespace

SimulatorProject SimulatorModel::currentProject() const {
  SimulatorProject project;
  project.listenAddress = listenAddress_;
  // A port text that does not parse is saved as the default port.
  project.port = bacnet::BACnetPort::parse(portText_).value_or(SimulatorProject::defaultPort);
  project.device = device_;
  project.objects = objects();
  return project;
}

void SimulatorModel::scheduleAutosave() {
  autosave_->schedule();
}

void SimulatorModel::saveNow() {
  requireMainThread();
  autosave_->saveNow();
}

bool SimulatorModel::isUnchangedExample() const {
  // True while the device and objects still match the example, apart from the revision and the
  // object ids.
  const SimulatorProject example = SimulatorProject::example();
  return equalIgnoringRevision(device_, example.device) && equalIgnoringIds(objects(), example.objects);
}

// The window's commands.

bool SimulatorModel::confirmDiscardChanges() {
  requireMainThread();
  return projectCommands_->confirmDiscardChanges();
}

void SimulatorModel::openProject() {
  requireMainThread();
  projectCommands_->openProject();
}

bool SimulatorModel::saveProjectAs() {
  requireMainThread();
  return projectCommands_->saveProjectAs();
}

void SimulatorModel::newProject() {
  requireMainThread();
  projectCommands_->newProject();
}

void SimulatorModel::loadExampleProject() {
  requireMainThread();
  projectCommands_->loadExampleProject();
}

void SimulatorModel::load(const SimulatorProject& project) {
  requireMainThread();
  if (isRunning()) stop();
  // Unsigned: 4294967295 plus one is 0.
  const std::uint32_t revision = std::max(device_.databaseRevision, project.device.databaseRevision) + 1;
  // With the guard held, the change rule raises no revision for each setter below and schedules no
  // autosave of its own.
  raisingRevision_ = true;
  setListenAddress(project.listenAddress);
  setPortText(korvane::portText(project.port));
  auto device = project.device;
  device.databaseRevision = revision;
  setDevice(std::move(device));
  setObjects(project.objects);
  raisingRevision_ = false;
  // The guard skipped the rule's autosave, so one is scheduled here for the whole load.
  scheduleAutosave();
}

}  // namespace korvane
