#pragma once

// A running engine on a loopback port with a client socket and a log of its events.
// Expected answers in the tests are written as the octets the standard prescribes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "BACnetCore/TextUtils.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"
#include "SimulatorCore/tests/DeviceTestSupport.hpp"
#include "tests/support/BACnetPeer.hpp"
#include "tests/support/Hex.hpp"

namespace simulator::test {

using bacnet::APDU;
using bacnet::Bytes;
using bacnet::IPEndpoint;
using bacnet::NetworkAddress;
using bacnet::test::Answer;
using bacnet::test::eventually;
using bacnet::test::hex;
using bacnet::test::UDPPeer;
using Event = SimulatorEngine::Event;
using Frame = SimulatorEngine::Frame;
using namespace std::chrono_literals;

// The bound on every wait: it only keeps a broken build from hanging.
constexpr auto patience = 10s;

// Runs each event at once, on the engine's queue.
inline SimulatorEngine::Executor immediately() {
  return [](std::function<void()> work) { work(); };
}

class EventLog {
 public:
  void add(const Event& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }

  // Waits until `done(events)` holds; false when it never does.
  bool waitFor(const std::function<bool(const std::vector<Event>&)>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return done(events_); });
  }

  std::vector<Event> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// The objects most tests serve: one of each class, with an output and a value that take
// commands.
inline std::vector<SimulatedObject> standardObjects() {
  return {makeObject(ObjectKind::analogInput, 1, 21.5), makeObject(ObjectKind::analogOutput, 2, 10),
          makeObject(ObjectKind::analogValue, 3, 5), makeObject(ObjectKind::binaryValue, 4, 1),
          makeObject(ObjectKind::multiStateValue, 5, 2, {"Low", "Mid", "High"})};
}

inline Event stateEvent(ObjectID object, double presentValue,
                        std::optional<std::uint8_t> priority = std::nullopt, bool outOfService = false) {
  return Event::State{object, {presentValue, priority, outOfService}};
}

// The short name of an event's case, for comparing orders: "in", "out", "state", ...
inline std::string kind(const Event& event) {
  if (const auto* frame = event.as<Frame>()) return frame->outgoing ? "out" : "in";
  if (event.is<Event::State>()) return "state";
  if (event.is<Event::Written>()) return "written";
  if (event.is<Event::Subscriptions>()) return "subscriptions";
  if (event.is<Event::Communication>()) return "communication";
  return "restarted";
}

inline std::vector<std::string> kinds(const std::vector<Event>& events) {
  std::vector<std::string> result;
  for (const auto& event : events) result.push_back(kind(event));
  return result;
}

inline bacnet::PropertyReference ref(PropertyID property,
                                     std::optional<std::uint32_t> arrayIndex = std::nullopt) {
  return {property, arrayIndex};
}

// Request datagrams, built with the client side of the codecs.
inline Bytes whoIs(std::optional<std::uint32_t> low = std::nullopt,
                   std::optional<std::uint32_t> high = std::nullopt) {
  return bacnet::test::requestFrame(
      APDU::UnconfirmedRequest{8, bacnet::ServiceCodec::encodeWhoIs(low, high)});
}
inline Bytes readProperty(std::uint8_t invokeID, ObjectID object, std::uint32_t property,
                          std::optional<std::uint32_t> arrayIndex = std::nullopt, std::uint8_t max = 0x05) {
  return bacnet::test::readPropertyRequest(invokeID, object, PropertyID(property), arrayIndex, max);
}
inline Bytes readPropertyMultiple(std::uint8_t invokeID,
                                  const std::vector<bacnet::ReadAccessSpec>& accesses) {
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 14, bacnet::ServiceCodec::encodeReadPropertyMultiple(accesses)));
}
inline Bytes writeProperty(std::uint8_t invokeID, const bacnet::WriteRequest& request) {
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 15, bacnet::ServiceCodec::encodeWriteProperty(request)));
}
inline Bytes subscribeCOV(std::uint8_t invokeID, const bacnet::COVSubscription& subscription,
                          std::optional<NetworkAddress> source = std::nullopt) {
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 5, bacnet::ServiceCodec::encodeSubscribeCOV(subscription)),
      std::move(source));
}
inline Bytes communicationControl(std::uint8_t invokeID, bacnet::DeviceCommunicationControl::Mode mode,
                                  std::optional<std::string> password = std::nullopt) {
  const bacnet::DeviceCommunicationControl request{mode, std::nullopt, std::move(password)};
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 17, bacnet::ServiceCodec::encodeDeviceCommunicationControl(request)));
}
inline Bytes reinitialize(std::uint8_t invokeID, bacnet::ReinitializeDevice::State state) {
  const bacnet::ReinitializeDevice request{state, std::nullopt};
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 20, bacnet::ServiceCodec::encodeReinitializeDevice(request)));
}

