#include "SimulatorCore/EventDelivery.hpp"

namespace simulator {

EventDelivery::EventDelivery(Executor executor) : executor_(std::move(executor)) {}

void EventDelivery::setHandler(Handler handler) {
  std::lock_guard guard(slot_->lock);
  slot_->handler = std::move(handler);
  ++slot_->version;
}

// An executor that runs events at once may call back into the engine (even start or stop)
// from a handler; the events of that nested work queue up behind the ones being
// delivered, so the order stays the order of emission. Such an executor also runs the
// handler on the queue thread, from a destructor: whatever it throws costs that one
// event, never the queue or the events behind it.
void EventDelivery::deliver() noexcept {
  if (delivering_) return;
  delivering_ = true;
  while (!outbox_.empty()) {
    std::vector<EngineEvent> batch;
    batch.swap(outbox_);
    const std::size_t size = batch.size();
    try {
      executor_([owner = owner_, slot = slot_, batch = std::move(batch)]() mutable {
        if (!owner.expired()) slot->call(batch);
      });
    } catch (...) {
    }
    try {
      // The next piece of work's events fit without growing step by step.
      outbox_.reserve(size);
    } catch (...) {
    }
  }
  delivering_ = false;
}

// Each event goes to the handler set when its turn comes, and a handler that throws loses
// only the event it was given.
void EventDelivery::Slot::call(std::vector<EngineEvent>& events) {
  Handler current;
  std::uint64_t seen = 0;
  bool copied = false;
  for (EngineEvent& event : events) {
    if (!copied || version.load() != seen) {
      std::lock_guard guard(lock);
      try {
        current = handler;
      } catch (...) {
        continue;  // no memory for the copy: this event is lost, the next tries again
      }
      seen = version.load();
      copied = true;
    }
    if (!current) continue;
    try {
      current(std::move(event));
    } catch (...) {
    }
  }
}

}  // namespace simulator
