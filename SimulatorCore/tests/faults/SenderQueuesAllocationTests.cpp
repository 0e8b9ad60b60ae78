// A failed allocation in the per-sender queues leaves them as they were.

#include <gtest/gtest.h>

#include <new>
#include <utility>
#include <vector>

#include "SimulatorCore/SenderQueues.hpp"
#include "tests/support/faults/FailingAllocator.hpp"

namespace simulator {
namespace {

using bacnet::IPEndpoint;

constexpr IPEndpoint a{0x0A000001, 47808};
constexpr IPEndpoint b{0x0A000002, 47808};
constexpr IPEndpoint c{0x0A000003, 47808};

// What the queues hand out, emptying them.
std::vector<std::pair<bacnet::Bytes, IPEndpoint>> handOut(SenderQueues& queues) {
  std::vector<std::pair<bacnet::Bytes, IPEndpoint>> handed;
  while (auto datagram = queues.pop()) handed.emplace_back(std::move(datagram->octets), datagram->sender);
  return handed;
}

// Queues holding some of a's and b's datagrams, full or with room.
void fill(SenderQueues& queues) {
  for (std::uint8_t i = 0; i < 3; ++i) queues.push(std::vector<std::uint8_t>{i}, a);
  queues.push(std::vector<std::uint8_t>{3}, b);
}

// An allocation failing anywhere in push leaves the queues as they were: the same datagrams,
// handed out in the same turns, the same count of drops; and they go on working. Every
// allocation push makes is failed in turn, for a newcomer, a sender already waiting and a
// push into full queues that drops another's datagram.
TEST(SenderQueues, AFailedAllocationLeavesEverythingAsItWas) {
  static_assert(noexcept(std::declval<SenderQueues&>().pop()));
  struct Push {
    const char* name;
    std::size_t bound;
    IPEndpoint sender;
  };
  for (const Push push : {Push{"newcomer", 8, c}, Push{"waiting", 8, b}, Push{"into full queues", 4, c}}) {
    SCOPED_TRACE(push.name);
    SenderQueues untouched(push.bound);
    fill(untouched);
    const auto expected = handOut(untouched);
    bool succeeded = false;
    for (std::size_t nth = 0; !succeeded; ++nth) {
      SCOPED_TRACE(nth);
      SenderQueues queues(push.bound);
      fill(queues);
      const std::uint64_t dropped = queues.dropped();
      try {
        faults::failOnceOnThisThread(nth);
        queues.push(std::vector<std::uint8_t>(100, 9), push.sender);
        succeeded = !faults::endFailingOnThisThread();
        if (succeeded) break;
      } catch (const std::bad_alloc&) {
        faults::endFailingOnThisThread();
      }
      EXPECT_EQ(queues.size(), expected.size());
      EXPECT_EQ(queues.dropped(), dropped);
      EXPECT_EQ(handOut(queues), expected);
      EXPECT_TRUE(queues.empty());
      EXPECT_TRUE(queues.push(std::vector<std::uint8_t>{7}, push.sender));
      EXPECT_EQ(queues.pop()->octets, bacnet::Bytes{7});
    }
  }
}

}  // namespace
}  // namespace simulator
