#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BACnetIP/UDPLink.hpp"

namespace bacnet {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t loopback = 0x7F000001;

// Waits for a condition that the receive thread brings about. The bound only
// keeps a broken build from hanging; it is no claim about how fast things are.
template <class Condition>
bool eventually(Condition condition) {
  auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// A loopback UDP socket without any reuse option: it cannot share a port, so
// binding one shows whether a port is really free.
class PlainSocket {
 public:
  explicit PlainSocket(std::uint16_t port = 0) : descriptor_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in local = address(port);
    bound_ = ::bind(descriptor_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    socklen_t length = sizeof local;
    ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
  }
  ~PlainSocket() { ::close(descriptor_); }
  PlainSocket(const PlainSocket&) = delete;
  PlainSocket& operator=(const PlainSocket&) = delete;

  bool bound() const { return bound_; }
  std::uint16_t port() const { return port_; }

  void sendTo(std::uint16_t port, const Bytes& datagram) const {
    sockaddr_in remote = address(port);
    ASSERT_EQ(::sendto(descriptor_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&remote),
                       sizeof remote),
              static_cast<ssize_t>(datagram.size()));
  }

  struct Datagram {
    Bytes octets;
    std::uint16_t fromPort;
  };
  std::optional<Datagram> receive() const {
    pollfd readable{descriptor_, POLLIN, 0};
    if (::poll(&readable, 1, 10000) != 1) return std::nullopt;
    Bytes buffer(65536);
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    ssize_t n = ::recvfrom(descriptor_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender),
                           &length);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return Datagram{buffer, ntohs(sender.sin_port)};
  }

 private:
  static sockaddr_in address(std::uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = htonl(loopback);
    return result;
  }

  int descriptor_;
  bool bound_ = false;
  std::uint16_t port_ = 0;
};

bool portIsFree(std::uint16_t port) {
  return PlainSocket(port).bound();
}

// Records every handler call. The handler it hands out is the only owner of a
// token, so the token expiring shows that the receive thread let go of it.
class Inbox {
 public:
  struct Delivery {
    Bytes datagram;
    IPEndpoint sender;
    std::string threadName;
    std::thread::id thread;
    pid_t threadID;
  };

  UDPLink::Handler handler() {
    auto token = std::make_shared<int>(0);
    handlerToken_ = token;
    return [this, token](Bytes datagram, IPEndpoint sender) {
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      std::lock_guard guard(mutex_);
      deliveries_.push_back({std::move(datagram), sender, name, std::this_thread::get_id(), ::gettid()});
      arrived_.notify_all();
    };
  }

  bool handlerReleased() const { return handlerToken_.expired(); }

  bool waitFor(std::size_t count) {
    std::unique_lock guard(mutex_);
    return arrived_.wait_for(guard, 10s, [&] { return deliveries_.size() >= count; });
  }

