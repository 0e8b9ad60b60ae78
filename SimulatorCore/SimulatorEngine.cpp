#include "SimulatorCore/SimulatorEngine.hpp"

#include <pthread.h>

#include <algorithm>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/NetworkAddress.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetIP/NetworkInterface.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "SimulatorCore/PasswordChecker.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator {
namespace {

using namespace std::chrono_literals;
using bacnet::APDU;
using bacnet::Bytes;
using bacnet::ConfirmedService;
using bacnet::IPEndpoint;
using bacnet::NetworkAddress;
using bacnet::ObjectID;
using Mode = SimulatorEngine::Mode;
using Octets = std::span<const std::uint8_t>;

constexpr std::uint32_t loopbackAddress = 0x7F000001;
// The broadcast address of 127.0.0.0/8.
constexpr std::uint32_t loopbackBroadcast = 0x7FFFFFFF;
constexpr auto tickInterval = 1s;
// How often the timer looks at the machine's interfaces again, in ticks.
constexpr unsigned interfaceRefreshTicks = 30;
// Datagrams handed over by the receive thread and not yet handled. Beyond this the engine
// is flooded and new datagrams are dropped, as a full socket buffer would, so that a flood
// cannot grow the queue without bound.
constexpr std::size_t maxBacklog = 4096;
// Datagrams handled in one queue task; the rest follow in the next, behind the work that
// was posted meanwhile.
constexpr std::size_t datagramsPerTask = 64;
// Password checks that wait or run at once; a device-management request that finds them
// all taken is dropped, and its client asks again.
constexpr std::size_t maxPasswordChecks = 4;
// Linux allows 15 characters in a thread name.
constexpr const char* queueThreadName = "Korvane engine";

// A confirmed COV notification offers: maximum segments unspecified, 1476 octets.
constexpr std::uint8_t notificationMax = 0x05;

DeviceConfiguration placeholderConfiguration() {
  DeviceConfiguration configuration;
  configuration.instance = 1234;
  configuration.name = "Korvane";
  return configuration;
}

// The broadcast addresses of this machine's interfaces.
std::vector<std::uint32_t> localBroadcasts() {
  std::vector<std::uint32_t> result;
  for (const auto& interface : bacnet::NetworkInterface::all()) result.push_back(interface.broadcast);
  return result;
}

// An address a reply may be sent to: not unspecified, not a broadcast (the limited one,
// loopback's, or a local interface's), not multicast, and with a port. A forwarded frame
// names its original source itself; without this test a single datagram could aim the
// device's answers at a broadcast or multicast group.
bool isUsableUnicast(const IPEndpoint& endpoint, std::span<const std::uint32_t> broadcasts) {
  const bool multicast = (endpoint.address >> 28) == 0xE;
  return endpoint.port != 0 && endpoint.address != 0 && endpoint.address != 0xFFFFFFFF &&
         endpoint.address != loopbackBroadcast && !multicast &&
         std::find(broadcasts.begin(), broadcasts.end(), endpoint.address) == broadcasts.end();
}

// A source network that a router may send an answer back to. Network 65535 and an empty
// MAC are not valid sources; answered, they would turn the reply into a broadcast.
bool isUsableSource(const NetworkAddress& source) {
  return source.network != NetworkAddress::broadcast.network && !source.mac.empty();
}

// Where and how a request is answered.
struct Reply {
  IPEndpoint endpoint;                    // the forwarded original source, else the UDP sender
  std::optional<NetworkAddress> network;  // the request's NPDU source, when it came through a router
};

struct Incoming {
  APDU apdu;
  Reply reply;
};

// Decodes the three layers and applies the filters that do not depend on the device's
// state; none for every datagram the engine does not serve.
std::optional<Incoming> decodeIncoming(Octets datagram, const IPEndpoint& sender,
                                       std::span<const std::uint32_t> broadcasts) {
  try {
    const auto frame = bacnet::BVLL::decode(datagram);
    if (!frame.carriesNPDU()) return std::nullopt;
    if (frame.originalSource && !isUsableUnicast(*frame.originalSource, broadcasts)) return std::nullopt;
    auto npdu = bacnet::NPDU::decode(frame.payload);
    if (npdu.networkMessageType) return std::nullopt;
    if (npdu.destination && npdu.destination->network != NetworkAddress::broadcast.network)
      return std::nullopt;
    if (npdu.source && !isUsableSource(*npdu.source)) return std::nullopt;
    return Incoming{APDU::decode(npdu.apdu),
                    Reply{frame.originalSource.value_or(sender), std::move(npdu.source)}};
  } catch (const bacnet::BACnetDecodingError&) {
    return std::nullopt;
  }
}

bool isDeviceManagement(std::uint8_t service) {
  const auto known = bacnet::confirmedService(service);
  return known == ConfirmedService::deviceCommunicationControl ||
         known == ConfirmedService::reinitializeDevice;
}

}  // namespace

