#include "SimulatorCore/SimulatorEngine.hpp"

#include <pthread.h>

#include <algorithm>
#include <asio/bind_allocator.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <future>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "BACnetIP/NetworkInterface.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "SimulatorCore/DatagramReader.hpp"
#include "SimulatorCore/EventDelivery.hpp"
#include "SimulatorCore/HandlerMemory.hpp"
#include "SimulatorCore/RequestHandler.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator {
namespace {

using namespace std::chrono_literals;
using bacnet::IPEndpoint;
using bacnet::ObjectID;
using Octets = std::span<const std::uint8_t>;

constexpr auto tickInterval = 1s;
// How often the timer looks at the machine's interfaces again, in ticks.
constexpr unsigned interfaceRefreshTicks = 30;
// Linux allows 15 characters in a thread name.
constexpr const char* queueThreadName = "Korvane engine";

// The broadcast addresses of this machine's interfaces.
std::vector<std::uint32_t> localBroadcasts() {
  std::vector<std::uint32_t> result;
  for (const auto& interface : bacnet::NetworkInterface::all()) result.push_back(interface.broadcast);
  return result;
}

}  // namespace

// Everything below `events` is touched only on the queue thread.
//
// The queue thread owns the core until it ends, so work on the queue refers to the core
// directly. Closures only ask whether the engine still exists and never hold it: one that
// did could end up with the last reference, and the engine would then be torn down on the
// closure's thread after its owner had gone on, instead of by the owner, who waits there
// for the queue to finish.
struct SimulatorEngine::Core final : DatagramReader::Receiver {
  Core(Executor executor, Clock clock) : events(std::move(executor)), clock(std::move(clock)) {}

  // Declared before the context, whose end may free the handlers that live there.
  HandlerMemory tickMemory;
  HandlerMemory readMemory;
  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  std::thread thread;
  EventDelivery events;
  const Clock clock;

  std::shared_ptr<bacnet::UDPLink> link;
  // The queue reads the link's socket itself, so a request costs no hop from another thread.
  // When arming its next step fails for want of memory, the next tick resumes it.
  DatagramReader reader{context, readMemory, *this};
  std::int64_t generation = 0;
  RequestHandler handler;
  std::optional<asio::steady_timer> timer;
  // The timer's next wait is armed. When arming it fails, the next read arms it again.
  bool tickScheduled = false;
  unsigned ticks = 0;
  // Events of the running queue task, handed to the executor in one closure when the task
  // ends, so that an executor which runs them at once never re-enters the engine halfway
  // through a task.
  std::vector<Event>& outbox = events.outbox();

  bool onQueue() { return context.get_executor().running_in_this_thread(); }

  Date now() const { return clock ? clock() : std::chrono::system_clock::now(); }

  // Runs queue work and then hands its events over.
  template <typename Work>
  auto task(Work&& work) {
    struct Deliver {
      Core& core;
      ~Deliver() { core.events.deliver(); }
    } deliver{*this};
    return work();
  }

  // A posted task that throws loses its own work only.
  template <typename Work>
  void postTask(Work work) {
    asio::post(context, [this, work = std::move(work)]() mutable {
      try {
        task(work);
      } catch (...) {
      }
    });
  }

  // Runs one piece of the handler's work (a datagram, an operation with its flush) and sends the datagrams it
  // produced. When it throws, nothing of it is sent or reported, and the device keeps what it had changed.
  template <typename Work>
  void handle(Work&& work) {
    const std::size_t mark = outbox.size();
    try {
      work();
    } catch (...) {
      outbox.erase(outbox.begin() + static_cast<std::ptrdiff_t>(mark), outbox.end());
      return;
    }
    sendFrom(mark);
  }