  std::vector<Delivery> deliveries() {
    std::lock_guard guard(mutex_);
    return deliveries_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Delivery> deliveries_;
  std::weak_ptr<int> handlerToken_;
};

// Whether a thread of this process sleeps in a system call: once the receive
// thread has delivered a datagram, the only place it sleeps is its poll.
bool sleeping(pid_t threadID) {
  std::ifstream stat("/proc/self/task/" + std::to_string(threadID) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state follows the name in parentheses, and the name may hold spaces.
  auto nameEnd = line.rfind(')');
  return nameEnd != std::string::npos && line.compare(nameEnd, 3, ") S") == 0;
}

// The receive thread has ended once it released the handler and the port can
// be bound by a socket that shares nothing.
bool receiveThreadEnded(const Inbox& inbox, std::uint16_t port) {
  return eventually([&] { return inbox.handlerReleased() && portIsFree(port); });
}

UDPLinkError openError(std::uint16_t port, Inbox& inbox) {
  try {
    UDPLink::open(port, loopback, inbox.handler());
  } catch (const UDPLinkError& error) {
    return error;
  }
  ADD_FAILURE() << "open succeeded on port " << port;
  return UDPLinkError::closed();
}

UDPLinkError sendError(UDPLink& link, const Bytes& datagram, std::uint16_t port) {
  try {
    link.send(datagram, IPEndpoint{loopback, port});
  } catch (const UDPLinkError& error) {
    return error;
  }
  ADD_FAILURE() << "send of " << datagram.size() << " octets succeeded";
  return UDPLinkError::closed();
}

Bytes pattern(std::size_t size) {
  Bytes octets(size);
  for (std::size_t i = 0; i < size; ++i) octets[i] = static_cast<std::uint8_t>(i % 251);
  return octets;
}

TEST(UDPLink, PortZeroBindsAChosenPortAndDeliversWithTheSenderOnTheReceiveThread) {
  Inbox inbox;
  auto link = UDPLink::open(0, loopback, inbox.handler());
  ASSERT_NE(link->port(), 0);
  PlainSocket peer;

  peer.sendTo(link->port(), {0x81, 0x0A, 0x00, 0x04});

  ASSERT_TRUE(inbox.waitFor(1));
  auto delivery = inbox.deliveries().at(0);
  EXPECT_EQ(delivery.datagram, (Bytes{0x81, 0x0A, 0x00, 0x04}));
  EXPECT_EQ(delivery.sender.address, loopback);
  EXPECT_EQ(delivery.sender.port, peer.port());
  EXPECT_EQ(delivery.threadName, "BACnet/IP recv");
  EXPECT_NE(delivery.thread, std::this_thread::get_id());
}

TEST(UDPLink, SendsTheWholeDatagramFromItsBoundPort) {
  Inbox inbox;
  auto link = UDPLink::open(0, loopback, inbox.handler());
  PlainSocket peer;

  link->send(pattern(1500), IPEndpoint{loopback, peer.port()});

  auto received = peer.receive();
  ASSERT_TRUE(received);
  EXPECT_EQ(received->octets, pattern(1500));
  EXPECT_EQ(received->fromPort, link->port());
}

TEST(UDPLink, DeliversAtMostTheBufferAndNeverAnEmptyDatagram) {
  struct Case {
    std::size_t sent;
    std::optional<std::size_t> delivered;
  };
  const std::vector<Case> cases = {{3000, 2048}, {0, std::nullopt}, {2048, 2048}, {2047, 2047}, {1, 1}};
  Inbox inbox;
  auto link = UDPLink::open(0, loopback, inbox.handler());
  PlainSocket peer;

  // Loopback keeps the order of one sender's datagrams, so the deliveries line
  // up with the cases that should arrive.
  std::vector<Bytes> expected;
  for (const Case& c : cases) {
    peer.sendTo(link->port(), pattern(c.sent));
    if (c.delivered) expected.push_back(pattern(*c.delivered));
  }

  ASSERT_TRUE(inbox.waitFor(expected.size()));
  auto deliveries = inbox.deliveries();
  ASSERT_EQ(deliveries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(deliveries[i].datagram, expected[i]) << "delivery " << i;
  }
}

TEST(UDPLink, BindingAPortHeldWithoutReuseFailsNamingThePortAndLeavesNothingBehind) {
  PlainSocket holder;
  ASSERT_TRUE(holder.bound());
  // The system hands out the lowest free descriptor number, so this is the one
  // the link's socket gets.
  int lowestFree = ::socket(AF_INET, SOCK_DGRAM, 0);
  ::close(lowestFree);
  Inbox inbox;

  EXPECT_EQ(openError(holder.port(), inbox),
            UDPLinkError::bindFailed(holder.port(), std::strerror(EADDRINUSE)));

  EXPECT_TRUE(inbox.handlerReleased()) << "a receive thread was started";
  EXPECT_EQ(::fcntl(lowestFree, F_GETFD), -1) << "the failed link's socket is still open";
}

TEST(UDPLink, TwoLinksBindTheSamePort) {
  Inbox first;
  Inbox second;
  auto a = UDPLink::open(0, loopback, first.handler());
  auto b = UDPLink::open(a->port(), loopback, second.handler());
  EXPECT_EQ(b->port(), a->port());
}

// Another program's device on the port, whose socket has the reuse options too (a second
// copy of this program): sharing the port would split the clients' requests between the two
// devices without a word, so the port counts as in use. Only this program's own links share.
TEST(UDPLink, APortAnotherProgramHoldsWithTheReuseOptionsIsInUse) {
  const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int on = 1;
  ASSERT_EQ(::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
  ASSERT_EQ(::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on), 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(loopback);
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  socklen_t length = sizeof local;
  ::getsockname(other, reinterpret_cast<sockaddr*>(&local), &length);
  const std::uint16_t port = ntohs(local.sin_port);
  Inbox inbox;

  EXPECT_EQ(openError(port, inbox), UDPLinkError::bindFailed(port, std::strerror(EADDRINUSE)));
  ::close(other);
  EXPECT_EQ(UDPLink::open(port, loopback, inbox.handler())->port(), port) << "free again";
}

TEST(UDPLink, PortsChosenBySystemAreNeverShared) {
  // Enough links that a port handed out twice would show up (the system picks at random).
  Inbox inbox;
  std::vector<std::shared_ptr<UDPLink>> links;
  std::set<std::uint16_t> ports;
  for (int i = 0; i < 1000; ++i) {
    links.push_back(UDPLink::open(0, loopback, inbox.handler()));
    ports.insert(links.back()->port());
  }
  EXPECT_EQ(ports.size(), links.size());
  // A link on a chosen port still lets a restart bind the same port.
  auto again = UDPLink::open(links.front()->port(), loopback, inbox.handler());
  EXPECT_EQ(again->port(), links.front()->port());
}

TEST(UDPLink, AFailedSendCarriesTheSystemsText) {
  Inbox inbox;
  auto link = UDPLink::open(0, loopback, inbox.handler());
  EXPECT_EQ(sendError(*link, Bytes(70000), link->port()), UDPLinkError::sendFailed(std::strerror(EMSGSIZE)));
}

// The socket has no broadcast permission: whatever address a caller names, nothing the
// link sends goes to a broadcast address.
TEST(UDPLink, RefusesToSendToABroadcastAddress) {
  Inbox inbox;
  auto link = UDPLink::open(0, 0, inbox.handler());
  for (const std::uint32_t broadcast : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
    try {
      link->send(Bytes{1}, IPEndpoint{broadcast, 47998});
      ADD_FAILURE() << "sent to " << IPEndpoint{broadcast, 47998};
    } catch (const UDPLinkError& error) {
      EXPECT_EQ(error, UDPLinkError::sendFailed(std::strerror(EACCES)));
    }
  }
}

// Datagrams that arrive together are handed over together, in order, each with its sender.
TEST(UDPLink, HandsOverWhatArrivedTogetherInOneBatch) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::vector<Bytes>> batches;
  std::vector<std::uint16_t> senders;
  std::promise<void> released;
  std::shared_future<void> release = released.get_future().share();
  bool first = true;
  auto link = UDPLink::openBatched(0, loopback, [&](std::span<const UDPLink::Received> batch) {
    std::vector<Bytes> octets;
    for (const auto& received : batch) {
      octets.emplace_back(received.datagram.begin(), received.datagram.end());
      senders.push_back(received.sender.port);
    }
    std::unique_lock guard(mutex);
    batches.push_back(std::move(octets));
    arrived.notify_all();
    // The first call holds the thread while more datagrams queue up in the socket.
    if (std::exchange(first, false)) {
      guard.unlock();
      release.wait();
    }
  });
  PlainSocket peer;
  peer.sendTo(link->port(), {0});
  {
    std::unique_lock guard(mutex);
    ASSERT_TRUE(arrived.wait_for(guard, 10s, [&] { return batches.size() == 1; }));
  }
  for (std::uint8_t i = 1; i <= 100; ++i) peer.sendTo(link->port(), {i});
  released.set_value();
  std::unique_lock guard(mutex);
  ASSERT_TRUE(arrived.wait_for(guard, 10s, [&] {
    std::size_t total = 0;
    for (const auto& batch : batches) total += batch.size();
    return total == 101;
  }));
  // 100 datagrams that were waiting take two reads of at most maxBatch each.
  EXPECT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[1].size(), UDPLink::maxBatch);
  std::uint8_t next = 0;
  for (const auto& batch : batches) {
    for (const Bytes& octets : batch) EXPECT_EQ(octets, Bytes{next++});
  }
  EXPECT_EQ(std::set<std::uint16_t>(senders.begin(), senders.end()), std::set<std::uint16_t>{peer.port()});
}

// Opened for its owner's reads, the link reads only when asked, never waits, takes at most
// maxBatch datagrams a read (cut to the buffer, empty ones not handed on), stops at close and
// closes its socket when it goes.
TEST(UDPLink, OpenedForOwnerReadsHandsOverWhatWaitsWhenAsked) {
  auto link = UDPLink::openForOwnerReads(0, loopback);
  const std::uint16_t port = link->port();
  std::vector<std::vector<Bytes>> batches;
  std::vector<std::uint16_t> senders;
  const auto read = [&] {
    return link->receive([&](std::span<const UDPLink::Received> batch) {
      auto& octets = batches.emplace_back();
      for (const auto& received : batch) {
        octets.emplace_back(received.datagram.begin(), received.datagram.end());
        senders.push_back(received.sender.port);
      }
    });
  };
  EXPECT_EQ(read(), 0u);
  EXPECT_TRUE(batches.empty());

  PlainSocket peer;
  peer.sendTo(port, pattern(3000));
  peer.sendTo(port, {});
  for (std::uint8_t i = 1; i <= 70; ++i) peer.sendTo(port, {i});
  // 72 datagrams wait: a full read, then the rest.
  EXPECT_EQ(read(), UDPLink::maxBatch);
  EXPECT_EQ(read(), 72 - UDPLink::maxBatch);
  EXPECT_EQ(read(), 0u);
  ASSERT_EQ(batches.size(), 2u);
  ASSERT_EQ(batches[0].size(), UDPLink::maxBatch - 1);
  EXPECT_EQ(batches[0][0], pattern(UDPLink::receiveBufferSize));
  std::uint8_t next = 1;
  for (std::size_t b = 0; b < batches.size(); ++b) {
    for (std::size_t i = b == 0 ? 1 : 0; i < batches[b].size(); ++i) EXPECT_EQ(batches[b][i], Bytes{next++});
  }
  EXPECT_EQ(next, 71);
  EXPECT_EQ(std::set<std::uint16_t>(senders.begin(), senders.end()), std::set<std::uint16_t>{peer.port()});

  peer.sendTo(port, {99});
  link->close();
  EXPECT_EQ(read(), 0u);
  EXPECT_EQ(sendError(*link, {4}, peer.port()), UDPLinkError::closed());
  EXPECT_EQ(batches.size(), 2u);
  EXPECT_FALSE(portIsFree(port));
  link.reset();
  EXPECT_TRUE(portIsFree(port));
}

TEST(UDPLink, AfterCloseSendThrowsAndNoLaterDatagramReachesTheHandler) {
  Inbox inbox;
  auto link = UDPLink::open(0, loopback, inbox.handler());
  PlainSocket peer;
  peer.sendTo(link->port(), {1});
  ASSERT_TRUE(inbox.waitFor(1));
  ASSERT_TRUE(eventually([&] { return sleeping(inbox.deliveries()[0].threadID); }));

  // The thread waits in poll while the flag is set, so it reads the datagrams
  // below before it looks at the flag again; they must be dropped all the same.
  link->close();
  peer.sendTo(link->port(), {2});
  peer.sendTo(link->port(), {3});

  EXPECT_EQ(sendError(*link, {4}, peer.port()), UDPLinkError::closed());
  // The owner still holds the link; the thread alone releases the socket.
  EXPECT_TRUE(receiveThreadEnded(inbox, link->port()));
  auto deliveries = inbox.deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].datagram, Bytes{1});
}

