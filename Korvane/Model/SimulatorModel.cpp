#include "Korvane/Model/SimulatorModel.hpp"

#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BACnetCore/BACnetPort.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetIP/NetworkInterface.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "Korvane/Model/Autosave.hpp"
#include "Korvane/Model/EngineEventInbox.hpp"
#include "Korvane/Model/LogLines.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/ProjectCommands.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using bacnet::DeviceCommunicationControl;
using simulator::SimulatedObject;
using simulator::SimulatorEngine;

namespace {

constexpr std::chrono::milliseconds simulationInterval{200};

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
    : QObject(parent), environment_(std::move(environment)) {
  // Published state starts at its initial values (member initialisers); then the plain members.
  settings_ = environment_.settings ? environment_.settings : AppSettings::standard();
  output_ = std::make_unique<OutputBuffer>();
  inbox_ = std::make_shared<EngineEventInbox>(this);
  // Events are handed to the inbox on the engine's own thread, in its order; the inbox brings them
  // to the main thread.
  engine_ = SimulatorEngine::create([](std::function<void()> work) { work(); });
  simulationStart_ = std::chrono::system_clock::now();
  simulationTimer_.setInterval(simulationInterval);
  connect(&simulationTimer_, &QTimer::timeout, this, [this] { simulationTick(); });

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

  autoscroll_ = settings_->boolean(AppSettings::autoscrollKey, true);
  showTimestamps_ = settings_->boolean(AppSettings::showTimestampsKey, true);
  showRawFrames_ = settings_->boolean(AppSettings::showRawFramesKey, false);
  output_->setAutoscroll(autoscroll_);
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
  autoscroll_ = on;
  emit autoscrollChanged();
  settings_->setBoolean(AppSettings::autoscrollKey, on);
  output_->setAutoscroll(on);
}

void SimulatorModel::setShowTimestamps(bool on) {
  showTimestamps_ = on;
  emit showTimestampsChanged();
  settings_->setBoolean(AppSettings::showTimestampsKey, on);
}

void SimulatorModel::setShowRawFrames(bool on) {
  showRawFrames_ = on;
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

void SimulatorModel::setOutputIsEmpty(bool empty) {
  outputIsEmpty_ = empty;
  emit outputIsEmptyChanged();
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
  simulationStart_ = std::chrono::system_clock::now();
  simulationTimer_.start();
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
  simulationTimer_.stop();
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
  if (ended->framesLeftOut > 0) {
    ended->lines.push_back(loglines::systemLine(l10n::Log::framesLeftOut(ended->framesLeftOut),
                                                std::chrono::system_clock::now(), timestamps()));
  }
  if (!ended->lines.empty()) {
    output_->append(ended->lines);
    if (outputIsEmpty_) setOutputIsEmpty(false);
  }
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
          batch_.addLine(loglines::writtenLine(value.request, value.from, std::chrono::system_clock::now(),
                                               timestamps()));
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::Subscriptions>) {
          setSubscriptions(static_cast<std::int64_t>(value.count));
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::Communication>) {
          setCommunication(value.mode);
          logSystemLine(l10n::Log::communication(DeviceCommunicationControl::bacnetName(value.mode)));
        } else if constexpr (std::is_same_v<Case, SimulatorEngine::Event::Restarted>) {
          logSystemLine(l10n::Log::restart(bacnet::ReinitializeDevice::bacnetName(value.state),
                                           value.from.description()));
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
  batch_.addLine(loglines::frameLine(frame, description, timestamps()));
  if (showRawFrames_) batch_.addLine(loglines::rawBytesLine(frame.bytes, timestamps()));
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

double SimulatorModel::simulatedValue(simulator::ObjectKind kind, double generated) {
  return simulator::isAnalog(kind) ? std::round(generated * 100) / 100 : generated;
}

void SimulatorModel::simulationTick() {
  requireMainThread();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::system_clock::now() - simulationStart_).count();
  std::map<bacnet::ObjectID, double> values;
  for (const auto& object : objects()) {
    if (object.simulation.kind == simulator::Simulation::Kind::none) continue;
    auto value = object.simulation.value(elapsed);
    if (!value) continue;
    values[object.objectID()] = simulatedValue(object.kind, *value);
  }
  if (!values.empty()) engine_->apply(std::move(values), SimulatorEngine::ValueSource::simulation);
}

// The log.

void SimulatorModel::appendLine(LogLine line) {
  batch_.addLine(std::move(line));
  endUnlessBatched();
}

void SimulatorModel::logSystemLine(const std::string& text) {
  appendLine(loglines::systemLine(text, std::chrono::system_clock::now(), timestamps()));
}

void SimulatorModel::clearLog() {
  requireMainThread();
  output_->clear();
  setOutputIsEmpty(true);
  setStatistics({});
}

}  // namespace korvane
