#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "Korvane/Model/EventBatch.hpp"
#include "Korvane/Model/ModelParts.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "Korvane/Model/WindowServices.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

class OutputBuffer;

// The application's one observable model: the state the views bind to. The project the user
// composes is the ProjectDocument's (with its commands, the ProjectCommands'), the device that runs
// it the DeviceRun's; ModelParts builds the two and links them. The model forwards the views' calls
// to them and publishes their signals as its own; the log options it keeps as one value, in the log
// and in the settings.
//
// Main thread only. Every setter of a published property notifies on every assignment.
class SimulatorModel : public QObject {
  Q_OBJECT

 public:
  explicit SimulatorModel(ModelParts& parts, QObject* parent = nullptr);

  // Published state.
  ListenAddress listenAddress() const { return document_.listenAddress(); }
  const std::string& portText() const { return document_.portText(); }
  const simulator::DeviceConfiguration& device() const { return document_.device(); }
  const std::vector<simulator::SimulatedObject>& objects() const { return document_.objects(); }
  SimulatorState state() const { return run_.state(); }
  bool isRunning() const { return run_.isRunning(); }
  std::int64_t subscriptions() const { return run_.subscriptions(); }
  bacnet::DeviceCommunicationControl::Mode communication() const { return run_.communication(); }
  const SimulatorStatistics& statistics() const { return run_.statistics(); }
  bool outputIsEmpty() const { return run_.log().isEmpty(); }
  const std::optional<std::string>& startProblem() const { return run_.startProblem(); }
  const std::optional<std::string>& errorMessage() const { return document_.errorMessage(); }
  LogOptions logOptions() const { return run_.log().options(); }

  void setListenAddress(ListenAddress address) { document_.setListenAddress(address); }
  void setPortText(std::string text) { document_.setPortText(std::move(text)); }
  void setDevice(simulator::DeviceConfiguration device) { document_.setDevice(std::move(device)); }
  // Replaces the first object with the same id (one assignment of the list); nothing when none has it.
  void replaceObject(const simulator::SimulatedObject& object) { document_.replaceObject(object); }
  void setErrorMessage(std::optional<std::string> message) { document_.setErrorMessage(std::move(message)); }
  // Followed by the log from now on and stored in the settings, also when nothing changed.
  void setLogOptions(const LogOptions& options);

  // The window's panels and questions; without them open/save/export do nothing.
  void setWindowServices(WindowServices* services) { commands_.setWindowServices(services); }

  OutputBuffer& output() { return run_.log().output(); }
  // The running device's own operations that views ask for. Releasing empties every command
  // priority of the object (nothing while stopped); the views follow the engine's report.
  void releasePriorities(bacnet::ObjectID object) { run_.releasePriorities(object); }
  // Lets the device answer again after a client disabled its communication.
  void resetCommunication() { run_.resetCommunication(); }

  // Run control.
  void start();
  void stop() { run_.stop(); }
  std::string listenEndpointText() const;
  std::string deviceDisplayName() const { return document_.deviceDisplayName(); }

  // Empties the log and zeroes the footer's counters.
  void clearLog() { run_.clearLog(); }

  // Object list editing (each edit one assignment of the list).
  simulator::UUID addObject(simulator::ObjectKind kind, std::optional<simulator::UUID> after = std::nullopt) {
    return document_.addObject(kind, after);
  }
  void duplicateObjects(const std::vector<simulator::UUID>& ids) { document_.duplicateObjects(ids); }
  void deleteObjects(const std::set<simulator::UUID>& ids) { document_.deleteObjects(ids); }
  void changeKind(const simulator::UUID& id, simulator::ObjectKind kind) { document_.changeKind(id, kind); }
  void setValue(const simulator::UUID& id, double value) { document_.setValue(id, value); }
  double displayValue(const simulator::SimulatedObject& object) const { return run_.displayValue(object); }
  std::optional<std::uint8_t> livePriority(const simulator::SimulatedObject& object) const {
    return run_.livePriority(object);
  }
  std::set<simulator::UUID> conflictingObjectIDs() const { return document_.list().conflictingObjectIDs(); }
  // The first object with the id, if any.
  const simulator::SimulatedObject* object(const simulator::UUID& id) const {
    return document_.list().object(id);
  }

  // The project.
  void saveNow(SaveOccasion occasion = SaveOccasion::change) { document_.saveNow(occasion); }
  void openProject();
  bool saveProjectAs();
  void newProject();
  void loadExampleProject();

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
  void logOptionsChanged();

 private:
  AppSettings& settings_;
  DeviceRun& run_;
  ProjectDocument& document_;
  ProjectCommands& commands_;
};

}  // namespace korvane