// Everything below `callbackExecutor` is touched only on the queue thread, apart from the
// inbox under its own lock and the handler under its own.
//
// The queue thread owns the core until it ends, so work on the queue refers to the core
// directly. Closures only ask whether the engine still exists and never hold it: one that
// did could end up with the last reference, and the engine would then be torn down on the
// closure's thread after its owner had gone on, instead of by the owner, who waits there
// for the queue to finish.
struct SimulatorEngine::Core : std::enable_shared_from_this<Core> {
  Core(Executor executor, Clock clock) : callbackExecutor(std::move(executor)), clock(std::move(clock)) {}

  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  std::thread thread;
  std::weak_ptr<SimulatorEngine> self;  // only asked whether the engine still exists
  const Executor callbackExecutor;
  const Clock clock;
  std::mutex handlerLock;
  EventHandler onEvent;  // guarded by handlerLock
  // Raised by every setOnEvent(), so that a batch copies the handler only when it changed.
  std::atomic<std::uint64_t> handlerVersion{0};

  // Datagrams on their way from the receive thread to the queue: the octets of all of them
  // in one buffer, so that handing one over allocates nothing once the buffers have grown.
  struct Inbox {
    struct Datagram {
      std::size_t offset = 0;
      std::size_t length = 0;
      IPEndpoint sender;
      std::int64_t generation = 0;
    };
    Bytes octets;
    std::vector<Datagram> datagrams;

    void clear() {
      octets.clear();
      datagrams.clear();
    }
  };
  std::mutex inboxLock;
  Inbox inbox;               // guarded by inboxLock: filled by the receive thread
  bool drainPosted = false;  // guarded by inboxLock: a drain task will look at the inbox
  Inbox draining;            // the queue's: taken from the inbox, handled from drainPosition on
  std::size_t drainPosition = 0;

  std::shared_ptr<bacnet::UDPLink> link;
  std::int64_t generation = 0;
  SimulatedDevice device{placeholderConfiguration(), {}};
  std::size_t reportedSubscriptions = 0;
  Mode reportedCommunication = Mode::enable;
  std::uint8_t notificationInvokeID = 0;
  std::optional<asio::steady_timer> timer;
  unsigned ticks = 0;
  std::vector<std::uint32_t> broadcasts;  // of the local interfaces, never answered
  // Events of the running queue task, handed to the executor in one closure when the task
  // ends, so that an executor which runs them at once never re-enters the engine halfway
  // through a task.
  std::vector<Event> outbox;
  bool delivering = false;
  // Declared after the context: its thread posts verdicts there until it has ended.
  PasswordChecker passwords{maxPasswordChecks};

  bool onQueue() { return context.get_executor().running_in_this_thread(); }

  Date now() const { return clock ? clock() : std::chrono::system_clock::now(); }

  // Runs queue work and then hands its events over.
  template <typename Work>
  auto task(Work&& work) {
    struct Deliver {
      Core& core;
      ~Deliver() { core.deliverOutbox(); }
    } deliver{*this};
    return work();
  }

  template <typename Work>
  void postTask(Work work) {
    asio::post(context, [this, work = std::move(work)]() mutable { task(work); });
  }

  void emit(Event event) { outbox.push_back(std::move(event)); }

