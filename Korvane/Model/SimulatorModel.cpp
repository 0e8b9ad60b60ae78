#include "Korvane/Model/SimulatorModel.hpp"

#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "BACnetCore/BACnetPort.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetIP/NetworkInterface.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "Korvane/Model/Autosave.hpp"
#include "Korvane/Model/EngineEventInbox.hpp"
#include "Korvane/Model/ProjectCommands.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using bacnet::DeviceCommunicationControl;
using simulator::SimulatedObject;
using simulator::SimulatorEngine;

namespace {

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

ModelEnvironment ModelEnvironment::standard() {
  ModelEnvironment environment;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!data.isEmpty()) environment.dataFolder = data + QStringLiteral("/Korvane");
  environment.settings = AppSettings::standard();
  return environment;
}

SimulatorModel::SimulatorModel(ModelEnvironment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      log_(std::make_unique<TrafficLog>(batch_)),
      clock_(*this, [this] { simulationTick(); }) {
  // Published state starts at its initial values (member initialisers); then the plain members.
  settings_ = environment_.settings ? environment_.settings : AppSettings::standard();
  inbox_ = std::make_shared<EngineEventInbox>(this);
  // Events are handed to the inbox on the engine's own thread, in its order; the inbox brings them
  // to the main thread.
  engine_ = SimulatorEngine::create([](std::function<void()> work) { work(); });
  connect(log_.get(), &TrafficLog::isEmptyChanged, this, &SimulatorModel::outputIsEmptyChanged);

  // The project: the application's own file, or the example when there is none to read.
  std::optional<SimulatorProject> project;
  if (environment_.dataFolder) {
    projectFile_ = std::make_unique<ProjectFile>(*environment_.dataFolder);
    project = projectFile_->read();
  }
  autosave_ = std::make_unique<Autosave>(
      projectFile_.get(), [this] { return currentProject(); },
      [this](const std::string& line) { logSystemLine(line); });
  projectCommands_ = std::make_unique<ProjectCommands>(*this);
  if (!project) project = SimulatorProject::example();
  listenAddress_ = project->listenAddress;
  portText_ = korvane::portText(project->port);
  device_ = project->device;
  list_ = ObjectList(project->objects);

  log_->setAutoscroll(settings_->boolean(AppSettings::autoscrollKey, true));
  log_->setShowTimestamps(settings_->boolean(AppSettings::showTimestampsKey, true));
  log_->setShowRawFrames(settings_->boolean(AppSettings::showRawFramesKey, false));
  // The user's own file could not be read: said once; the first save moves it aside.
  if (projectFile_ && projectFile_->holdsUnreadableFile())
    logSystemLine(l10n::Project::notAProject(QDir::toNativeSeparators(projectFile_->path()).toStdString()));

  // Last: the engine's events, held weakly.
  std::weak_ptr<EngineEventInbox> inbox = inbox_;
  engine_->setOnEvent([inbox](SimulatorEngine::Event&& event) {
    if (auto alive = inbox.lock()) alive->push(std::move(event));
  });
}

SimulatorModel::~SimulatorModel() {
  // The engine stops its thread before the inbox and the buffer go.
  engine_->setOnEvent({});
  engine_.reset();
}

void SimulatorModel::setWindowServices(WindowServices* services) {
  window_ = services;
  projectCommands_->setWindowServices(services);
}

void SimulatorModel::requireMainThread() const {
  // A programming error, so it stops every build, not only a debugging one.
  if (QThread::currentThread() != thread()) {
    std::fprintf(stderr, "SimulatorModel used off its thread\n");
    std::abort();
  }
}

// Published properties: every assignment notifies and runs its observer.

void SimulatorModel::setListenAddress(ListenAddress address) {
  requireMainThread();
  listenAddress_ = address;
  emit listenAddressChanged();
  scheduleAutosave();
}

void SimulatorModel::setPortText(std::string text) {
  requireMainThread();
  portText_ = std::move(text);
  emit portTextChanged();
  scheduleAutosave();
}

void SimulatorModel::setDevice(simulator::DeviceConfiguration device) {
  requireMainThread();
  simulator::DeviceConfiguration previous = std::exchange(device_, std::move(device));
  emit deviceChanged();
  deviceDidChange(previous);
}

void SimulatorModel::setObjects(std::vector<SimulatedObject> objects) {
  assignList(ObjectList(std::move(objects)));
}

void SimulatorModel::assignList(ObjectList list) {
  requireMainThread();
  const ObjectList previous = std::exchange(list_, std::move(list));
  emit objectsChanged();
  objectsDidChange(previous.objects());
}

void SimulatorModel::replaceObject(const SimulatedObject& object) {
  ObjectList edited = list_;
  if (edited.replace(object)) assignList(std::move(edited));
}

void SimulatorModel::setErrorMessage(std::optional<std::string> message) {
  errorMessage_ = std::move(message);
  emit errorMessageChanged();
}

void SimulatorModel::setAutoscroll(bool on) {
  log_->setAutoscroll(on);
  emit autoscrollChanged();
  settings_->setBoolean(AppSettings::autoscrollKey, on);
}

void SimulatorModel::setShowTimestamps(bool on) {
  log_->setShowTimestamps(on);
  emit showTimestampsChanged();
  settings_->setBoolean(AppSettings::showTimestampsKey, on);
}

void SimulatorModel::setShowRawFrames(bool on) {
  log_->setShowRawFrames(on);
  emit showRawFramesChanged();
  settings_->setBoolean(AppSettings::showRawFramesKey, on);
}

void SimulatorModel::setState(SimulatorState state) {
  state_ = state;
  emit stateChanged();
}

void SimulatorModel::setStatistics(SimulatorStatistics statistics) {
  statistics_ = statistics;
  if (batch_.isOpen()) {
    batch_.statisticsChanged();
  } else {
    emit statisticsChanged();
  }
}

void SimulatorModel::setSubscriptions(std::int64_t count) {
  subscriptions_ = count;
  emit subscriptionsChanged();
}

void SimulatorModel::setCommunication(DeviceCommunicationControl::Mode mode) {
  communication_ = mode;
  emit communicationChanged();
}

void SimulatorModel::setStartProblem(std::optional<std::string> problem) {
  startProblem_ = std::move(problem);
  emit startProblemChanged();
}

void SimulatorModel::setLiveEntry(bacnet::ObjectID object, const simulator::ObjectState& state) {
  live_[object] = state;
  batch_.liveChanged(object);
  endUnlessBatched();
}

void SimulatorModel::clearLive() {
  live_.clear();
  batch_.liveCleared();
  endUnlessBatched();
}

// Run control.

void SimulatorModel::start() {
  requireMainThread();
  if (isRunning()) return;
  const auto port = bacnet::BACnetPort::parse(portText_);
  if (!port) return;
  setStartProblem(std::nullopt);
  inbox_->discard();
  std::uint16_t bound = 0;
  try {
    bound =
        engine_->start(*port,
                       listenAddress_ == ListenAddress::localhost ? SimulatorEngine::Interfaces::loopbackOnly
                                                                  : SimulatorEngine::Interfaces::all,
                       device_, objects(), environment_.version);
  } catch (const bacnet::UDPLinkError& error) {
    setStartProblem(l10n::Notice::portUnavailable(
        portText_, error.reason().empty() ? error.description() : error.reason()));
    return;
  } catch (const std::exception& error) {
    setStartProblem(l10n::Notice::portUnavailable(portText_, error.what()));
    return;
  }
  outOfService_.started(objects());
  setState(SimulatorState::running);
  setStatistics({});
  setSubscriptions(0);
  const std::string address =
      replacingAll(listenEndpointText(), ":" + bacnet::decimal(*port), ":" + bacnet::decimal(bound));
  logSystemLine(l10n::Log::started(device_.instance, address));
  clock_.start();
  simulationTick();
}

void SimulatorModel::releasePriorities(bacnet::ObjectID object) {
  if (!isRunning()) return;
  engine_->clearPriorities(object);
}

void SimulatorModel::resetCommunication() {
  engine_->resetCommunication();
}

void SimulatorModel::stop() {
  requireMainThread();
  if (!isRunning()) return;
  clock_.stop();
  engine_->stop();
  inbox_->discard();
  outOfService_.stopped();
  setState(SimulatorState::stopped);
  clearLive();
  setSubscriptions(0);
  setCommunication(DeviceCommunicationControl::Mode::enable);
  logSystemLine(l10n::Log::stopped());
}

std::string SimulatorModel::listenEndpointText() const {
  std::uint32_t address = bacnet::IPEndpoint::loopbackAddress;
  if (listenAddress_ == ListenAddress::anyInterface) {
    const auto interfaces = bacnet::NetworkInterface::all();
    if (!interfaces.empty()) address = interfaces.front().address;
  }
  const std::uint16_t port = bacnet::BACnetPort::parse(portText_).value_or(SimulatorProject::defaultPort);
  return bacnet::IPEndpoint{address, port}.dottedAddress() + ":" + bacnet::decimal(port);
}

std::string SimulatorModel::deviceDisplayName() const {
  return device_.name.empty() ? l10n::Header::appName() : device_.name;
}

// Engine events.

void SimulatorModel::beginEventBatch() {
  batch_.begin();
}

void SimulatorModel::endUnlessBatched() {
  if (!batch_.isOpen()) endEventBatch();
}

void SimulatorModel::endEventBatch(Backlog backlog) {
  auto ended = batch_.end(backlog);
  if (!ended) return;
  log_->write(*ended);
  if (ended->statisticsChanged) emit statisticsChanged();
  if (ended->liveChange) emit liveChanged(*ended->liveChange);
}

void SimulatorModel::handleEngineEvent(const SimulatorEngine::Event& event) {
  requireMainThread();
  if (!isRunning()) return;
  beginEventBatch();
  std::visit(
      [this](const auto& value) {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, SimulatorEngine::Frame>) {
          logFrame(value);
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::State>) {
          setLiveEntry(value.object, value.state);
          applyOutOfServiceReport(value.object, value.state.outOfService);
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::Written>) {
          log_->addWritten(value.request, value.from);
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::Subscriptions>) {
          setSubscriptions(static_cast<std::int64_t>(value.count));
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::Communication>) {
          setCommunication(value.mode);
          logSystemLine(l10n::Log::communication(DeviceCommunicationControl::bacnetName(value.mode)));
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::Restarted>) {
          logSystemLine(l10n::Log::restart(bacnet::ReinitializeDevice::bacnetName(value.state),
                                           value.from.description()));
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::Dropped>) {
          batch_.dropDatagrams(value.datagrams);
        } else {
          static_assert(sizeof(Case) == 0, "every event is handled");
        }
      },
      event.value);
  endEventBatch();
}

