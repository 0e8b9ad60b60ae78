#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "SimulatorCore/EngineEvent.hpp"

namespace simulator {

// Carries the engine's events from its queue to the application: the events of one piece
// of queue work collect in the outbox and go to the caller's executor in one closure when
// the work ends, in the order they were emitted; there each goes to the handler set at
// that moment. Used on the queue thread only, apart from setHandler().
class EventDelivery {
 public:
  // Runs the closures it is given one after the other, in the order given.
  using Executor = std::function<void(std::function<void()>)>;
  // Each event is the handler's to keep: it is handed over, not copied.
  using Handler = std::function<void(EngineEvent&&)>;

  explicit EventDelivery(Executor executor);

  // Events reach the handler only while `owner` exists.
  void setOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }
  // Thread-safe; events that arrive while no handler is set are dropped.
  void setHandler(Handler handler);

  std::vector<EngineEvent>& outbox() { return outbox_; }
  // Hands the outbox over. Never throws: an executor that fails loses the events it was
  // given, never the queue.
  void deliver() noexcept;

 private:
  // The application's handler, shared with the closures on their way to the executor.
  struct Slot {
    std::mutex lock;
    Handler handler;  // guarded by lock
    // Raised by every change, so that a batch copies the handler only when it changed.
    std::atomic<std::uint64_t> version{0};

    void call(std::vector<EngineEvent>& events);
  };

  const Executor executor_;
  std::weak_ptr<const void> owner_;
  const std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
  std::vector<EngineEvent> outbox_;
  bool delivering_ = false;
};

}  // namespace simulator
