#include "SimulatorCore/SimulatorEngine.hpp"

#include <pthread.h>

#include <algorithm>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/NetworkAddress.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetIP/UDPLink.hpp"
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
using bacnet::ObjectType;
using bacnet::PropertyID;
using bacnet::PropertyReference;
using bacnet::RequestFailure;
namespace ServiceCodec = bacnet::ServiceCodec;
using Mode = SimulatorEngine::Mode;

constexpr std::uint32_t loopbackAddress = 0x7F000001;
constexpr auto tickInterval = 1s;
// Datagrams handed over by the receive thread and not yet handled. Beyond this the engine
// is flooded and new datagrams are dropped, as a full socket buffer would, so that a flood
// cannot grow the queue without bound.
constexpr std::size_t maxBacklog = 4096;
// Linux allows 15 characters in a thread name.
constexpr const char* queueThreadName = "Korvane engine";

constexpr PropertyID optionalProperties{80};
constexpr PropertyID requiredProperties{105};
constexpr std::uint8_t segmentationNotSupported = RequestFailure::abortSegmentationNotSupported;
// The header of a ComplexACK: PDU type, invoke id and service choice.
constexpr std::size_t complexACKHeaderLength = 3;
// A confirmed COV notification offers: maximum segments unspecified, 1476 octets.
constexpr std::uint8_t notificationMax = 0x05;
constexpr std::uint32_t noSegmentation = 3;

SimulatorEngine::Date now() {
  return std::chrono::system_clock::now();
}

DeviceConfiguration placeholderConfiguration() {
  DeviceConfiguration configuration;
  configuration.instance = 1234;
  configuration.name = "Korvane";
  return configuration;
}

