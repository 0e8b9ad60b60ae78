/*
 * Runs the simulated device from the main thread: it starts and stops the engine, takes the
 * engine's events back, and keeps the live values, counters, subscriptions, communication mode and
 * start problem that the views follow through signals. The engine pushes events into the inbox,
 * which hands them over in slices. takeEvents opens a batch for each slice, so log lines, counter
 * changes and live changes collect in batch_. endEventBatch then writes the log, emits the signals
 * and passes flag reports on to the project link. Outside a batch, endUnlessBatched ends each
 * change at once. Document changes and user values flow the other way, into the engine, and only
 * while it runs.
 */
#include "Korvane/Model/DeviceRun.hpp"

#include "BACnetCore/BACnetPort.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetIP/NetworkInterface.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "Korvane/Model/SimulatorProject.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using bacnet::DeviceCommunicationControl;
using simulator::SimulatedObject;
using simulator::SimulatorEngine;

namespace {

// One call operator per case, so a kind of event that no case takes does not compile.
template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;  // clang 14 does not deduce aggregate bases by itself

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The port as the endpoint text ends with it.
std::string portSuffix(std::uint16_t port) {
  std::string suffix = ":";
  return suffix.append(bacnet::decimal(port));
}

}  // namespace

// batch_ is declared before log_, so the log is handed a batch that is already built; the clock
// calls simulationTick on each tick.
DeviceRun::DeviceRun(std::string version, QObject* parent)
    : QObject(parent),
      version_(std::move(version)),
      log_(std::make_unique<TrafficLog>(batch_)),
      clock_(*this, [this] { simulationTick(); }) {
  // The inbox takes this run as its sink; the run owns the inbox, so the sink outlives it as the
  // inbox requires.
  inbox_ = std::make_shared<EngineEventInbox>(*this);
  // Events are handed to the inbox on the engine's own thread, in its order; the inbox brings them
  // to the main thread.
  engine_ = SimulatorEngine::create([](std::function<void()> work) { work(); });
  // Last: the engine's events, held weakly.
  std::weak_ptr<EngineEventInbox> inbox = inbox_;
  // Once the inbox is gone, lock fails and the event is dropped rather than reaching a destroyed
  // run.
  engine_->setOnEvent([inbox](SimulatorEngine::Event&& event) {
    if (auto alive = inbox.lock()) alive->push(std::move(event));
  });
}

DeviceRun::~DeviceRun() {
  // The engine stops its thread before the inbox and the buffer go.
  engine_->setOnEvent({});
  engine_.reset();
}

void DeviceRun::setState(SimulatorState state) {
  state_ = state;
  emit stateChanged();
}

void DeviceRun::setStatistics(SimulatorStatistics statistics) {
  statistics_ = statistics;
  // Inside a batch the change is only marked, so a slice of 300 counted frames emits
  // statisticsChanged once at its end instead of 300 times.
  if (batch_.isOpen()) {
    batch_.statisticsChanged();
  } else {
    emit statisticsChanged();
  }
}

void DeviceRun::setSubscriptions(std::int64_t count) {
  subscriptions_ = count;
  emit subscriptionsChanged();
}

void DeviceRun::setCommunication(DeviceCommunicationControl::Mode mode) {
  communication_ = mode;
  emit communicationChanged();
}

void DeviceRun::setStartProblem(std::optional<std::string> problem) {
  startProblem_ = std::move(problem);
  emit startProblemChanged();
}

void DeviceRun::clearLive() {
  // The pending live change becomes "everything", replacing any per-object list already gathered
  // in the batch.
  live_.clear();
  batch_.liveCleared();
  endUnlessBatched();
}

double DeviceRun::displayValue(const SimulatedObject& object) const {
  // A live entry wins; without one, the stored value is shown after the object normalizes it.
  if (const auto found = live_.find(object.objectID()); found != live_.end())
    return found->second.presentValue;
  return object.normalize(object.value);
}

std::optional<std::uint8_t> DeviceRun::livePriority(const SimulatedObject& object) const {
  const auto found = live_.find(object.objectID());
  // Empty both when the object has no live entry and when its entry holds no active priority.
  return found == live_.end() ? std::nullopt : found->second.activePriority;
}

// Run control.

