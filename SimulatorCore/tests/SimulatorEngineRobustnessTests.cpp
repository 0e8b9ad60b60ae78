// A running engine takes a flood of random and mutated datagrams and still answers.

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <unordered_set>

#include "SimulatorCore/tests/EngineTestSupport.hpp"

namespace simulator::test {
namespace {

using Mode = bacnet::DeviceCommunicationControl::Mode;

// Well-formed requests of every kind the engine serves, as starting points for mutation.
std::vector<Bytes> seeds() {
  const auto av3 = id(ObjectKind::analogValue, 3);
  const auto device = ObjectID(ObjectType::device, 4194303);
  auto segmented = bacnet::BVLL::decode(readProperty(1, av3, 85)).payload;
  segmented[2] |= 0x08;  // the segmented-message bit of the confirmed request
  return {
      whoIs(),
      whoIs(0, 4194303),
      readProperty(1, av3, 85),
      readProperty(2, device, 76, 0),
      readPropertyMultiple(3, {{device, {ref(PropertyID::all)}}, {av3, {ref(PropertyID(105))}}}),
      writeProperty(4, write(av3, 85, {real(12.5)}, 8)),
      writeProperty(5, write(id(ObjectKind::multiStateValue, 5), 85, {unsignedValue(2)})),
      subscribeCOV(6, {9, av3, true, 30}),
      communicationControl(7, Mode::disable),
      reinitialize(8, bacnet::ReinitializeDevice::State::warmstart),
      bacnet::test::requestFrame(APDU::UnconfirmedRequest{8, {}}, NetworkAddress{5, {1, 2, 3, 4, 5, 6}}),
      bacnet::BVLL(bacnet::BVLL::Function::originalUnicastNPDU, std::nullopt, segmented).encoded(),
  };
}

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed), seeds_(seeds()) {}

  Bytes next() {
    Bytes datagram = pick(random_() % 5);
    // A forwarded frame names its own reply address; keep every answer on loopback.
    if (datagram.size() > 1 && datagram[1] == 0x04) datagram[1] = 0x0A;
    return datagram;
  }

 private:
  std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }
  std::uint8_t octet() { return static_cast<std::uint8_t>(random_()); }

  Bytes pick(unsigned strategy) {
    Bytes datagram = seeds_[below(seeds_.size())];
    switch (strategy) {
      case 0: {  // noise, half of it behind a BACnet/IP type octet
        datagram.resize(below(80));
        for (auto& o : datagram) o = octet();
        if (!datagram.empty() && random_() % 2) datagram[0] = 0x81;
        break;
      }
      case 1:  // a few octets changed
        for (std::size_t flips = 1 + below(4); flips > 0; --flips) datagram[below(datagram.size())] = octet();
        break;
      case 2:  // cut short
        datagram.resize(below(datagram.size()));
        break;
      case 3:  // octets inserted
        for (std::size_t inserts = 1 + below(8); inserts > 0; --inserts) {
          datagram.insert(datagram.begin() + static_cast<std::ptrdiff_t>(below(datagram.size() + 1)),
                          octet());
        }
        break;
      default:  // a lying length field
        if (datagram.size() >= 4) {
          datagram[2] = octet() % 2;
          datagram[3] = octet();
        }
        break;
    }
    return datagram;
  }

  std::mt19937 random_;
  std::vector<Bytes> seeds_;
};

using RobustnessTest = EngineTest;

