#include "SimulatorCore/SimulatorEngine.hpp"

#include <pthread.h>

#include <algorithm>
#include <asio/bind_allocator.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <future>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "BACnetIP/NetworkInterface.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "SimulatorCore/EventDelivery.hpp"
#include "SimulatorCore/RequestHandler.hpp"
#include "SimulatorCore/SenderQueues.hpp"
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
// Datagrams read from the socket wait per sender address, and senders take turns, so a peer
// above the device's capacity delays the others by one datagram a round at most. Nothing is
// dropped while this many wait in all; beyond it the sender holding the most loses its newest,
// as a full socket buffer would have lost it, so that a flood costs only its own requests.
// Room for the whole bursts (every invoke id at once) of eight clients, also when they share
// one address (behind a router, or every client on this computer).
constexpr std::size_t waitingInAll = 8 * 256;
// The datagrams one queue task handles at most; posted work runs before the next task.
constexpr std::size_t handledPerTask = bacnet::UDPLink::maxBatch;
// How many handled datagrams the queue goes between reads of the socket. Reading is far
// cheaper than answering, and a socket that is read often never fills, so the system does
// not drop another sender's datagram before the device has seen it.
constexpr std::size_t handledPerRead = 8;
// The reads of the socket one drain makes at most, each of up to maxBatch datagrams.
constexpr std::size_t readsPerDrain = 4;
// Linux allows 15 characters in a thread name.
constexpr const char* queueThreadName = "Korvane engine";

// Memory for one handler at a time, kept for the timer's wait and for the socket's: they are
// re-armed from their own completions, and an allocation that failed there would leave the
// device without a tick or deaf for good. Asio frees a handler's memory before running it,
// so the next wait finds its place free; one that does not fit, or finds it taken (by the
// cancelled wait of a stopped run), is allocated as usual. Used on the queue thread only.
class HandlerMemory {
 public:
  HandlerMemory() = default;
  HandlerMemory(const HandlerMemory&) = delete;
  HandlerMemory& operator=(const HandlerMemory&) = delete;

  void* allocate(std::size_t size) {
    if (taken_ || size > sizeof storage_) return ::operator new(size);
    taken_ = true;
    return storage_;
  }
  void deallocate(void* memory) {
    if (memory == storage_) {
      taken_ = false;
    } else {
      ::operator delete(memory);
    }
  }

 private:
  alignas(std::max_align_t) unsigned char storage_[256];
  bool taken_ = false;
};

template <typename T>
struct HandlerAllocator {
  using value_type = T;

  explicit HandlerAllocator(HandlerMemory& memory) : memory(&memory) {}
  template <typename U>
  HandlerAllocator(const HandlerAllocator<U>& other) : memory(other.memory) {}

  T* allocate(std::size_t n) { return static_cast<T*>(memory->allocate(sizeof(T) * n)); }
  void deallocate(T* pointer, std::size_t) { memory->deallocate(pointer); }

  template <typename U>
  friend bool operator==(const HandlerAllocator& a, const HandlerAllocator<U>& b) {
    return a.memory == b.memory;
  }