  // Sends the outgoing frames from `mark` on. Without a link nothing is sent and no frame
  // is reported.
  void sendFrom(std::size_t mark) {
    const auto first = outbox.begin() + static_cast<std::ptrdiff_t>(mark);
    if (!link) {
      outbox.erase(std::remove_if(first, outbox.end(),
                                  [](const Event& event) {
                                    const auto* frame = event.as<Frame>();
                                    return frame && frame->outgoing;
                                  }),
                   outbox.end());
      return;
    }
    for (auto event = first; event != outbox.end(); ++event) {
      const auto* frame = event->as<Frame>();
      if (!frame || !frame->outgoing) continue;
      try {
        link->send(frame->bytes, frame->endpoint);
      } catch (...) {
        // A lost answer is the client's to retry.
      }
    }
  }

  void shutDown() {
    timer.reset();
    tickScheduled = false;
    reader.close();  // drops what a later start would otherwise answer
    if (link) link->close();
    link.reset();
  }

  std::uint16_t start(std::uint16_t port, Interfaces interfaces, DeviceConfiguration configuration,
                      std::vector<SimulatedObject> objects, std::string version) {
    shutDown();
    ++generation;
    link = bacnet::UDPLink::openForOwnerReads(
        port, interfaces == Interfaces::loopbackOnly ? IPEndpoint::loopbackAddress : 0);
    try {
      reader.open(*link);
    } catch (const std::system_error& error) {
      // The queue cannot watch the socket: the start fails as one whose socket failed.
      link.reset();
      throw bacnet::UDPLinkError::socketFailed(error.code().message());
    }
    handler.setLocalBroadcasts(localBroadcasts());
    SimulatedDevice device(std::move(configuration), std::move(objects));
    device.setVersion(std::move(version));
    handler.restart(std::move(device), now(), outbox);
    timer.emplace(context, tickInterval);
    ticks = 0;
    armTimer();
    reader.resume();
    return link->port();
  }

  // The tick re-arms from its previous deadline, so a late tick does not shift the rest,
  // and before it runs, so a tick that throws does not end the timer.
  void armTimer() noexcept {
    try {
      timer->async_wait(asio::bind_allocator(
          HandlerAllocator<void>(tickMemory),
          [this, started = generation](const asio::error_code& error) { timerFired(started, error); }));
      tickScheduled = true;
    } catch (...) {
      tickScheduled = false;
    }
  }

  void timerFired(std::int64_t started, const asio::error_code& error) noexcept {
    if (generation != started) return;  // a wait of an earlier start, cancelled: the current one is armed
    tickScheduled = false;
    if (error || !timer) return;
    timer->expires_at(timer->expiry() + tickInterval);
    armTimer();
    try {
      task([&] { tick(); });
    } catch (...) {
    }
  }

  // A tick whose arming failed comes one interval after the moment it is armed again.
  void rearmTimer() noexcept {
    if (tickScheduled || !timer) return;
    try {
      timer->expires_after(tickInterval);
    } catch (...) {
      return;
    }
    armTimer();
  }

  // Also what brings back reading that lost its next step for want of memory.
  void tick() {
    if (++ticks % interfaceRefreshTicks == 0) {
      try {
        handler.setLocalBroadcasts(localBroadcasts());
      } catch (...) {
        // The list of the last look stays.
      }
    }
    reader.resume();
    flush();
  }

  void flush() {
    operate([](SimulatedDevice&) {});
  }

  // An application's operation on the device, and the flush that follows it.
  template <typename Operation>
  void operate(Operation&& operation) {
    handle([&] {
      operation(handler.device());
      handler.flush(now(), outbox);
    });
  }

  void receive(Octets datagram, const IPEndpoint& sender) override {
    handle([&] { handler.receive(datagram, sender, now(), outbox); });
  }

  // The application counts what arrived from the frames it hears of, and the datagrams that
  // were dropped before they were handled from this.
  void dropped(std::uint64_t datagrams) override { outbox.push_back(Event::Dropped{datagrams}); }

  // A task of reading hands its events over at its end, like every other task.
  void readingEnded() noexcept override { events.deliver(); }

  // Reading brings back a tick whose arming failed, as a tick brings back reading.
  void readingGoesOn() noexcept override { rearmTimer(); }
};