TEST_F(RobustnessTest, KeepsAnsweringAfterAHundredThousandBadDatagrams) {
  start();
  // The flood comes from sockets of its own, whose answers nobody reads, on as many
  // addresses as a batch needs for none of them to send more than the device keeps waiting
  // per sender; the client only sends a marker after each batch and waits for it, so the
  // engine's socket buffer never overflows for long.
  constexpr std::size_t total = 100'000, batch = 250, floodAddresses = 32;
  // Beside each flooding socket, a fence on another port of its address: the device keeps an
  // address's datagrams in the order they came, whatever port sent them, so the fence is handled
  // after that address's whole share of the flood, and no mutated datagram can pose as it.
  std::vector<std::unique_ptr<LoopbackSender>> flood, fences;
  std::unordered_set<IPEndpoint> fenceEndpoints;
  for (std::uint32_t i = 1; i <= floodAddresses; ++i) {
    flood.push_back(std::make_unique<LoopbackSender>(0x7F000100 + i));
    fences.push_back(std::make_unique<LoopbackSender>(0x7F000100 + i));
    fenceEndpoints.insert(fences.back()->endpoint());
  }
  const auto isFence = [fenceEndpoints](const Event& event) {
    const auto* frame = event.as<Frame>();
    return frame && !frame->outgoing && fenceEndpoints.contains(frame->endpoint);
  };
  // The log keeps the fences only.
  engine->setOnEvent([log = log, isFence](const Event& event) {
    if (isFence(event)) log->add(event);
  });
  Mutator mutator(20240611);
  for (std::size_t sent = 0; sent < total; sent += batch) {
    for (std::size_t i = 0; i < batch; ++i) flood[i % floodAddresses]->send(mutator.next(), port);
    // DeviceCommunicationControl enable passes in every mode; its invoke id tells rounds apart.
    const auto round = static_cast<std::uint8_t>(sent / batch);
    const Bytes marker = communicationControl(round, Mode::enable);
    Bytes expected = hex("81 0A 00 09 01 00 20 00 11");  // SimpleACK
    expected[7] = round;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < giveUp) {
      client.send(marker, port);
      while (!answered) {
        const auto datagram = client.receive(100ms);
        if (!datagram) break;  // lost in a full buffer: send it again
        answered = datagram->bytes == expected;
      }
    }
    ASSERT_TRUE(answered) << "no answer after " << sent + batch << " datagrams";
  }

  // Senders take turns, so the last marker overtook what the flood still had waiting: the flood
  // is over only once every fence is handled. A fence is a DeviceCommunicationControl enable,
  // served in every mode; one lost in a full buffer, or dropped by the device for want of room,
  // is sent again.
  const Bytes fence = communicationControl(0, Mode::enable);
  std::unordered_set<IPEndpoint> fenced;
  const auto floodHandled = [&] {
    for (const auto& event : log->take()) {
      if (isFence(event)) fenced.insert(event.as<Frame>()->endpoint);
    }
    return fenced.size() == fences.size();
  };
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  while (!floodHandled() && std::chrono::steady_clock::now() < giveUp) {
    for (const auto& sender : fences) {
      if (!fenced.contains(sender->endpoint())) sender->send(fence, port);
    }
    eventually(floodHandled, 1s);
  }
  ASSERT_EQ(fenced.size(), fences.size()) << "fences handled";
  // Mutated requests may have turned communication off, as the device must let them; the last
  // of the flood handled was a fence, which turned it on again, so a read is served. The flood is
  // over, so one read is enough, given the suite's usual wait (long enough for an instrumented
  // build); answers to markers and fences sent twice are skipped.
  client.send(readProperty(1, id(ObjectKind::analogInput, 1), 85), port);
  std::optional<APDU> reply;
  while (const auto datagram = client.receive()) {
    auto apdu = Answer::decode(datagram->bytes).apdu;
    if (apdu.is<APDU::SimpleACK>()) continue;
    reply = std::move(apdu);
    break;
  }
  ASSERT_TRUE(reply) << "no answer";
  EXPECT_TRUE(reply->is<APDU::ComplexACK>()) << *reply;
}

// A flood of wrong passwords (500 a second) is checked in turn like any other traffic: other
// clients are served throughout, the wrong ones are refused, and the right one is accepted.
TEST_F(RobustnessTest, ReadPropertyIsAnsweredWhileWrongPasswordsFlood) {
  auto configuration = makeConfiguration();
  configuration.setPassword("right");
  start(configuration);
  const Bytes refused = hex("50 07 11 91 04 91 1A");  // Error security, password-failure
  std::atomic<bool> flooding = true;
  std::atomic<std::size_t> failures = 0;
  std::thread flooder([&] {
    const UDPPeer attacker;
    auto next = std::chrono::steady_clock::now();
    while (flooding) {
      attacker.send(communicationControl(7, Mode::disable, "wrong"), port);
      while (const auto answer = attacker.receive(0ms)) {
        if (Answer::decode(answer->bytes).npdu.apdu == refused) ++failures;
      }
      next += 2ms;
      std::this_thread::sleep_until(next);
    }
    // On a slow (instrumented, busy) build the checks of the flood may all end after it.
    const auto patience = std::chrono::steady_clock::now() + 60s;
    while (failures == 0 && std::chrono::steady_clock::now() < patience) {
      if (const auto answer = attacker.receive(100ms);
          answer && Answer::decode(answer->bytes).npdu.apdu == refused)
        ++failures;
    }
  });
  // Every read is answered while the flood goes on (how fast is for the benchmark to say).
  const auto end = std::chrono::steady_clock::now() + 1500ms;
  for (std::uint8_t invokeID = 0; std::chrono::steady_clock::now() < end; ++invokeID) {
    const auto reply = ask(readProperty(invokeID, id(ObjectKind::analogInput, 1), 85));
    EXPECT_TRUE(reply.apdu.is<APDU::ComplexACK>()) << reply.apdu;
  }
  flooding = false;
  flooder.join();
  EXPECT_GT(failures.load(), 0u);
  EXPECT_EQ(askAPDU(communicationControl(8, Mode::enable, "right")), hex("20 08 11"));
}

}  // namespace
}  // namespace simulator::test