TEST(UDPLink, DroppingTheLastReferenceEndsTheThreadAndClosesTheSocket) {
  Inbox inbox;
  auto link = UDPLink::open(0, loopback, inbox.handler());
  std::uint16_t port = link->port();
  ASSERT_FALSE(portIsFree(port));

  link.reset();

  EXPECT_TRUE(receiveThreadEnded(inbox, port));
}

// When poll itself fails the thread gives up and closes the socket; the link
// must then refuse to send rather than use a descriptor number that the system
// may already have given to something else. A zero descriptor limit makes
// poll fail with EINVAL.
TEST(UDPLink, AThreadThatCannotPollMarksTheLinkClosed) {
  Inbox inbox;
  auto link = UDPLink::open(0, loopback, inbox.handler());
  std::uint16_t port = link->port();
  // The undefined-behaviour sanitizer needs descriptors the first time it
  // checks an object's type, so the thread and the error type meet it before
  // the limit drops.
  PlainSocket peer;
  peer.sendTo(port, {1});
  ASSERT_TRUE(inbox.waitFor(1));
  ASSERT_EQ(UDPLinkError::closed(), UDPLinkError::closed());

  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit none = original;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  bool refused = eventually([&] {
    try {
      link->send({}, IPEndpoint{loopback, peer.port()});
      return false;
    } catch (const UDPLinkError&) {
      return true;
    }
  });
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);

  ASSERT_TRUE(refused);
  EXPECT_EQ(sendError(*link, {2}, peer.port()), UDPLinkError::closed());
  EXPECT_TRUE(receiveThreadEnded(inbox, port));
}

}  // namespace
}  // namespace bacnet