void SimulatorModel::applyOutOfServiceReport(bacnet::ObjectID object, bool outOfService) {
  const auto first = list_.firstIndex(object);
  if (!first) return;
  const auto stored = outOfService_.report(object, outOfService, objects()[*first].outOfService);
  if (!stored) return;
  ObjectList edited = list_;
  edited.setOutOfService(object, *stored);
  applyingReport_ = true;
  assignList(std::move(edited));
  applyingReport_ = false;
}

void SimulatorModel::countFrame(const SimulatorEngine::Frame& frame, bacnet::FrameDescription::Kind kind) {
  SimulatorStatistics statistics = statistics_;
  if (statistics.count(frame.outgoing, [kind] { return kind; })) setStatistics(statistics);
}

void SimulatorModel::logFrame(const SimulatorEngine::Frame& frame) {
  const bacnet::FrameDescription description(frame.bytes);
  countFrame(frame, description.kind);
  log_->addFrame(frame, description);
  endUnlessBatched();
}

void SimulatorModel::addLeftOutFrames(const SimulatorStatistics& counted, std::uint64_t frames) {
  if (!isRunning()) return;
  SimulatorStatistics statistics = statistics_;
  statistics.requests += counted.requests;
  statistics.responses += counted.responses;
  statistics.errors += counted.errors;
  setStatistics(statistics);
  batch_.leaveOutFrames(frames);
}

void SimulatorModel::simulationTick() {
  requireMainThread();
  auto values = clock_.values(objects());
  if (!values.empty()) engine_->apply(std::move(values), SimulatorEngine::ValueSource::simulation);
}

// The log.

void SimulatorModel::logSystemLine(const std::string& text) {
  log_->addSystemLine(text);
  endUnlessBatched();
}

void SimulatorModel::clearLog() {
  requireMainThread();
  log_->clear();
  setStatistics({});
}

}  // namespace korvane
