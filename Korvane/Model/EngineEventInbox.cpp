/*
 * Queues the engine's events from any thread under a mutex and delivers them to the sink on the
 * main thread through queued calls on the application object. push adds an event, or beyond
 * maxWaitingFrames only counts a frame, and schedules at most one delivery at a time. deliver
 * takes up to 256 events per slice and keeps going while more wait, until the 8 ms budget is
 * spent, then posts itself again.
 */
#include "Korvane/Model/EngineEventInbox.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <vector>

#include "BACnetCore/FrameDescription.hpp"

namespace korvane {

namespace {

constexpr std::size_t eventsPerTake = 256;

}  // namespace

void EngineEventInbox::push(simulator::SimulatorEngine::Event event) {
  std::lock_guard lock(mutex_);
  if (const auto* frame = event.as<simulator::SimulatorEngine::Frame>()) {
    // Only frames are capped: with 20000 frames waiting, a state event still joins the queue.
    if (waitingFrames_ >= maxWaitingFrames) {
      // Counted as the footer counts it; only its line is left out.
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
  // Held weakly, so a delivery posted after the inbox is gone does nothing.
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
  bool more = true;
  while (more) {
    EngineEventSlice slice;
    {
      std::lock_guard lock(mutex_);
      const std::size_t count = std::min(events_.size(), eventsPerTake);
      slice.events.assign(std::make_move_iterator(events_.begin()),
                          std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(count)));
      events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
      for (const auto& event : slice.events) {
        if (event.is<simulator::SimulatorEngine::Frame>()) --waitingFrames_;
      }
      // The left-out counts travel with whichever slice is taken next and start again from zero.
      std::swap(slice.leftOutCounts, leftOutCounts_);
      std::swap(slice.leftOutFrames, leftOutFrames_);
      more = !events_.empty();
      if (!more) deliveryScheduled_ = false;
    }
    slice.backlog = more ? EventBatch::Backlog::remaining : EventBatch::Backlog::cleared;
    sink_.takeEvents(slice);
    if (more && std::chrono::steady_clock::now() - started >= sliceBudget) {
      // The rest waits for the next slice; the delivery stays scheduled.
      postDelivery();
      return;
    }
  }
}

}  // namespace korvane