class EngineTest : public ::testing::Test {
 protected:
  static constexpr std::uint8_t markerID = 0xEE;

  static bool isMarkerAnswer(const Bytes& datagram) {
    const auto answer = Answer::decode(datagram);
    const auto* ack = answer.apdu.as<APDU::ComplexACK>();
    return ack && ack->invokeID == markerID;
  }

  // What arrived before the marker's answer.
  struct Settled {
    std::vector<UDPPeer::Datagram> received;
    std::vector<Event> events;
  };

  void SetUp() override {
    engine->setOnEvent([log = log](const Event& event) { log->add(event); });
  }

  // Starts on a free port; what the start reported is returned.
  Settled start(DeviceConfiguration configuration = makeConfiguration(),
                std::vector<SimulatedObject> objects = standardObjects()) {
    port = engine->start(0, true, std::move(configuration), std::move(objects), "2.5");
    return settle();
  }

  // The next datagram that reaches `peer`, taken apart.
  static Answer answer(const UDPPeer& peer) {
    auto datagram = peer.receive();
    if (!datagram) throw std::runtime_error("no answer");
    return Answer::decode(datagram->bytes);
  }

  Answer ask(const Bytes& request) {
    client.send(request, port);
    return answer(client);
  }

  // The APDU octets of the answer to `request`.
  Bytes askAPDU(const Bytes& request) { return ask(request).npdu.apdu; }

  // Sends a ReadProperty as a marker: the engine handles datagrams in order, so once its
  // answer and the marker's events are in, everything sent before has been handled.
  Settled settle() {
    const Bytes marker = bacnet::test::readPropertyRequest(
        markerID, ObjectID(ObjectType::device, ObjectID::maxInstance), bacnet::PropertyID::objectName);
    client.send(marker, port);
    Settled settled;
    while (auto datagram = client.receive()) {
      if (isMarkerAnswer(datagram->bytes)) break;
      settled.received.push_back(std::move(*datagram));
    }
    EXPECT_TRUE(log->waitFor([](const std::vector<Event>& events) {
      return std::ranges::any_of(events, [](const Event& event) {
        const auto* frame = event.as<Frame>();
        return frame && frame->outgoing && isMarkerAnswer(frame->bytes);
      });
    }));
    for (auto& event : log->take()) {
      const auto* frame = event.as<Frame>();
      if (frame && !frame->outgoing && frame->bytes == marker) break;
      settled.events.push_back(std::move(event));
    }
    return settled;
  }

  // `datagram` gets no answer and causes no event.
  void expectIgnored(const Bytes& datagram) {
    client.send(datagram, port);
    const auto settled = settle();
    EXPECT_TRUE(settled.received.empty()) << "answered " << bacnet::hexString(settled.received.front().bytes);
    EXPECT_TRUE(settled.events.empty()) << "reported " << settled.events.front();
  }

  std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
  std::shared_ptr<SimulatorEngine> engine = SimulatorEngine::create(immediately());
  UDPPeer client;
  std::uint16_t port = 0;
};

}  // namespace simulator::test
