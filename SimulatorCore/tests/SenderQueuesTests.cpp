// Datagrams waiting per sender address, handed out in turn.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SimulatorCore/SenderQueues.hpp"

namespace simulator {
namespace {

using bacnet::IPEndpoint;

struct Arrival {
  IPEndpoint sender;
  std::uint8_t tag;
};

struct Case {
  std::string name;
  std::size_t bound;
  std::vector<Arrival> arrivals;
  std::vector<bool> kept;            // push's answer, per arrival
  std::vector<std::uint8_t> handed;  // tags in the order pop hands them out
  std::uint64_t dropped = 0;
};

constexpr IPEndpoint a{0x0A000001, 47808};
constexpr IPEndpoint a2{0x0A000001, 50000};  // the same address from another port
constexpr IPEndpoint b{0x0A000002, 47808};
constexpr IPEndpoint c{0x0A000003, 47808};

class SenderQueuesTest : public ::testing::TestWithParam<Case> {};

TEST_P(SenderQueuesTest, KeepsAndHandsOut) {
  const Case& test = GetParam();
  SenderQueues queues(test.bound);
  std::vector<bool> kept;
  for (const auto& arrival : test.arrivals)
    kept.push_back(queues.push(std::vector{arrival.tag}, arrival.sender));
  EXPECT_EQ(kept, test.kept);
  EXPECT_EQ(queues.dropped(), test.dropped);
  std::vector<std::uint8_t> handed;
  while (auto datagram = queues.pop()) {
    ASSERT_EQ(datagram->octets.size(), 1u);
    const auto& arrival = test.arrivals.at(datagram->octets[0]);
    EXPECT_EQ(datagram->sender, arrival.sender) << "datagram " << int(arrival.tag);
    handed.push_back(datagram->octets[0]);
  }
  EXPECT_EQ(handed, test.handed);
  EXPECT_TRUE(queues.empty());
}

// Tags are the arrivals' indices.
INSTANTIATE_TEST_SUITE_P(
    Cases, SenderQueuesTest,
    ::testing::Values(
        Case{"OneSenderInOrder", 8, {{a, 0}, {a, 1}, {a, 2}}, {true, true, true}, {0, 1, 2}},
        Case{"SendersTakeTurns",
             8,
             {{a, 0}, {a, 1}, {a, 2}, {a, 3}, {b, 4}, {c, 5}, {b, 6}},
             {true, true, true, true, true, true, true},
             {0, 4, 5, 1, 6, 2, 3}},
        Case{"OneSenderMayFillTheWholeBound",
             4,
             {{a, 0}, {a, 1}, {a, 2}, {a, 3}, {a, 4}},
             {true, true, true, true, false},
             {0, 1, 2, 3},
             1},
        // The newcomer gets in, and the one holding the most loses its newest in its stead.
        Case{"PortsOfOneAddressShareItsQueue",
             3,
             {{a, 0}, {a2, 1}, {a, 2}, {b, 3}},
             {true, true, true, true},
             {0, 3, 1},
             1},
        // Once full, a sender that would hold the most (or as much as the one that does) loses
        // what it sends; the others still get in at the cost of the longest.
        Case{"FullBoundDropsTheNewestOfTheSenderHoldingTheMost",
             5,
             {{a, 0}, {a, 1}, {a, 2}, {a, 3}, {b, 4}, {c, 5}, {a, 6}, {b, 7}, {c, 8}, {b, 9}, {a, 10}},
             {true, true, true, true, true, true, false, true, false, false, false},
             {0, 4, 5, 1, 7},
             6}),
    [](const auto& info) { return info.param.name; });

// A sender that has had its turn goes behind those waiting; one that comes back after
// its queue ran dry queues up behind the others, and room freed by handing out is reused.
TEST(SenderQueues, ASenderComingBackWaitsBehindTheOthers) {
  SenderQueues queues(2);
  EXPECT_TRUE(queues.push(std::vector<std::uint8_t>{1}, a));
  EXPECT_TRUE(queues.push(std::vector<std::uint8_t>{2}, b));
  EXPECT_FALSE(queues.push(std::vector<std::uint8_t>{3}, c));
  EXPECT_EQ(queues.pop()->octets, bacnet::Bytes{1});
  EXPECT_TRUE(queues.push(std::vector<std::uint8_t>{4}, a));
  EXPECT_EQ(queues.pop()->octets, bacnet::Bytes{2});
  EXPECT_TRUE(queues.push(std::vector<std::uint8_t>{5}, c));
  EXPECT_EQ(queues.pop()->octets, bacnet::Bytes{4});
  EXPECT_EQ(queues.pop()->octets, bacnet::Bytes{5});
  EXPECT_FALSE(queues.pop());
  EXPECT_TRUE(queues.push(std::vector<std::uint8_t>{6}, b));
  queues.clear();
  EXPECT_TRUE(queues.empty());
  EXPECT_FALSE(queues.pop());
  EXPECT_EQ(queues.dropped(), 1u) << "clearing forgets the datagrams, not the count";
}

// Many flooders fill the bound; whoever holds less than the longest still gets in, and the
// longest queues are cut down evenly, each losing only its own newest.
TEST(SenderQueues, FloodersFillingTheBoundCannotKeepANewcomerOut) {
  constexpr std::size_t bound = 64, flooders = 16;
  SenderQueues queues(bound);
  for (std::uint8_t round = 0; round < 20; ++round) {
    for (std::uint32_t f = 0; f < flooders; ++f) queues.push(std::vector{round}, {0x0A000100 + f, 47808});
  }
  EXPECT_EQ(queues.size(), bound);
  EXPECT_TRUE(queues.push(std::vector<std::uint8_t>{0xFF}, c));
  EXPECT_EQ(queues.size(), bound);
  // Every flooder keeps its first four (one lost its fourth to the newcomer); the newcomer's
  // is handed out in the first round, behind the flooders already in turn.
  std::vector<std::uint8_t> firstRound;
  for (std::size_t i = 0; i <= flooders; ++i) firstRound.push_back(queues.pop()->octets.at(0));
  std::vector<std::uint8_t> expected(flooders, 0);
  expected.push_back(0xFF);
  EXPECT_EQ(firstRound, expected);
}

}  // namespace
}  // namespace simulator