  HandlerMemory* memory;
};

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
struct SimulatorEngine::Core {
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
  // Tells the queue when the link's socket has datagrams: the queue reads them itself, so a
  // request costs no hop from another thread. Watches the descriptor without owning it.
  std::optional<asio::posix::stream_descriptor> readable;
  // A wait for the socket or a read is on its way. When arming one fails for want of
  // memory, the next tick arms it again.
  bool readScheduled = false;
  SenderQueues waiting{waitingInAll};
  // How many of the datagrams `waiting` dropped the application has been told of.
  std::uint64_t reportedDrops = 0;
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
    readScheduled = false;
    if (readable) {
      readable->release();  // the link closes the descriptor
      readable.reset();
    }
    if (link) link->close();
    link.reset();
    waiting.clear();  // what a later start would otherwise answer
  }

  std::uint16_t start(std::uint16_t port, Interfaces interfaces, DeviceConfiguration configuration,
                      std::vector<SimulatedObject> objects, std::string version) {
    shutDown();
    ++generation;
    link = bacnet::UDPLink::openForOwnerReads(
        port, interfaces == Interfaces::loopbackOnly ? IPEndpoint::loopbackAddress : 0);
    try {
      readable.emplace(context, link->descriptor());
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
    awaitDatagrams();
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
    if (!readScheduled) scheduleReading();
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

  // Datagrams that arrive while the queue handles others wait in the socket, behind the work
  // posted meanwhile, until the next read takes them into `waiting`.
  void awaitDatagrams() noexcept {
    try {
      readable->async_wait(asio::posix::descriptor_base::wait_read,
                           asio::bind_allocator(HandlerAllocator<void>(readMemory),
                                                [this, started = generation](const asio::error_code& error) {
                                                  socketReadable(started, error);
                                                }));
      readScheduled = true;
    } catch (...) {
      readScheduled = false;
    }
  }

  void socketReadable(std::int64_t started, const asio::error_code& error) noexcept {
    if (started != generation) return;  // a wait of an earlier start, cancelled: the current one is armed
    readScheduled = false;
    if (error || !link) return;
    readDatagrams(started);
  }

  // Reads on in a task of its own, behind the work posted meanwhile.
  void postReading() noexcept {
    try {
      asio::post(context,
                 asio::bind_allocator(HandlerAllocator<void>(readMemory), [this, started = generation] {
                   if (started != generation) return;
                   readScheduled = false;
                   if (link) readDatagrams(started);
                 }));
      readScheduled = true;
    } catch (...) {
      readScheduled = false;
    }
  }

  // The next task of reading: at once when datagrams wait here already, else when the
  // socket has some.
  void scheduleReading() noexcept {
    if (waiting.empty()) {
      awaitDatagrams();
    } else {
      postReading();
    }
  }

  // Takes what waits in the socket into `waiting`, a bounded number of reads; true when the
  // socket may hold more.
  bool drain() {
    bool more = true;
    for (std::size_t reads = 0; reads < readsPerDrain && more; ++reads) {
      const std::size_t taken = link->receive([&](std::span<const bacnet::UDPLink::Received> batch) {
        for (const auto& received : batch) waiting.push(received.datagram, received.sender);
      });
      more = taken == bacnet::UDPLink::maxBatch;
    }
    reportDrops();
    return more;
  }

  // The application counts what arrived from the frames it hears of; a datagram dropped
  // before it was handled is told as a number, so that the count still adds up.
  void reportDrops() {
    const std::uint64_t dropped = waiting.dropped();
    if (dropped == reportedDrops) return;
    outbox.push_back(Event::Dropped{dropped - reportedDrops});
    reportedDrops = dropped;
  }

  // One task of reading and handling: the datagrams waiting are handled in their senders'
  // turn, with reads of the socket between them. What is left follows in a task of its own,
  // behind the work posted meanwhile, so that a flood cannot keep the timer and the
  // application's operations waiting.
  void readDatagrams(std::int64_t started) noexcept {
    bool more = false;
    try {
      task([&] {
        for (std::size_t handled = 0; handled < handledPerTask; ++handled) {
          if (handled % handledPerRead == 0) {
            // With nothing left, the wait for the socket reads next: an empty read here would
            // cost a call to the system for every few requests of a client with a few in flight.
            if (handled > 0 && waiting.empty()) break;
            more = drain();
          }
          auto next = waiting.pop();
          if (!next) break;
          receive(next->octets, next->sender, started);
          // The events' handler may have stopped or restarted the engine meanwhile.
          if (started != generation || !link) return;
        }
      });
    } catch (...) {
      more = true;  // what failed was one read or one datagram: go on with the rest
    }
    // A new start waits for its own socket.
    if (started != generation || !link) return;
    rearmTimer();
    // When only the socket holds more, it is read at once rather than waited for.
    if (more && waiting.empty()) {
      postReading();
      return;
    }
    scheduleReading();
  }

  void receive(Octets datagram, const IPEndpoint& sender, std::int64_t started) {
    if (started != generation || !link) return;  // a datagram of an earlier start
    handle([&] { handler.receive(datagram, sender, now(), outbox); });
  }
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