  // An executor that runs events at once may call back into the engine (even start or
  // stop) from a handler; the events of that nested work queue up behind the ones being
  // delivered, so the order stays the order of emission. Such an executor also runs the
  // handler on this thread, from a destructor: whatever it throws costs that one event,
  // never the queue or the events behind it.
  void deliverOutbox() noexcept {
    if (delivering) return;
    delivering = true;
    while (!outbox.empty()) {
      std::vector<Event> batch;
      batch.swap(outbox);
      try {
        callbackExecutor([engine = self, core = weak_from_this(), batch = std::move(batch)] {
          if (engine.expired()) return;
          if (auto alive = core.lock()) alive->deliver(batch);
        });
      } catch (...) {
      }
    }
    delivering = false;
  }

  // Each event goes to the handler set when its turn comes, and a handler that throws
  // loses only the event it was given.
  void deliver(const std::vector<Event>& events) {
    EventHandler handler;
    std::uint64_t version = 0;
    bool copied = false;
    for (const Event& event : events) {
      if (!copied || handlerVersion.load() != version) {
        std::lock_guard lock(handlerLock);
        handler = onEvent;
        version = handlerVersion.load();
        copied = true;
      }
      if (!handler) continue;
      try {
        handler(event);
      } catch (...) {
      }
    }
  }

  void shutDown() {
    timer.reset();
    if (link) link->close();
    link.reset();
  }

  std::uint16_t start(std::uint16_t port, bool loopbackOnly, DeviceConfiguration configuration,
                      std::vector<SimulatedObject> objects, std::string version) {
    shutDown();
    ++generation;
    link = bacnet::UDPLink::openBatched(port, loopbackOnly ? loopbackAddress : 0, receiveHandler(generation));
    broadcasts = localBroadcasts();
    device = SimulatedDevice(std::move(configuration), std::move(objects));
    device.setVersion(std::move(version));
    reportedSubscriptions = 0;
    reportedCommunication = Mode::enable;
    timer.emplace(context, tickInterval);
    ticks = 0;
    armTimer();
    reportChanges();
    return link->port();
  }

  // The tick re-arms from its previous deadline, so a late tick does not shift the rest.
  void armTimer() {
    timer->async_wait([this, started = generation](const asio::error_code& error) {
      if (error || !timer || generation != started) return;  // a tick of a run that ended
      timer->expires_at(timer->expiry() + tickInterval);
      armTimer();
      task([&] { tick(); });
    });
  }

  void tick() {
    if (++ticks % interfaceRefreshTicks == 0) broadcasts = localBroadcasts();
    flush();
  }

  bacnet::UDPLink::BatchHandler receiveHandler(std::int64_t started) {
    return [engine = self, weakCore = weak_from_this(),
            started](std::span<const bacnet::UDPLink::Received> batch) {
      if (engine.expired()) return;
      if (const auto core = weakCore.lock()) core->handOver(batch, started);
    };
  }

  // On the receive thread: one wake-up of the queue for everything that arrives while a
  // drain is already on its way.
  void handOver(std::span<const bacnet::UDPLink::Received> batch, std::int64_t started) {
    bool post = false;
    {
      std::lock_guard guard(inboxLock);
      for (const auto& received : batch) {
        if (inbox.datagrams.size() >= maxBacklog) break;
        inbox.datagrams.push_back({inbox.octets.size(), received.datagram.size(), received.sender, started});
        inbox.octets.insert(inbox.octets.end(), received.datagram.begin(), received.datagram.end());
      }
      post = !std::exchange(drainPosted, true);
    }
    if (post) postTask([this] { drain(); });
  }

  void drain() {
    if (drainPosition == draining.datagrams.size()) {
      draining.clear();
      drainPosition = 0;
      std::lock_guard guard(inboxLock);
      std::swap(draining, inbox);
    }
    const std::size_t end = std::min(draining.datagrams.size(), drainPosition + datagramsPerTask);
    while (drainPosition < end) {
      const auto& datagram = draining.datagrams[drainPosition++];
      receive(Octets(draining.octets).subspan(datagram.offset, datagram.length), datagram.sender,
              datagram.generation);
    }
    bool again = drainPosition < draining.datagrams.size();
    if (!again) {
      std::lock_guard guard(inboxLock);
      again = drainPosted = !inbox.datagrams.empty();
    }
    if (again) postTask([this] { drain(); });
  }

