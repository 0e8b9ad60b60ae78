// Well-behaved clients under load: a client's whole burst is answered, also when clients share
// an address; a reader beside many flooding addresses is answered; what arrived adds up to what
// the device reported; and the device's port is its own.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "SimulatorCore/tests/EngineTestSupport.hpp"

namespace simulator::test {

namespace {

using LoadTest = EngineTest;
using Mode = bacnet::DeviceCommunicationControl::Mode;

const ObjectID av3 = id(ObjectKind::analogValue, 3);

// Collects, on a thread of its own so that the peer's socket never overflows, the invoke ids
// of the acknowledgements `peer` receives, until `expected` came or none came for a while.
std::future<std::set<std::uint8_t>> collectAnswers(const UDPPeer& peer, std::size_t expected) {
  return std::async(std::launch::async, [&peer, expected] {
    std::set<std::uint8_t> answered;
    while (answered.size() < expected) {
      const auto datagram = peer.receive(2s);
      if (!datagram) break;
      const auto apdu = Answer::decode(datagram->bytes).apdu;
      if (const auto* ack = apdu.as<APDU::ComplexACK>()) answered.insert(ack->invokeID);
    }
    return answered;
  });
}

// Sends ReadProperty requests with the invoke ids 0 to count - 1, back to back.
void sendBurst(const UDPPeer& peer, std::size_t count, std::uint16_t port) {
  for (std::size_t id = 0; id < count; ++id)
    peer.send(readProperty(static_cast<std::uint8_t>(id), av3, 85), port);
}

// A client sends a request with every invoke id at once and waits for the answers. Before,
// the device held 64 requests of one address and the rest of the burst was lost.
TEST_F(LoadTest, ABurstOfEveryInvokeIDIsAnsweredInFull) {
  start();
  constexpr std::size_t burst = 255;
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    auto answers = collectAnswers(client, burst);
    sendBurst(client, burst, port);
    EXPECT_EQ(answers.get().size(), burst);
  }
}

// Clients behind one address (a router, or all on this computer) share its place in the turns,
// but not a small share of room: both bursts are answered in full.
TEST_F(LoadTest, TwoSocketsOfOneAddressAreBothAnsweredInFull) {
  start();
  constexpr std::size_t burst = 150;
  const UDPPeer other;
  auto first = collectAnswers(client, burst);
  auto second = collectAnswers(other, burst);
  sendBurst(client, burst, port);
  sendBurst(other, burst, port);
  EXPECT_EQ(first.get().size(), burst);
  EXPECT_EQ(second.get().size(), burst) << bacnet::test::portUse(port).drops << " dropped by the system";
}

// Costly reads of 60 values each, far more than the device answers.
Bytes costlyRead() {
  return readPropertyMultiple(
      1, {{av3, std::vector<bacnet::PropertyReference>(60, ref(PropertyID::presentValue))}});
}

// Sixty-four addresses flood the device together and fill all the room it has; a reader on
// another address is still answered, each request at the first or second try: its request
// always finds room, at the cost of a flooder's newest. Before, the flooders' requests filled the
// room and the reader's were refused.
TEST_F(LoadTest, AReaderBesideSixtyFourFloodingAddressesIsAnswered) {
  if (builtWithAddressSanitizer) GTEST_SKIP() << "the device runs too slowly under AddressSanitizer";
  start();
  constexpr std::uint32_t floodingAddresses = 64;
  const Bytes costly = costlyRead();
  std::atomic<std::size_t> sent = 0;
  std::vector<std::jthread> flooders;
  for (std::uint32_t group = 0; group < 2; ++group) {
    flooders.emplace_back([&, group](std::stop_token stop) {
      std::vector<std::unique_ptr<LoopbackSender>> peers;
      for (std::uint32_t i = group; i < floodingAddresses; i += 2)
        peers.push_back(std::make_unique<LoopbackSender>(0x7F000100 + i));
      while (!stop.stop_requested()) {
        for (const auto& peer : peers) peer->send(costly, port);
        sent += peers.size();
      }
    });
  }
  while (sent < 20'000) std::this_thread::yield();  // the flood is well under way
  for (std::uint8_t i = 0; i < 30; ++i) {
    const std::optional<APDU> read = readRetrying(i, av3);
    ASSERT_TRUE(read) << "request " << int(i) << " unanswered";
    EXPECT_TRUE(read->is<APDU::ComplexACK>()) << *read;
  }
}

// A thousand addresses send DeviceCommunicationControl with a wrong password, a couple of
// thousand a second together, while an operator sends the right one twenty times, once each:
// every one of the operator's requests is acknowledged at the first try. A password request
// waits its turn like any other, so the flood costs the operator one round of the turns.
// Before, password requests waited in queues of their own that the flood filled, and the
// operator got through once or twice in twenty.
TEST_F(LoadTest, AnOperatorsRightPasswordBesideAThousandFloodingAddressesIsAcceptedAtOnce) {
  if (builtWithAddressSanitizer) GTEST_SKIP() << "the device runs too slowly under AddressSanitizer";
  // A socket for every flooding address, beside what the test program holds already.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 2048 && files.rlim_max >= 2048) {
    files.rlim_cur = 2048;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  auto configuration = makeConfiguration();
  configuration.setPassword("right");
  start(configuration);
  constexpr std::uint32_t floodingAddresses = 1000;
  std::vector<std::unique_ptr<LoopbackSender>> flooders;
  for (std::uint32_t i = 0; i < floodingAddresses; ++i)
    flooders.push_back(std::make_unique<LoopbackSender>(0x7F010001 + i));  // 127.1.0.1 on
  std::atomic<std::size_t> sent = 0;
  std::jthread flood([&](std::stop_token stop) {
    const Bytes wrong = communicationControl(9, Mode::enable, "wrong");
    auto next = std::chrono::steady_clock::now();
    for (std::size_t i = 0; !stop.stop_requested(); ++i) {
      flooders[i % floodingAddresses]->send(wrong, port);
      ++sent;
      next += 500us;
      std::this_thread::sleep_until(next);
    }
  });
  while (sent < 2 * floodingAddresses) std::this_thread::yield();  // every address has sent

  std::size_t firstTry = 0;
  for (std::uint8_t invokeID = 0; invokeID < 20; ++invokeID) {
    client.send(communicationControl(invokeID, Mode::enable, "right"), port);
    const auto datagram = client.receive();
    if (datagram && Answer::decode(datagram->bytes).npdu.apdu == Bytes{0x20, invokeID, 0x11}) ++firstTry;
  }
  EXPECT_EQ(firstTry, 20u);
}

// Every datagram that reached the device's socket is either reported as a frame or counted as
// dropped, by the device or by the system: the application's count adds up to what arrived.
TEST_F(LoadTest, EveryDatagramThatArrivedIsReportedOrCountedAsDropped) {
  start();
  const Bytes costly = costlyRead();
  const LoopbackSender flooder(0x7F000002);
  std::uint64_t sent = 0, frames = 0, dropped = 0, kernelDrops = 0;
  const auto addsUp = [&] {
    for (const auto& event : log->take()) {
      if (const auto* frame = event.as<Frame>(); frame && !frame->outgoing) ++frames;
      if (const auto* drop = event.as<Event::Dropped>()) dropped += drop->datagrams;
    }
    kernelDrops = static_cast<std::uint64_t>(bacnet::test::portUse(port).drops);
    return frames + dropped + kernelDrops == sent;
  };
  // Bursts go on until the device has dropped some (the first mostly does).
  constexpr int burst = 20'000;
  for (int round = 0; round < 5 && dropped == 0; ++round) {
    for (int i = 0; i < burst; ++i) flooder.send(costly, port);
    sent += burst;
    // What waits in the queues and the socket takes a while to answer on a slow (instrumented) build.
    EXPECT_TRUE(eventually(addsUp, 120s)) << sent << " sent: " << frames << " reported, " << dropped
                                          << " dropped by the device, " << kernelDrops << " by the system";
  }
  EXPECT_GT(dropped, 0u);
}

// A socket of another program cannot bind the running device's port, whichever reuse option it
// sets, so it cannot take the device's requests; a stop and a start at once on the same port work.
TEST_F(LoadTest, NoOtherSocketCanBindTheDevicesPort) {
  start();
  for (const int option : {SO_REUSEADDR, SO_REUSEPORT}) {
    SCOPED_TRACE(option == SO_REUSEADDR ? "SO_REUSEADDR" : "SO_REUSEPORT");
    const int other = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_GE(other, 0);
    const int on = 1;
    ASSERT_EQ(::setsockopt(other, SOL_SOCKET, option, &on, sizeof on), 0);
    const sockaddr_in local = bacnet::test::socketAddress(bacnet::test::loopback, port);
    EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    EXPECT_EQ(errno, EADDRINUSE);
    ::close(other);
  }
  const std::uint16_t running = port;
  engine->stop();
  port = engine->start(running, SimulatorEngine::Interfaces::loopbackOnly, makeConfiguration(),
                       standardObjects(), "2.5");
  EXPECT_EQ(port, running);
  EXPECT_TRUE(ask(readProperty(1, av3, 85)).apdu.is<APDU::ComplexACK>());
}

}  // namespace
}  // namespace simulator::test
