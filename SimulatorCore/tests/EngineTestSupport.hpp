#pragma once

// A running engine on a loopback port with a client socket and a log of its events.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "BACnetCore/TextUtils.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"
#include "SimulatorCore/tests/RequestFrames.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace simulator::test {

// Under AddressSanitizer everything runs several times slower and freed memory stays in
// quarantine: tests that depend on the device outpacing a peer, or on a process's size, say
// nothing there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool builtWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool builtWithAddressSanitizer = true;
#else
inline constexpr bool builtWithAddressSanitizer = false;
#endif
#else
inline constexpr bool builtWithAddressSanitizer = false;
#endif

using bacnet::test::Answer;
using bacnet::test::eventually;
using bacnet::test::UDPPeer;
using namespace std::chrono_literals;

// The bound on every wait: it only keeps a broken build from hanging.
constexpr auto patience = 10s;

// Runs each event at once, on the engine's queue.
inline SimulatorEngine::Executor immediately() {
  return [](std::function<void()> work) { work(); };
}

// A UDP socket on another address of the loopback network (127.x.y.z), for a peer the
// engine must tell apart from the client on 127.0.0.1. Sends only; its answers are not read.
class LoopbackSender {
 public:
  explicit LoopbackSender(std::uint32_t address) : descriptor_(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    if (descriptor_ < 0) throw std::runtime_error("socket");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    if (::bind(descriptor_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(descriptor_);
      throw std::runtime_error("bind");
    }
    socklen_t length = sizeof local;
    ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&local), &length);
    endpoint_ = {address, ntohs(local.sin_port)};
  }
  ~LoopbackSender() { ::close(descriptor_); }
  LoopbackSender(const LoopbackSender&) = delete;
  LoopbackSender& operator=(const LoopbackSender&) = delete;

  // Where its datagrams come from, as the engine reports it.
  bacnet::IPEndpoint endpoint() const { return endpoint_; }

  void send(std::span<const std::uint8_t> datagram, std::uint16_t port) const {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(bacnet::IPEndpoint::loopbackAddress);
    remote.sin_port = htons(port);
    ::sendto(descriptor_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&remote),
             sizeof remote);
  }

 private:
  int descriptor_;
  bacnet::IPEndpoint endpoint_;
};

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
    port = engine->start(0, SimulatorEngine::Interfaces::loopbackOnly, std::move(configuration),
                         std::move(objects), "2.5");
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

  // Reads an object's present value as a client beside a flood does: a lost request is sent
  // again, up to five times, and answers to other requests (an earlier attempt's, a request sent
  // twice before) are skipped. None when every attempt went unanswered.
  std::optional<APDU> readRetrying(std::uint8_t invokeID, ObjectID object) {
    using namespace std::chrono_literals;
    for (int attempt = 0; attempt < 5; ++attempt) {
      client.send(readProperty(invokeID, object, 85), port);
      while (const auto datagram = client.receive(200ms)) {
        auto apdu = Answer::decode(datagram->bytes).apdu;
        if (answeredInvokeID(apdu) != invokeID) continue;
        return apdu;
      }
    }
    return std::nullopt;
  }

  // The invoke id of the request an answer belongs to; none for a request of the device's own.
  static std::optional<std::uint8_t> answeredInvokeID(const APDU& apdu) {
    return std::visit(
        [](const auto& pdu) -> std::optional<std::uint8_t> {
          using Case = std::remove_cvref_t<decltype(pdu)>;
          if constexpr (std::is_same_v<Case, APDU::ConfirmedRequest> ||
                        std::is_same_v<Case, APDU::UnconfirmedRequest>)
            return std::nullopt;
          else
            return pdu.invokeID;
        },
        apdu.value);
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