void DeviceRun::start(ListenAddress address, const std::string& portText,
                      const simulator::DeviceConfiguration& device,
                      const std::vector<SimulatedObject>& objects) {
  requireMainThread(*this);
  // Running, or port text that does not parse, leaves everything as it was; only a failure to open
  // the port becomes a start problem.
  if (isRunning()) return;
  const auto port = bacnet::BACnetPort::parse(portText);
  if (!port) return;
  // Clears the problem of an earlier attempt and drops events still waiting from an earlier run
  // before the new engine run begins.
  setStartProblem(std::nullopt);
  inbox_->discard();
  std::uint16_t bound = 0;
  try {
    bound = engine_->start(*port,
                           address == ListenAddress::localhost ? SimulatorEngine::Interfaces::loopbackOnly
                                                               : SimulatorEngine::Interfaces::all,
                           device, objects, version_);
  } catch (const bacnet::UDPLinkError& error) {
    // The link error's reason is preferred and its description used only when the reason is empty.
    setStartProblem(l10n::Notice::portUnavailable(
        portText, error.reason().empty() ? error.description() : error.reason()));
    return;
  } catch (const std::exception& error) {
    setStartProblem(l10n::Notice::portUnavailable(portText, error.what()));
    return;
  }
  // Counters, subscriptions and out-of-service tracking are reset only once the engine has
  // started.
  outOfService_.started(objects);
  setState(SimulatorState::running);
  setStatistics({});
  setSubscriptions(0);
  // The text is built from the requested port and then given the port actually bound, e.g.
  // requested 47808 and bound 47810 turns "…:47808" into "…:47810".
  const std::string endpoint =
      replacingAll(listenEndpointText(address, portText), portSuffix(*port), portSuffix(bound));
  logSystemLine(l10n::Log::started(device.instance, endpoint));
  clock_.start();
  // An immediate tick applies simulated values without waiting for the clock's first interval.
  simulationTick();
}

void DeviceRun::releasePriorities(bacnet::ObjectID object) {
  if (!isRunning()) return;
  engine_->clearPriorities(object);
}

void DeviceRun::resetCommunication() {
  engine_->resetCommunication();
}

void DeviceRun::stop() {
  requireMainThread(*this);
  if (!isRunning()) return;
  // The clock stops first so no tick applies values while the engine stops; events queued before
  // the stop are then discarded, and the stopped state makes handleEngineEvent ignore any that
  // still arrive.
  clock_.stop();
  engine_->stop();
  inbox_->discard();
  outOfService_.stopped();
  setState(SimulatorState::stopped);
  clearLive();
  setSubscriptions(0);
  // A client's disable does not survive the run: the device starts its next run enabled.
  setCommunication(DeviceCommunicationControl::Mode::enable);
  logSystemLine(l10n::Log::stopped());
}

// Localhost gives the loopback address; any interface gives the first interface's address, or
// loopback when there is none. Port text that does not parse falls back to the project's default
// port, so this also describes a device that is not running.
std::string DeviceRun::listenEndpointText(ListenAddress address, const std::string& portText) {
  std::uint32_t host = bacnet::IPEndpoint::loopbackAddress;
  if (address == ListenAddress::anyInterface) {
    const auto interfaces = bacnet::NetworkInterface::all();
    if (!interfaces.empty()) host = interfaces.front().address;
  }
  const std::uint16_t port = bacnet::BACnetPort::parse(portText).value_or(SimulatorProject::defaultPort);
  return bacnet::IPEndpoint{host, port}.dottedAddress() + ":" + bacnet::decimal(port);
}

// The link from the project document.

void DeviceRun::replacingProject() {
  stop();
}

void DeviceRun::documentChanged(const DocumentChange& change) {
  if (!isRunning()) return;
  // A flag copied from the engine's report is the engine's already: nothing goes back to it.
  const bool fromReport = change.origin == DocumentChange::Origin::engineReport;
  // An engine report with the revision kept changes nothing; with the revision raised the
  // definitions still go to the engine, but no out-of-service writes are derived.
  if (fromReport && change.revision == DocumentChange::Revision::kept) return;
  std::vector<OutOfServiceSync::Write> writes;
  // The user's flag edits are found by comparing the list before and after, and are sent after the
  // definitions update.
  if (!fromReport) writes = outOfService_.userWrites(change.previousObjects, change.objects);
  engine_->update(change.device, outOfService_.definitions(change.objects));
  using ServiceState = SimulatorEngine::ServiceState;
  for (const auto& write : writes) {
    engine_->setOutOfService(write.outOfService ? ServiceState::outOfService : ServiceState::inService,
                             write.object);
  }
}

void DeviceRun::userSetValue(bacnet::ObjectID object, double value) {
  if (isRunning()) engine_->apply({{object, value}}, SimulatorEngine::ValueSource::user);
}

// Engine events.

void DeviceRun::endUnlessBatched() {
  if (!batch_.isOpen()) endEventBatch();
}

