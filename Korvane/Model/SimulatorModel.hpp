#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/FrameDescription.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "Korvane/Model/AppSettings.hpp"
#include "Korvane/Model/EventBatch.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "Korvane/Model/ObjectList.hpp"
#include "Korvane/Model/OutOfServiceSync.hpp"
#include "Korvane/Model/ProjectFile.hpp"
#include "Korvane/Model/SimulationClock.hpp"
#include "Korvane/Model/SimulatorProject.hpp"
#include "Korvane/Model/TrafficLog.hpp"
#include "Korvane/Model/WindowServices.hpp"
#include "Localization/Language.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/ObjectState.hpp"
#include "SimulatorCore/SimulatedObject.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

namespace korvane {

class OutputBuffer;
class EngineEventInbox;
class Autosave;
class ProjectCommands;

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

// The application's one observable model. It owns the engine, turns Start and Stop into engine
// calls and the engine's events into live values and counters, and publishes the project's parts.
// The rules of editing the list are the ObjectList's, the out-of-service flags between list and
// engine the OutOfServiceSync's, the log's lines the TrafficLog's, the simulations' timing the
// SimulationClock's, the application's own file the Autosave's, the window's project commands the
// ProjectCommands', what the exports hold the Exports', and what one batch of engine events changed
// the EventBatch's; the model holds them and forwards.
//
// Main thread only: every entry point from elsewhere (engine events, timers) checks that it runs
// there. Every setter of a published property notifies and runs its observer on every assignment.
class SimulatorModel : public QObject {
  Q_OBJECT

 public:
  explicit SimulatorModel(ModelEnvironment environment, QObject* parent = nullptr);
  ~SimulatorModel() override;

  // Published state.
  ListenAddress listenAddress() const { return listenAddress_; }
  const std::string& portText() const { return portText_; }
  const simulator::DeviceConfiguration& device() const { return device_; }
  const std::vector<simulator::SimulatedObject>& objects() const { return list_.objects(); }
  SimulatorState state() const { return state_; }
  bool isRunning() const { return state_ == SimulatorState::running; }
  const std::map<bacnet::ObjectID, simulator::ObjectState>& live() const { return live_; }
  std::int64_t subscriptions() const { return subscriptions_; }
  bacnet::DeviceCommunicationControl::Mode communication() const { return communication_; }
  const SimulatorStatistics& statistics() const { return statistics_; }
  bool outputIsEmpty() const { return log_->isEmpty(); }
  const std::optional<std::string>& startProblem() const { return startProblem_; }
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  bool autoscroll() const { return log_->autoscroll(); }
  bool showTimestamps() const { return log_->showTimestamps(); }
  bool showRawFrames() const { return log_->showRawFrames(); }

  void setListenAddress(ListenAddress address);
  void setPortText(std::string text);
  void setDevice(simulator::DeviceConfiguration device);
  void setObjects(std::vector<simulator::SimulatedObject> objects);
  // Replaces the first object with the same id (one assignment of the list); nothing when none has it.
  void replaceObject(const simulator::SimulatedObject& object);
  void setErrorMessage(std::optional<std::string> message);
  void setAutoscroll(bool on);
  void setShowTimestamps(bool on);
  void setShowRawFrames(bool on);

  // The window's panels and questions; without them open/save/export do nothing.
  void setWindowServices(WindowServices* services);

  OutputBuffer& output() { return log_->output(); }
  AppSettings& settings() { return *settings_; }
  // The running device's own operations that views ask for. Releasing empties every command
  // priority of the object (nothing while stopped); the views follow the engine's report.
  void releasePriorities(bacnet::ObjectID object);
  // Lets the device answer again after a client disabled its communication.
  void resetCommunication();

  // Run control.
  void start();
  void stop();
  std::string listenEndpointText() const;
  std::string deviceDisplayName() const;

  // Engine events; normally reached through the engine's executor.
  void handleEngineEvent(const simulator::SimulatorEngine::Event& event);
  void simulationTick();

  // The log.
  void logSystemLine(const std::string& text);
  void clearLog();

