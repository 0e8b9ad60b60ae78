#include "Korvane/Model/EngineEventInbox.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <vector>

#include "BACnetCore/FrameDescription.hpp"
#include "Korvane/Model/DeviceRun.hpp"

namespace korvane {

namespace {

constexpr std::size_t eventsPerTake = 256;

}  // namespace

EngineEventInbox::EngineEventInbox(DeviceRun* run) : run_(run) {}

void EngineEventInbox::push(simulator::SimulatorEngine::Event event) {
  std::lock_guard lock(mutex_);
  if (const auto* frame = event.as<simulator::SimulatorEngine::Frame>()) {
    if (waitingFrames_ >= maxWaitingFrames) {
      // Counted as the run counts it; only its line is left out.
      leftOutCounts_.count(frame->outgoing, [frame] { return bacnet::FrameDescription(frame->bytes).kind; });
      ++leftOutFrames_;
      scheduleDelivery();
      return;
    }
    ++waitingFrames_;
  }
  events_.push_back(std::move(event));
  scheduleDelivery();
}

void EngineEventInbox::scheduleDelivery() {
  // Called with the lock held.
  if (deliveryScheduled_) return;
  deliveryScheduled_ = true;
  postDelivery();
}

void EngineEventInbox::postDelivery() {
  std::weak_ptr<EngineEventInbox> weak = weak_from_this();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak] {
        if (auto inbox = weak.lock()) inbox->deliver();
      },
      Qt::QueuedConnection);
}

void EngineEventInbox::discard() {
  std::lock_guard lock(mutex_);
  events_.clear();
  waitingFrames_ = 0;
  leftOutCounts_ = {};
  leftOutFrames_ = 0;
}

void EngineEventInbox::deliver() {
  const auto started = std::chrono::steady_clock::now();
  DeviceRun* run = run_.data();
  std::vector<simulator::SimulatorEngine::Event> taken;
  bool more = true;
  while (more) {
    SimulatorStatistics leftOut;
    std::uint64_t leftOutFrames = 0;
    {
      std::lock_guard lock(mutex_);
      const std::size_t count = std::min(events_.size(), eventsPerTake);
      taken.assign(std::make_move_iterator(events_.begin()),
                   std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(count)));
      events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
      for (const auto& event : taken) {
        if (event.is<simulator::SimulatorEngine::Frame>()) --waitingFrames_;
      }
      std::swap(leftOut, leftOutCounts_);
      std::swap(leftOutFrames, leftOutFrames_);
      more = !events_.empty();
      if (!more) deliveryScheduled_ = false;
    }
    if (run == nullptr) {
      taken.clear();
      continue;
    }
    run->beginEventBatch();
    for (const auto& event : taken) run->handleEngineEvent(event);
    if (leftOutFrames > 0) run->addLeftOutFrames(leftOut, leftOutFrames);
    run->endEventBatch(more ? DeviceRun::Backlog::remaining : DeviceRun::Backlog::cleared);
    taken.clear();
    if (more && std::chrono::steady_clock::now() - started >= sliceBudget) {
      // The rest waits for the next slice; the delivery stays scheduled.
      postDelivery();
      return;
    }
  }
}

}  // namespace korvane
