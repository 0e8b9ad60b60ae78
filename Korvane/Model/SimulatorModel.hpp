#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "Korvane/Model/AppSettings.hpp"
#include "Korvane/Model/DeviceRun.hpp"
#include "Korvane/Model/EventBatch.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "Korvane/Model/ProjectCommands.hpp"
#include "Korvane/Model/ProjectDocument.hpp"
#include "Korvane/Model/SimulatorProject.hpp"
#include "Korvane/Model/TrafficLog.hpp"
#include "Korvane/Model/WindowServices.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/ObjectState.hpp"
#include "SimulatorCore/SimulatedObject.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

namespace korvane {

class OutputBuffer;

// Where the model keeps its files and settings; the application uses standard(), tests a
// temporary folder and settings file of their own.
struct ModelEnvironment {
  // The folder of the application's own project file; none: no project file at all.
  std::optional<QString> dataFolder;
  std::shared_ptr<AppSettings> settings;
  // The version the device reports; the build's version by default.
  std::string version = KORVANE_VERSION;

  static ModelEnvironment standard();
};

// The application's one observable model: the state the views bind to. The project the user
// composes is the ProjectDocument's (with its commands, the ProjectCommands'), the device that runs
// it the DeviceRun's; the document reaches the run only through the link the run implements. The
// model holds the two, forwards to them and publishes their signals as its own; the log options it
// keeps in the settings.
//
// Main thread only. Every setter of a published property notifies on every assignment.
class SimulatorModel : public QObject {
  Q_OBJECT

 public:
  explicit SimulatorModel(ModelEnvironment environment, QObject* parent = nullptr);
  ~SimulatorModel() override;

  // Published state.
  ListenAddress listenAddress() const { return document_->listenAddress(); }
  const std::string& portText() const { return document_->portText(); }
  const simulator::DeviceConfiguration& device() const { return document_->device(); }
  const std::vector<simulator::SimulatedObject>& objects() const { return document_->objects(); }
  SimulatorState state() const { return run_->state(); }
  bool isRunning() const { return run_->isRunning(); }
  const std::map<bacnet::ObjectID, simulator::ObjectState>& live() const { return run_->live(); }
  std::int64_t subscriptions() const { return run_->subscriptions(); }
  bacnet::DeviceCommunicationControl::Mode communication() const { return run_->communication(); }
  const SimulatorStatistics& statistics() const { return run_->statistics(); }
  bool outputIsEmpty() const { return run_->log().isEmpty(); }
  const std::optional<std::string>& startProblem() const { return run_->startProblem(); }
  const std::optional<std::string>& errorMessage() const { return document_->errorMessage(); }
  bool autoscroll() const { return run_->log().autoscroll(); }
  bool showTimestamps() const { return run_->log().showTimestamps(); }
  bool showRawFrames() const { return run_->log().showRawFrames(); }

  void setListenAddress(ListenAddress address) { document_->setListenAddress(address); }
  void setPortText(std::string text) { document_->setPortText(std::move(text)); }
  void setDevice(simulator::DeviceConfiguration device) { document_->setDevice(std::move(device)); }
  void setObjects(std::vector<simulator::SimulatedObject> objects) {
    document_->setObjects(std::move(objects));
  }
  // Replaces the first object with the same id (one assignment of the list); nothing when none has it.
  void replaceObject(const simulator::SimulatedObject& object) { document_->replaceObject(object); }
  void setErrorMessage(std::optional<std::string> message) { document_->setErrorMessage(std::move(message)); }
  void setAutoscroll(bool on);
  void setShowTimestamps(bool on);
  void setShowRawFrames(bool on);

  // The window's panels and questions; without them open/save/export do nothing.
  void setWindowServices(WindowServices* services) { commands_->setWindowServices(services); }

  OutputBuffer& output() { return run_->log().output(); }
  AppSettings& settings() { return *settings_; }
  // The running device's own operations that views ask for. Releasing empties every command
  // priority of the object (nothing while stopped); the views follow the engine's report.
  void releasePriorities(bacnet::ObjectID object) { run_->releasePriorities(object); }
  // Lets the device answer again after a client disabled its communication.
  void resetCommunication() { run_->resetCommunication(); }

  // Run control.
  void start();
  void stop() { run_->stop(); }
  std::string listenEndpointText() const;
  std::string deviceDisplayName() const { return document_->deviceDisplayName(); }

  // Engine events; normally reached through the engine's executor.
  void handleEngineEvent(const simulator::SimulatorEngine::Event& event) {
    run_->takeEvents({.events = {event}});
  }
  void simulationTick() { run_->simulationTick(); }

  // The log.
  void logSystemLine(const std::string& text) { run_->logSystemLine(text); }
  void clearLog() { run_->clearLog(); }

  // Object list editing (each edit one assignment of the list).
  simulator::UUID addObject(simulator::ObjectKind kind, std::optional<simulator::UUID> after = std::nullopt) {
    return document_->addObject(kind, after);
  }
  void duplicateObjects(const std::vector<simulator::UUID>& ids) { document_->duplicateObjects(ids); }
  void deleteObjects(const std::set<simulator::UUID>& ids) { document_->deleteObjects(ids); }
  void changeKind(const simulator::UUID& id, simulator::ObjectKind kind) { document_->changeKind(id, kind); }
  void setValue(const simulator::UUID& id, double value) { document_->setValue(id, value); }
  double displayValue(const simulator::SimulatedObject& object) const { return run_->displayValue(object); }
  std::optional<std::uint8_t> livePriority(const simulator::SimulatedObject& object) const {
    return run_->livePriority(object);
  }
  std::set<simulator::UUID> conflictingObjectIDs() const { return document_->list().conflictingObjectIDs(); }
  std::uint32_t nextFreeInstance(simulator::ObjectKind kind,
                                 std::optional<simulator::UUID> leavingOut = std::nullopt) const {
    return document_->list().nextFreeInstance(kind, leavingOut);
  }
  // The first object with the id, if any.
  const simulator::SimulatedObject* object(const simulator::UUID& id) const {
    return document_->list().object(id);
  }

  // The project.
  SimulatorProject currentProject() const { return document_->currentProject(); }
  void scheduleAutosave() { document_->scheduleAutosave(); }
  void saveNow() { document_->saveNow(); }
  void openProject();
  bool saveProjectAs();
  void newProject();
  void loadExampleProject();
  bool confirmDiscardChanges();
  bool isUnchangedExample() const { return document_->isUnchangedExample(); }
  void load(const SimulatorProject& project) { document_->load(project); }

  // Exports.
  void exportObjectsCSV();
  void saveLog();

 signals:
  void listenAddressChanged();
  void portTextChanged();
  void deviceChanged();
  void objectsChanged();
  void stateChanged();
  void liveChanged(const korvane::LiveChange& change);
  void subscriptionsChanged();
  void communicationChanged();
  void statisticsChanged();
  void outputIsEmptyChanged();
  void startProblemChanged();
  void errorMessageChanged();
  void autoscrollChanged();
  void showTimestampsChanged();
  void showRawFramesChanged();

 private:
  std::shared_ptr<AppSettings> settings_;
  // The run first: the document writes to its log from its construction until it is gone.
  std::unique_ptr<DeviceRun> run_;
  std::unique_ptr<ProjectDocument> document_;
  std::unique_ptr<ProjectCommands> commands_;
};

}  // namespace korvane