  void receive(Octets datagram, const IPEndpoint& sender, std::int64_t started) {
    if (started != generation || !link) return;
    auto incoming = decodeIncoming(datagram, sender, broadcasts);
    if (!incoming) return;
    const Mode mode = device.currentCommunicationMode(now());
    if (const auto* request = incoming->apdu.as<APDU::ConfirmedRequest>()) {
      if (mode == Mode::disable && !isDeviceManagement(request->service)) return;
      if (auto password = device.passwordToCheck(*request)) {
        checkPassword(*request, incoming->reply, datagram, sender, std::move(*password));
        return;
      }
      answer(*request, incoming->reply, datagram, sender, std::nullopt);
      return;
    }
    const auto* request = incoming->apdu.as<APDU::UnconfirmedRequest>();
    if (mode == Mode::disable || !request) return;
    if (bacnet::unconfirmedService(request->service) != bacnet::UnconfirmedService::whoIs) return;
    if (const auto iAm = device.answerWhoIs(*request)) {
      emit(Frame{false, sender, Bytes(datagram.begin(), datagram.end()), now()});
      send(*iAm, incoming->reply);  // a unicast answer, never a broadcast; no flush follows
    }
  }

  void answer(const APDU::ConfirmedRequest& request, const Reply& reply, Octets datagram,
              const IPEndpoint& sender, std::optional<bool> passwordAccepted) {
    emit(Frame{false, sender, Bytes(datagram.begin(), datagram.end()), now()});
    auto answer = device.answer(request, Subscriber{reply.endpoint, reply.network}, now(), passwordAccepted);
    if (answer.written) emit(Event::Written{std::move(*answer.written), reply.endpoint});
    if (answer.restarted) emit(Event::Restarted{*answer.restarted, reply.endpoint});
    send(answer.reply, reply);
    if (answer.changes) flush();
  }

  // A device-management request whose password takes a key derivation to check waits for
  // its verdict off the queue; the queue goes on with other work meanwhile. It is answered
  // when the verdict is back, with all its events together as for any other request.
  struct AwaitingPassword {
    std::int64_t generation;
    APDU::ConfirmedRequest request;
    Reply reply;
    Bytes datagram;
    IPEndpoint sender;
    PasswordHash hash;  // the one checked against
  };

  void checkPassword(const APDU::ConfirmedRequest& request, const Reply& reply, Octets datagram,
                     const IPEndpoint& sender, std::string password) {
    auto awaiting = std::make_shared<AwaitingPassword>(
        AwaitingPassword{generation, request, reply, Bytes(datagram.begin(), datagram.end()), sender,
                         *device.configuration().password});
    PasswordHash hash = awaiting->hash;
    // Refused when too many checks are pending: the request is dropped like a datagram
    // that found the socket buffer full.
    passwords.submit(std::move(hash), std::move(password), [this, awaiting](bool matches) {
      postTask([this, awaiting, matches] { passwordChecked(*awaiting, matches); });
    });
  }

  void passwordChecked(const AwaitingPassword& awaiting, bool matches) {
    if (awaiting.generation != generation || !link) return;  // a request of an earlier start
    std::optional<bool> verdict = matches;
    // The password was changed meanwhile: the verdict is for another one.
    if (device.configuration().password != awaiting.hash) {
      if (auto password = device.passwordToCheck(awaiting.request)) {
        checkPassword(awaiting.request, awaiting.reply, awaiting.datagram, awaiting.sender,
                      std::move(*password));
        return;
      }
      verdict.reset();
    }
    answer(awaiting.request, awaiting.reply, awaiting.datagram, awaiting.sender, verdict);
  }

  void send(const APDU& apdu, const Reply& reply, bool expectingReply = false) {
    if (!link) return;
    const bacnet::NPDU npdu(apdu.encoded(), reply.network, expectingReply);
    Bytes datagram =
        bacnet::BVLL(bacnet::BVLL::Function::originalUnicastNPDU, std::nullopt, npdu.encoded()).encoded();
    try {
      link->send(datagram, reply.endpoint);
    } catch (const bacnet::UDPLinkError&) {
      // A lost answer is the client's to retry.
    }
    emit(Frame{true, reply.endpoint, std::move(datagram), now()});
  }

