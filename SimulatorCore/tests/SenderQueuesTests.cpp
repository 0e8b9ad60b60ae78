// Datagrams waiting per sender address, handed out in turn.

#include <gtest/gtest.h>

#include <string>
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
  std::size_t perSender;
  std::size_t total;
  std::vector<Arrival> arrivals;
  std::vector<bool> kept;            // push's answer, per arrival
  std::vector<std::uint8_t> handed;  // tags in the order pop hands them out
};

constexpr IPEndpoint a{0x0A000001, 47808};
constexpr IPEndpoint a2{0x0A000001, 50000};  // the same address from another port
constexpr IPEndpoint b{0x0A000002, 47808};
constexpr IPEndpoint c{0x0A000003, 47808};

class SenderQueuesTest : public ::testing::TestWithParam<Case> {};

TEST_P(SenderQueuesTest, KeepsAndHandsOut) {
  const Case& test = GetParam();
  SenderQueues queues(test.perSender, test.total);
  std::vector<bool> kept;
  for (const auto& arrival : test.arrivals)
    kept.push_back(queues.push(std::vector{arrival.tag}, arrival.sender));
  EXPECT_EQ(kept, test.kept);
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
        Case{"OneSenderInOrder", 8, 64, {{a, 0}, {a, 1}, {a, 2}}, {true, true, true}, {0, 1, 2}},
        Case{"SendersTakeTurns",
             8,
             64,
             {{a, 0}, {a, 1}, {a, 2}, {a, 3}, {b, 4}, {c, 5}, {b, 6}},
             {true, true, true, true, true, true, true},
             {0, 4, 5, 1, 6, 2, 3}},
        Case{"PortsOfOneAddressShareItsQueue",
             2,
             64,
             {{a, 0}, {a2, 1}, {a, 2}, {b, 3}},
             {true, true, false, true},
             {0, 3, 1}},
        Case{"PerSenderBoundDropsThatSendersNewestOnly",
             2,
             64,
             {{a, 0}, {a, 1}, {a, 2}, {b, 3}, {a, 4}, {b, 5}},
             {true, true, false, true, false, true},
             {0, 3, 1, 5}},
        Case{"TotalBoundDropsWhateverComesOnceFull",
             8,
             3,
             {{a, 0}, {b, 1}, {a, 2}, {c, 3}, {b, 4}},
             {true, true, true, false, false},
             {0, 1, 2}}),
    [](const auto& info) { return info.param.name; });

// A sender that has had its turn goes behind those waiting; one that comes back after
// its queue ran dry queues up behind the others, and room freed by handing out is reused.
TEST(SenderQueues, ASenderComingBackWaitsBehindTheOthers) {
  SenderQueues queues(1, 2);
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
}

}  // namespace
}  // namespace simulator