  // Object list editing (each edit one assignment of the list).
  simulator::UUID addObject(simulator::ObjectKind kind, std::optional<simulator::UUID> after = std::nullopt);
  void duplicateObjects(const std::vector<simulator::UUID>& ids);
  void deleteObjects(const std::set<simulator::UUID>& ids);
  void changeKind(const simulator::UUID& id, simulator::ObjectKind kind);
  void setValue(const simulator::UUID& id, double value);
  double displayValue(const simulator::SimulatedObject& object) const;
  std::optional<std::uint8_t> livePriority(const simulator::SimulatedObject& object) const;
  std::set<simulator::UUID> conflictingObjectIDs() const;
  std::uint32_t nextFreeInstance(simulator::ObjectKind kind,
                                 std::optional<simulator::UUID> leavingOut = std::nullopt) const;
  // The first object with the id, if any.
  const simulator::SimulatedObject* object(const simulator::UUID& id) const;

  // The project.
  SimulatorProject currentProject() const;
  void scheduleAutosave();
  void saveNow();
  void openProject();
  bool saveProjectAs();
  void newProject();
  void loadExampleProject();
  bool confirmDiscardChanges();
  bool isUnchangedExample() const;
  void load(const SimulatorProject& project);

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
  friend class EngineEventInbox;

  void requireMainThread() const;
  using Backlog = EventBatch::Backlog;
  void beginEventBatch();
  void endEventBatch(Backlog backlog = Backlog::cleared);
  void logFrame(const simulator::SimulatorEngine::Frame& frame);
  void countFrame(const simulator::SimulatorEngine::Frame& frame, bacnet::FrameDescription::Kind kind);
  void addLeftOutFrames(const SimulatorStatistics& counted, std::uint64_t frames);
  // Outside a batch of engine events, what changed is told at once.
  void endUnlessBatched();
  void setState(SimulatorState state);
  void setStatistics(SimulatorStatistics statistics);
  void setSubscriptions(std::int64_t count);
  void setCommunication(bacnet::DeviceCommunicationControl::Mode mode);
  void setStartProblem(std::optional<std::string> problem);
  void setLiveEntry(bacnet::ObjectID object, const simulator::ObjectState& state);
  void clearLive();
  void applyOutOfServiceReport(bacnet::ObjectID object, bool outOfService);

  void deviceDidChange(const simulator::DeviceConfiguration& previous);
  void objectsDidChange(const std::vector<simulator::SimulatedObject>& previous);
  enum class EngineDefinitions { changed, unchanged };
  void raiseDatabaseRevisionIfNeeded(const simulator::DeviceConfiguration& oldDevice,
                                     const std::vector<simulator::SimulatedObject>& oldObjects,
                                     EngineDefinitions definitions = EngineDefinitions::changed);
  void assignList(ObjectList list);

  // Published state.
  ListenAddress listenAddress_ = ListenAddress::localhost;
  std::string portText_;
  simulator::DeviceConfiguration device_;
  ObjectList list_;
  SimulatorState state_ = SimulatorState::stopped;
  std::map<bacnet::ObjectID, simulator::ObjectState> live_;
  std::int64_t subscriptions_ = 0;
  bacnet::DeviceCommunicationControl::Mode communication_ = bacnet::DeviceCommunicationControl::Mode::enable;
  SimulatorStatistics statistics_;
  std::optional<std::string> startProblem_;
  std::optional<std::string> errorMessage_;

  // Plain members.
  ModelEnvironment environment_;
  std::shared_ptr<AppSettings> settings_;
  std::shared_ptr<EngineEventInbox> inbox_;
  std::shared_ptr<simulator::SimulatorEngine> engine_;
  std::unique_ptr<ProjectFile> projectFile_;
  std::unique_ptr<Autosave> autosave_;
  std::unique_ptr<ProjectCommands> projectCommands_;
  bool raisingRevision_ = false;
  WindowServices* window_ = nullptr;

  // Within one batch of engine events, notifications and log lines wait for its end.
  EventBatch batch_;
  std::unique_ptr<TrafficLog> log_;
  SimulationClock clock_;

  // The out-of-service flags between the stored list and the running engine.
  OutOfServiceSync outOfService_;
  bool applyingReport_ = false;
};

}  // namespace korvane

Q_DECLARE_METATYPE(korvane::LiveChange)