  // Costs in proportion to what changed: the device hands over the objects that were
  // touched since the last flush and looks at its subscriptions only when one may be due.
  void flush() {
    const Date date = now();
    device.currentCommunicationMode(date);
    const auto pending = device.pendingNotifications(date);
    // Notifications due while communication is off are dropped, not kept for later.
    if (device.communicationMode() == Mode::enable) {
      for (const auto& notification : pending) sendNotification(notification);
    }
    reportChanges();
  }

  void sendNotification(const PendingNotification& pending) {
    Bytes data = bacnet::ServiceCodec::encodeCOVNotification(pending.notification);
    const Reply reply{pending.subscriber.endpoint, pending.subscriber.network};
    if (!pending.confirmed) {
      send(APDU::UnconfirmedRequest{rawValue(bacnet::UnconfirmedService::covNotification), std::move(data)},
           reply);
      return;
    }
    ++notificationInvokeID;  // wraps from 255 to 0
    send(APDU::ConfirmedRequest{.invokeID = notificationInvokeID,
                                .service = rawValue(ConfirmedService::confirmedCOVNotification),
                                .data = std::move(data),
                                .segment = std::nullopt,
                                .segmentedResponseAccepted = false,
                                .max = notificationMax},
         reply, true);
  }

  void reportChanges() {
    for (const auto& [object, state] : device.takeStateChanges()) emit(Event::State{object, state});
    if (device.subscriptionCount() != reportedSubscriptions) {
      reportedSubscriptions = device.subscriptionCount();
      emit(Event::Subscriptions{reportedSubscriptions});
    }
    const Mode mode = device.currentCommunicationMode(now());
    if (mode != reportedCommunication) {
      reportedCommunication = mode;
      emit(Event::Communication{mode});
    }
  }

  void update(DeviceConfiguration configuration, std::vector<SimulatedObject> objects) {
    device.update(std::move(configuration), std::move(objects));
    flush();
  }

  void apply(const std::map<ObjectID, double>& values, bool fromSimulation) {
    for (const auto& [object, value] : values) device.setValue(value, object, fromSimulation);
    flush();
  }
};

std::shared_ptr<SimulatorEngine> SimulatorEngine::create(Executor callbackExecutor) {
  return create(std::move(callbackExecutor), {});
}

std::shared_ptr<SimulatorEngine> SimulatorEngine::create(Executor callbackExecutor, Clock clock) {
  auto engine = std::make_shared<SimulatorEngine>(Passkey{}, std::move(callbackExecutor), std::move(clock));
  engine->core_->self = engine;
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
      } catch (const std::exception&) {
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
  core.passwords.shutDown();
  core.shutDown();
}

void SimulatorEngine::setOnEvent(EventHandler handler) {
  std::lock_guard lock(core_->handlerLock);
  core_->onEvent = std::move(handler);
  ++core_->handlerVersion;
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

std::uint16_t SimulatorEngine::start(std::uint16_t port, bool loopbackOnly, DeviceConfiguration configuration,
                                     std::vector<SimulatedObject> objects, std::string version) {
  return runSynchronously([&](Core& core) {
    return core.start(port, loopbackOnly, std::move(configuration), std::move(objects), std::move(version));
  });
}

void SimulatorEngine::stop() {
  runSynchronously([](Core& core) { core.shutDown(); });
}

void SimulatorEngine::update(DeviceConfiguration configuration, std::vector<SimulatedObject> objects) {
  post([configuration = std::move(configuration), objects = std::move(objects)](Core& core) mutable {
    core.update(std::move(configuration), std::move(objects));
  });
}

void SimulatorEngine::apply(std::map<bacnet::ObjectID, double> values, bool fromSimulation) {
  post([values = std::move(values), fromSimulation](Core& core) { core.apply(values, fromSimulation); });
}

void SimulatorEngine::setOutOfService(bool outOfService, bacnet::ObjectID object) {
  post([=](Core& core) {
    core.device.setOutOfService(outOfService, object);
    core.flush();
  });
}

void SimulatorEngine::resetCommunication() {
  post([](Core& core) {
    core.device.enableCommunication();
    core.flush();
  });
}

void SimulatorEngine::clearPriorities(bacnet::ObjectID object) {
  post([=](Core& core) {
    core.device.clearPriorities(object);
    core.flush();
  });
}

}  // namespace simulator
