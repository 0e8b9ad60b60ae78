#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/FrameDescription.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "Korvane/Model/DocumentLink.hpp"
#include "Korvane/Model/EngineEventInbox.hpp"
#include "Korvane/Model/EventBatch.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "Korvane/Model/ObjectList.hpp"
#include "Korvane/Model/OutOfServiceSync.hpp"
#include "Korvane/Model/RunLink.hpp"
#include "Korvane/Model/SimulationClock.hpp"
#include "Korvane/Model/TrafficLog.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/ObjectState.hpp"
#include "SimulatorCore/SimulatedObject.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

namespace korvane {

// The device while it runs: the engine and its inbox, the live values, the counters, the
// subscriptions, the communication state, the start problem, the simulations' clock, the
// out-of-service flags between the stored list and the engine, and the traffic log. It follows the
// project document through the link it implements and reaches the document only through the link it
// is given; it never holds the document itself.
//
// Main thread only: every entry point from elsewhere (engine events, timers) checks that it runs there.
class DeviceRun : public QObject, public DocumentLink, public EngineEventSink {
  Q_OBJECT

 public:
  // `version` is the one the device reports.
  explicit DeviceRun(std::string version, QObject* parent = nullptr);
  ~DeviceRun() override;

  // The way back to the project document; none: nothing to simulate, no report goes anywhere.
  void setLink(RunLink* link) { link_ = link; }

  SimulatorState state() const { return state_; }
  bool isRunning() const { return state_ == SimulatorState::running; }
  const std::map<bacnet::ObjectID, simulator::ObjectState>& live() const { return live_; }
  std::int64_t subscriptions() const { return subscriptions_; }
  bacnet::DeviceCommunicationControl::Mode communication() const { return communication_; }
  const SimulatorStatistics& statistics() const { return statistics_; }
  const std::optional<std::string>& startProblem() const { return startProblem_; }
  TrafficLog& log() { return *log_; }
  const TrafficLog& log() const { return *log_; }

  // The value the table shows: the live one while the device serves the object, else the stored one.
  double displayValue(const simulator::SimulatedObject& object) const;
  std::optional<std::uint8_t> livePriority(const simulator::SimulatedObject& object) const;

  // Nothing when the port text does not parse; a port that cannot be opened is the start problem.
  void start(ListenAddress address, const std::string& portText, const simulator::DeviceConfiguration& device,
             const std::vector<simulator::SimulatedObject>& objects);
  void stop();
  // Releasing empties every command priority of the object (nothing while stopped); the views
  // follow the engine's report.
  void releasePriorities(bacnet::ObjectID object);
  // Lets the device answer again after a client disabled its communication.
  void resetCommunication();
  // "address:port" where the device listens (or would).
  static std::string listenEndpointText(ListenAddress address, const std::string& portText);

  // The engine's events, one slice as one batch; they come through the inbox. Ignored while stopped.
  void takeEvents(const EngineEventSlice& slice) override;
  void simulationTick();

  void logSystemLine(const std::string& text);
  void clearLog();

  // The link from the project document.
  void replacingProject() override;
  void documentChanged(const DocumentChange& change) override;
  void userSetValue(bacnet::ObjectID object, double value) override;

 signals:
  void stateChanged();
  void liveChanged(const korvane::LiveChange& change);
  void subscriptionsChanged();
  void communicationChanged();
  void statisticsChanged();
  void startProblemChanged();

 private:
  using Backlog = EventBatch::Backlog;
  void handleEngineEvent(const simulator::SimulatorEngine::Event& event);
  void endEventBatch(Backlog backlog = Backlog::cleared);
  // Outside a batch of engine events, what changed is told at once.
  void endUnlessBatched();
  void logFrame(const simulator::SimulatorEngine::Frame& frame);
  void addLeftOutFrames(const SimulatorStatistics& counted, std::uint64_t frames);
  void applyState(const simulator::SimulatorEngine::Event::State& report);
  // With a link only.
  void takeFlagReport(const EventBatch::FlagReport& report);
  void setState(SimulatorState state);
  void setStatistics(SimulatorStatistics statistics);
  void setSubscriptions(std::int64_t count);
  void setCommunication(bacnet::DeviceCommunicationControl::Mode mode);
  void setStartProblem(std::optional<std::string> problem);
  void clearLive();

  RunLink* link_ = nullptr;
  std::string version_;
  SimulatorState state_ = SimulatorState::stopped;
  std::map<bacnet::ObjectID, simulator::ObjectState> live_;
  std::int64_t subscriptions_ = 0;
  bacnet::DeviceCommunicationControl::Mode communication_ = bacnet::DeviceCommunicationControl::Mode::enable;
  SimulatorStatistics statistics_;
  std::optional<std::string> startProblem_;

  // Within one batch of engine events, notifications and log lines wait for its end.
  EventBatch batch_;
  std::unique_ptr<TrafficLog> log_;
  SimulationClock clock_;
  OutOfServiceSync outOfService_;
  std::shared_ptr<EngineEventInbox> inbox_;
  std::shared_ptr<simulator::SimulatorEngine> engine_;
};

}  // namespace korvane
