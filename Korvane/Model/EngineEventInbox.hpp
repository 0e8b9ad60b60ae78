#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "Korvane/Model/EventBatch.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

namespace korvane {

// One slice of the engine's events as the inbox hands it over: the events in their order, the
// frames left out since the slice before (counted as the footer counts them), and whether more wait
// behind it.
struct EngineEventSlice {
  std::vector<simulator::SimulatorEngine::Event> events;
  SimulatorStatistics leftOutCounts{};
  std::uint64_t leftOutFrames = 0;
  EventBatch::Backlog backlog = EventBatch::Backlog::cleared;
};

// Where the inbox delivers: the device run, which takes each slice as one batch.
class EngineEventSink {
 public:
  virtual ~EngineEventSink() = default;
  virtual void takeEvents(const EngineEventSlice& slice) = 0;
};

// Carries the engine's events to their sink on the main thread. The engine hands them over from
// its own queue; they wait here and reach the sink in their order, in slices that leave the
// main thread time for everything else. At most `maxWaitingFrames` frames wait: beyond that a
// frame is only counted (exactly, as the footer's counters would count it) and summed up in the
// log later, so a flood of requests can neither pile up memory nor make the window fall behind.
class EngineEventInbox : public std::enable_shared_from_this<EngineEventInbox> {
 public:
  static constexpr std::size_t maxWaitingFrames = 20000;
  // How long one slice of delivery may keep the main thread busy before it lets others run.
  static constexpr std::chrono::milliseconds sliceBudget{8};

  // The sink must outlive the inbox: it is the one that owns it.
  explicit EngineEventInbox(EngineEventSink& sink) : sink_(sink) {}

  // Any thread.
  void push(simulator::SimulatorEngine::Event event);
  // Main thread: forgets what waits (at start and stop, whose events the sink would ignore).
  void discard();

 private:
  void scheduleDelivery();
  void postDelivery();
  void deliver();

  std::mutex mutex_;
  std::deque<simulator::SimulatorEngine::Event> events_;
  std::size_t waitingFrames_ = 0;
  SimulatorStatistics leftOutCounts_;
  std::uint64_t leftOutFrames_ = 0;
  bool deliveryScheduled_ = false;

  EngineEventSink& sink_;  // main thread only
};

}  // namespace korvane