void DeviceRun::endEventBatch(Backlog backlog) {
  // Nothing while an outer batch is still open; the log is written before the signals, so views
  // that react to them find the lines already there.
  auto ended = batch_.end(backlog);
  if (!ended) return;
  log_->write(*ended);
  if (ended->statisticsChanged) emit statisticsChanged();
  if (ended->liveChange) emit liveChanged(*ended->liveChange);
  // The batch is over: what the project takes may call back into the run.
  for (const auto& report : ended->projectReports) takeFlagReport(report);
}

void DeviceRun::takeEvents(const EngineEventSlice& slice) {
  requireMainThread(*this);
  // One slice is one batch; the backlog tells the batch whether the summary of left-out frames
  // must wait for a later slice.
  batch_.begin();
  for (const auto& event : slice.events) handleEngineEvent(event);
  if (slice.leftOutFrames > 0) addLeftOutFrames(slice.leftOutCounts, slice.leftOutFrames);
  endEventBatch(slice.backlog);
}

// Within the batch of its slice.
void DeviceRun::handleEngineEvent(const SimulatorEngine::Event& event) {
  // Events delivered after a stop are ignored; each event kind goes to one handler, and Dropped
  // only adds to the batch's datagram count.
  if (!isRunning()) return;
  using Event = SimulatorEngine::Event;
  std::visit(Overloaded{
                 [this](const SimulatorEngine::Frame& frame) { logFrame(frame); },
                 [this](const Event::State& report) { applyState(report); },
                 [this](const Event::Written& written) {
                   log_->addWritten(written.request, written.from, written.date);
                 },
                 [this](const Event::Subscriptions& subscriptions) {
                   setSubscriptions(static_cast<std::int64_t>(subscriptions.count));
                 },
                 [this](const Event::Communication& communication) {
                   setCommunication(communication.mode);
                   log_->addSystemLine(
                       l10n::Log::communication(DeviceCommunicationControl::bacnetName(communication.mode)),
                       communication.date);
                 },
                 [this](const Event::Restarted& restarted) {
                   log_->addSystemLine(
                       l10n::Log::restart(bacnet::ReinitializeDevice::bacnetName(restarted.state),
                                          restarted.from.description()),
                       restarted.date);
                 },
                 [this](const Event::Dropped& dropped) { batch_.dropDatagrams(dropped.datagrams); },
             },
             event.value);
}

void DeviceRun::applyState(const SimulatorEngine::Event::State& report) {
  // Replaces the object's live state, and the flag report goes to the project only after the batch
  // ends.
  live_[report.object] = report.state;
  batch_.liveChanged(report.object);
  batch_.reportToProject(EventBatch::FlagReport{report.object, report.state.outOfService});
  endUnlessBatched();
}

void DeviceRun::takeFlagReport(const EventBatch::FlagReport& report) {
  if (link_ == nullptr) return;
  const ObjectList& list = link_->list();
  // The report goes to the first object with this identifier; when the list has none, or
  // outOfService_ returns nothing for the stored flag, the link hears nothing.
  const auto first = list.firstIndex(report.object);
  if (!first) return;
  const auto stored =
      outOfService_.report(report.object, report.outOfService, list.objects()[*first].outOfService);
  if (stored) link_->takeOutOfServiceReport(report.object, *stored);
}

void DeviceRun::logFrame(const SimulatorEngine::Frame& frame) {
  const bacnet::FrameDescription description(frame.bytes);
  SimulatorStatistics statistics = statistics_;
  // The kind is only worked out when count needs it; the setter runs only when a counter actually
  // changed.
  if (statistics.count(frame.outgoing, [&description] { return description.kind; }))
    setStatistics(statistics);
  log_->addFrame(frame, description);
  endUnlessBatched();
}

void DeviceRun::addLeftOutFrames(const SimulatorStatistics& counted, std::uint64_t frames) {
  if (!isRunning()) return;
  SimulatorStatistics statistics = statistics_;
  // The engine's left-out frames are added to the counters exactly; only their log lines are
  // summed into one line at the batch's end.
  statistics.requests += counted.requests;
  statistics.responses += counted.responses;
  statistics.errors += counted.errors;
  setStatistics(statistics);
  batch_.leaveOutFrames(frames);
}

void DeviceRun::simulationTick() {
  requireMainThread(*this);
  // Without a link there is no object list to simulate; an empty set of values sends nothing to
  // the engine.
  if (link_ == nullptr) return;
  auto values = clock_.values(link_->list().objects());
  if (!values.empty()) engine_->apply(std::move(values), SimulatorEngine::ValueSource::simulation);
}

// The log.

void DeviceRun::logSystemLine(const std::string& text) {
  log_->addSystemLine(text);
  endUnlessBatched();
}

void DeviceRun::clearLog() {
  requireMainThread(*this);
  log_->clear();
  // Clearing the log also resets the counters shown with it.
  setStatistics({});
}

}  // namespace korvane