// An address a reply may be sent to: not unspecified, not broadcast, not multicast, and
// with a port. A forwarded frame names its original source itself; without this test a
// single datagram could aim the device's answers at a broadcast or multicast group.
bool isUsableUnicast(const IPEndpoint& endpoint) {
  const bool multicast = (endpoint.address >> 28) == 0xE;
  return endpoint.port != 0 && endpoint.address != 0 && endpoint.address != 0xFFFFFFFF && !multicast;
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
std::optional<Incoming> decodeIncoming(std::span<const std::uint8_t> datagram, const IPEndpoint& sender) {
  try {
    const auto frame = bacnet::BVLL::decode(datagram);
    if (!frame.carriesNPDU()) return std::nullopt;
    if (frame.originalSource && !isUsableUnicast(*frame.originalSource)) return std::nullopt;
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

APDU reject(const APDU::ConfirmedRequest& request, std::uint8_t reason) {
  return APDU::Reject{request.invokeID, reason};
}

// The answer to a request that would need segments in either direction.
APDU segmentationAbort(const APDU::ConfirmedRequest& request) {
  return APDU::Abort{request.invokeID, segmentationNotSupported, true};
}

APDU failureReply(const APDU::ConfirmedRequest& request, const RequestFailure& failure) {
  if (const auto* error = failure.as<RequestFailure::Error>()) {
    return APDU::Error{request.invokeID, request.service, error->errorClass, error->errorCode};
  }
  if (const auto* rejected = failure.as<RequestFailure::Reject>()) return reject(request, rejected->reason);
  return APDU::Abort{request.invokeID, RequestFailure::abortOther, true};
}

APDU simpleReply(const APDU::ConfirmedRequest& request, const std::optional<RequestFailure>& failure) {
  if (failure) return failureReply(request, *failure);
  return APDU::SimpleACK{request.invokeID, request.service};
}

// A ComplexACK that fits the client's limit, else the answer that it does not.
APDU complexReply(const APDU::ConfirmedRequest& request, Bytes data, std::size_t limit) {
  if (limit < data.size() + complexACKHeaderLength) return segmentationAbort(request);
  return APDU::ComplexACK{request.invokeID, request.service, std::move(data), std::nullopt};
}

}  // namespace

// Everything below `callbackExecutor` is touched only on the queue thread, apart from the
// atomic backlog and the handler under its own lock.
//
// The queue thread owns the core until it ends, so work on the queue refers to the core
// directly. Closures only ask whether the engine still exists and never hold it: one that
// did could end up with the last reference, and the engine would then be torn down on the
// closure's thread after its owner had gone on, instead of by the owner, who waits there
// for the queue to finish.
struct SimulatorEngine::Core : std::enable_shared_from_this<Core> {
  explicit Core(Executor executor) : callbackExecutor(std::move(executor)) {}

  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  std::thread thread;
  std::weak_ptr<SimulatorEngine> self;  // only asked whether the engine still exists
  const Executor callbackExecutor;
  std::mutex handlerLock;
  EventHandler onEvent;  // guarded by handlerLock
  std::atomic<std::size_t> backlog{0};

  std::shared_ptr<bacnet::UDPLink> link;
  std::int64_t generation = 0;
  SimulatedDevice device{placeholderConfiguration(), {}};
  std::unordered_map<ObjectID, ObjectState> reported;
  std::size_t reportedSubscriptions = 0;
  Mode reportedCommunication = Mode::enable;
  std::uint8_t notificationInvokeID = 0;
  std::optional<asio::steady_timer> timer;
  // Events of the running queue task, handed to the executor when the task ends, so that
  // an executor which runs them at once never re-enters the engine halfway through a task.
  std::deque<Event> outbox;
  bool delivering = false;

  bool onQueue() { return context.get_executor().running_in_this_thread(); }

  // Runs queue work and then hands its events over.
  template <typename Work>
  auto task(Work&& work) {
    struct Deliver {
      Core& core;
      ~Deliver() { core.deliverOutbox(); }
    } deliver{*this};
    return work();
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
      Event event = std::move(outbox.front());
      outbox.pop_front();
      try {
        callbackExecutor([engine = self, core = weak_from_this(), event = std::move(event)] {
          if (engine.expired()) return;
          if (auto alive = core.lock()) alive->deliver(event);
        });
      } catch (...) {
      }
    }
    delivering = false;
  }

  void deliver(const Event& event) {
    EventHandler handler;
    {
      std::lock_guard lock(handlerLock);
      handler = onEvent;
    }
    if (handler) handler(event);
  }

  // MARK: Start and stop

  void shutDown() {
    timer.reset();
    if (link) link->close();
    link.reset();
  }

  std::uint16_t start(std::uint16_t port, bool loopbackOnly, DeviceConfiguration configuration,
                      std::vector<SimulatedObject> objects, std::string version) {
    shutDown();
    ++generation;
    link = bacnet::UDPLink::open(port, loopbackOnly ? loopbackAddress : 0, receiveHandler(generation));
    device = SimulatedDevice(std::move(configuration), std::move(objects));
    device.setVersion(std::move(version));
    reported.clear();
    reportedSubscriptions = 0;
    reportedCommunication = Mode::enable;
    timer.emplace(context, tickInterval);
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
      task([&] { flush(); });
    });
  }

  // MARK: Receive hop

  bacnet::UDPLink::Handler receiveHandler(std::int64_t started) {
    return [engine = self, weakCore = weak_from_this(), started](Bytes datagram, IPEndpoint sender) {
      if (engine.expired()) return;
      const auto core = weakCore.lock();
      if (!core) return;
      if (core->backlog.fetch_add(1) >= maxBacklog) {
        core->backlog.fetch_sub(1);
        return;
      }
      asio::post(core->context, [core = core.get(), started, datagram = std::move(datagram), sender] {
        core->backlog.fetch_sub(1);
        core->task([&] { core->receive(datagram, sender, started); });
      });
    };
  }

  // MARK: Handling one datagram

  void receive(const Bytes& datagram, const IPEndpoint& sender, std::int64_t started) {
    if (started != generation || !link) return;
    auto incoming = decodeIncoming(datagram, sender);
    if (!incoming) return;
    const Mode mode = device.currentCommunicationMode(now());
    if (const auto* request = incoming->apdu.as<APDU::ConfirmedRequest>()) {
      if (mode == Mode::disable && !isDeviceManagement(request->service)) return;
      handleConfirmed(*request, incoming->reply, datagram, sender);
      return;
    }
    const auto* request = incoming->apdu.as<APDU::UnconfirmedRequest>();
    if (mode == Mode::disable || !request) return;
    if (bacnet::unconfirmedService(request->service) == bacnet::UnconfirmedService::whoIs) {
      handleWhoIs(*request, incoming->reply, datagram, sender);
    }
  }

  static bool isDeviceManagement(std::uint8_t service) {
    const auto known = bacnet::confirmedService(service);
    return known == ConfirmedService::deviceCommunicationControl ||
           known == ConfirmedService::reinitializeDevice;
  }

  void handleWhoIs(const APDU::UnconfirmedRequest& request, const Reply& reply, const Bytes& datagram,
                   const IPEndpoint& sender) {
    std::optional<bacnet::WhoIsLimits> limits;
    try {
      limits = ServiceCodec::decodeWhoIs(request.data);
    } catch (const bacnet::BACnetDecodingError&) {
      return;
    }
    const DeviceConfiguration& configuration = device.configuration();
    // Compared as stored: an instance beyond the identifier's range is never announced.
    const std::uint32_t instance = configuration.instance;
    const bool addressed =
        limits ? limits->low <= instance && instance <= limits->high : instance <= ObjectID::maxInstance;
    if (!addressed) return;
    emit(Frame{false, sender, datagram, now()});
    const bacnet::IAm iAm{ObjectID(ObjectType::device, instance), configuration.maxAPDU, noSegmentation,
                          SimulatedDevice::vendorIdentifier};
    send(APDU::UnconfirmedRequest{rawValue(bacnet::UnconfirmedService::iAm), ServiceCodec::encodeIAm(iAm)},
         reply);
  }

  void handleConfirmed(const APDU::ConfirmedRequest& request, const Reply& reply, const Bytes& datagram,
                       const IPEndpoint& sender) {
    emit(Frame{false, sender, datagram, now()});
    if (request.segment) {
      send(segmentationAbort(request), reply);
      return;
    }
    const std::size_t limit =
        std::min<std::size_t>(device.configuration().maxAPDU, APDU::maxAPDULength(request.max));
    send(dispatch(request, limit, reply), reply);
    flush();
  }

  // MARK: Confirmed services

  APDU dispatch(const APDU::ConfirmedRequest& request, std::size_t limit, const Reply& reply) {
    try {
      switch (
          bacnet::confirmedService(request.service).value_or(ConfirmedService::confirmedCOVNotification)) {
        case ConfirmedService::subscribeCOV:
          return subscribeCOV(request, reply);
        case ConfirmedService::readProperty:
          return readProperty(request, limit);
        case ConfirmedService::readPropertyMultiple:
          return readPropertyMultiple(request, limit);
        case ConfirmedService::writeProperty:
          return writeProperty(request, reply);
        case ConfirmedService::deviceCommunicationControl:
          return communicationControl(request);
        case ConfirmedService::reinitializeDevice:
          return reinitialize(request, reply);
        default:
          return reject(request, RequestFailure::rejectUnrecognizedService);
      }
    } catch (const bacnet::BACnetDecodingError&) {
      return reject(request, RequestFailure::rejectInvalidTag);
    }
  }

  // The wildcard device instance stands for this device.
  ObjectID resolved(ObjectID object) const {
    if (object == ObjectID(ObjectType::device, ObjectID::maxInstance)) return device.deviceID();
    return object;
  }

  APDU readProperty(const APDU::ConfirmedRequest& request, std::size_t limit) {
    const auto decoded = ServiceCodec::decodeReadProperty(request.data);
    const ObjectID object = resolved(decoded.object);
    auto result = device.readProperty(object, decoded.reference.property, decoded.reference.arrayIndex);
    if (const auto* failure = std::get_if<RequestFailure>(&result)) return failureReply(request, *failure);
    const auto& values = std::get<SimulatedDevice::Values>(result);
    return complexReply(request, ServiceCodec::encodeReadPropertyACK(object, decoded.reference, values),
                        limit);
  }

  APDU readPropertyMultiple(const APDU::ConfirmedRequest& request, std::size_t limit) {
    if (!device.configuration().supportsReadPropertyMultiple) {
      return reject(request, RequestFailure::rejectUnrecognizedService);
    }
    std::vector<bacnet::ReadAccessResult> results;
    for (const auto& access : ServiceCodec::decodeReadPropertyMultiple(request.data)) {
      results.push_back(readAccess(access));
    }
    return complexReply(request, ServiceCodec::encodeReadPropertyMultipleACK(results), limit);
  }

  bacnet::ReadAccessResult readAccess(const bacnet::ReadAccessSpec& access) const {
    bacnet::ReadAccessResult result{resolved(access.object), {}};
    for (const auto& reference : expanded(result.object, access.properties)) {
      result.results.push_back(
          {reference, device.readProperty(result.object, reference.property, reference.arrayIndex)});
    }
    return result;
  }

  // A lone all, required or optional stands for the object's whole property list; the
  // list names itself, which is left out.
  std::vector<PropertyReference> expanded(ObjectID object,
                                          const std::vector<PropertyReference>& references) const {
    if (references.size() != 1) return references;
    const PropertyID property = references.front().property;
    if (property != PropertyID::all && property != requiredProperties && property != optionalProperties) {
      return references;
    }
    std::vector<PropertyReference> expansion;
    if (const auto list = device.propertyList(object)) {
      for (PropertyID listed : *list) {
        if (listed != PropertyID::propertyList) expansion.push_back({listed, std::nullopt});
      }
    }
    return expansion.empty() ? references : expansion;
  }

  APDU writeProperty(const APDU::ConfirmedRequest& request, const Reply& reply) {
    auto write = ServiceCodec::decodeWriteProperty(request.data);
    const auto failure = device.writeProperty(write);
    if (!failure) emit(Event::Written{std::move(write), reply.endpoint});
    return simpleReply(request, failure);
  }

  APDU subscribeCOV(const APDU::ConfirmedRequest& request, const Reply& reply) {
    if (!device.configuration().supportsCOV)
      return reject(request, RequestFailure::rejectUnrecognizedService);
    const auto subscription = ServiceCodec::decodeSubscribeCOV(request.data);
    return simpleReply(request,
                       device.subscribeCOV(subscription, Subscriber{reply.endpoint, reply.network}, now()));
  }

  APDU communicationControl(const APDU::ConfirmedRequest& request) {
    const auto control = bacnet::DeviceCommunicationControl::decode(request.data);
    return simpleReply(request, device.communicationControl(control, now()));
  }

  APDU reinitialize(const APDU::ConfirmedRequest& request, const Reply& reply) {
    const auto reinitialize = bacnet::ReinitializeDevice::decode(request.data);
    const auto failure = device.reinitialize(reinitialize);
    if (!failure) emit(Event::Restarted{reinitialize.state, reply.endpoint});
    return simpleReply(request, failure);
  }

  // MARK: Sending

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

  // MARK: Flush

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
    Bytes data = ServiceCodec::encodeCOVNotification(pending.notification);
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
    // Compared in place: the flush follows every request, and rebuilding the whole table
    // each time would cost more than the request itself on a large device.
    const auto objects = device.objectList();
    for (const ObjectID object : std::span(objects).subspan(1)) {
      const auto state = device.state(object);
      const auto [known, added] = reported.try_emplace(object, *state);
      if (!added && known->second == *state) continue;
      known->second = *state;
      emit(Event::State{object, *state});
    }
    // Objects that left the database leave the table.
    if (reported.size() > objects.size() - 1) {
      std::erase_if(reported, [&](const auto& entry) { return !device.state(entry.first); });
    }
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

  // MARK: Application operations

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
  auto engine = std::make_shared<SimulatorEngine>(Passkey{}, std::move(callbackExecutor));
  engine->core_->self = engine;
  return engine;
}

SimulatorEngine::SimulatorEngine(Passkey, Executor callbackExecutor)
    : core_(std::make_shared<Core>(std::move(callbackExecutor))) {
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
  core.shutDown();
}

void SimulatorEngine::setOnEvent(EventHandler handler) {
  std::lock_guard lock(core_->handlerLock);
  core_->onEvent = std::move(handler);
}

template <typename Work>
void SimulatorEngine::post(Work work) {
  asio::post(core_->context,
             [core = core_.get(), work = std::move(work)]() mutable { core->task([&] { work(*core); }); });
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