std::shared_ptr<SimulatorEngine> SimulatorEngine::create(Executor callbackExecutor) {
  return create(std::move(callbackExecutor), {});
}

std::shared_ptr<SimulatorEngine> SimulatorEngine::create(Executor callbackExecutor, Clock clock) {
  auto engine = std::make_shared<SimulatorEngine>(Passkey{}, std::move(callbackExecutor), std::move(clock));
  engine->core_->events.setOwner(engine);
  return engine;
}

SimulatorEngine::SimulatorEngine(Passkey, Executor callbackExecutor, Clock clock)
    : core_(std::make_shared<Core>(std::move(callbackExecutor), std::move(clock))) {
  // The thread keeps the core alive until run() returns, also when the engine's last
  // owner lets go of it on the queue thread itself.
  core_->thread = std::thread([core = core_] {
    pthread_setname_np(pthread_self(), queueThreadName);
    // A task that throws loses only its own work; the queue goes on with the next.
    for (;;) {
      try {
        core->context.run();
        return;
      } catch (...) {
      }
    }
  });
}

SimulatorEngine::~SimulatorEngine() {
  Core& core = *core_;
  core.work.reset();
  core.context.stop();
  if (core.onQueue()) {
    core.thread.detach();
  } else {
    core.thread.join();
  }
  core.shutDown();
}

void SimulatorEngine::setOnEvent(EventHandler handler) {
  core_->events.setHandler(std::move(handler));
}

template <typename Work>
void SimulatorEngine::post(Work work) {
  core_->postTask([core = core_.get(), work = std::move(work)]() mutable { work(*core); });
}

// Called from the queue thread itself (an executor that runs events at once), the work
// runs in place: waiting for the queue there would wait forever.
template <typename Work>
auto SimulatorEngine::runSynchronously(Work work) {
  using Result = decltype(work(*core_));
  if (core_->onQueue()) return core_->task([&] { return work(*core_); });
  std::promise<Result> promise;
  auto result = promise.get_future();
  asio::post(core_->context, [&] {
    try {
      if constexpr (std::is_void_v<Result>) {
        core_->task([&] { work(*core_); });
        promise.set_value();
      } else {
        promise.set_value(core_->task([&] { return work(*core_); }));
      }
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  });
  return result.get();
}

std::uint16_t SimulatorEngine::start(std::uint16_t port, Interfaces interfaces,
                                     DeviceConfiguration configuration, std::vector<SimulatedObject> objects,
                                     std::string version) {
  return runSynchronously([&](Core& core) {
    return core.start(port, interfaces, std::move(configuration), std::move(objects), std::move(version));
  });
}

void SimulatorEngine::stop() {
  runSynchronously([](Core& core) { core.shutDown(); });
}

void SimulatorEngine::update(DeviceConfiguration configuration, std::vector<SimulatedObject> objects) {
  post([configuration = std::move(configuration), objects = std::move(objects)](Core& core) mutable {
    core.operate(
        [&](SimulatedDevice& device) { device.update(std::move(configuration), std::move(objects)); });
  });
}

void SimulatorEngine::apply(std::map<bacnet::ObjectID, double> values, ValueSource source) {
  post([values = std::move(values), source](Core& core) {
    core.operate([&](SimulatedDevice& device) {
      for (const auto& [object, value] : values) device.setValue(value, object, source);
    });
  });
}

void SimulatorEngine::setOutOfService(ServiceState state, bacnet::ObjectID object) {
  post([=](Core& core) {
    core.operate([&](SimulatedDevice& device) { device.setOutOfService(state, object); });
  });
}

void SimulatorEngine::resetCommunication() {
  post([](Core& core) { core.operate([](SimulatedDevice& device) { device.enableCommunication(); }); });
}

void SimulatorEngine::clearPriorities(bacnet::ObjectID object) {
  post([=](Core& core) { core.operate([&](SimulatedDevice& device) { device.clearPriorities(object); }); });
}

}  // namespace simulator
