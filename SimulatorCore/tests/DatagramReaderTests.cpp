// The reading of the device's socket on its own: datagrams handed on in their senders' turn,
// drops reported as numbers, a flood handed on in tasks with the queue's other work between
// them, and a run that ends hands on nothing more.

#include <gtest/gtest.h>

#include <algorithm>
#include <asio/post.hpp>

#include "SimulatorCore/tests/DatagramReaderTestSupport.hpp"

namespace simulator::test {
namespace {

using Strings = std::vector<std::string>;

TEST_F(DatagramReaderTest, HandsOnEachSendersDatagramsInTurnInTheOrderTheyCame) {
  send('a', 1, 3);
  send('b', 1, 2);
  send('c', 1, 1);
  open();
  ASSERT_TRUE(runUntil(8));
  EXPECT_EQ(happened, (Strings{"a1", "b1", "c1", "a2", "b2", "a3", "task ended", "goes on"}));

  // The socket is watched again: what comes later is handed on too.
  happened.clear();
  send('b', 3, 1);
  ASSERT_TRUE(runUntil(3));
  EXPECT_EQ(happened, (Strings{"b3", "task ended", "goes on"}));
}

// With room for four, the sender holding the most loses its newest, and a newcomer gets in at
// its cost; each report tells the drops since the last one, before the datagrams that stayed.
TEST_F(DatagramReaderTest, ReportsWhatItDroppedAsTheNumberSinceTheLastReport) {
  send('a', 1, 10);
  send('b', 1, 1);
  open(4);
  ASSERT_TRUE(runUntil(7));
  EXPECT_EQ(happened, (Strings{"dropped 7", "a1", "b1", "a2", "a3", "task ended", "goes on"}));

  happened.clear();
  send('a', 11, 6);
  ASSERT_TRUE(runUntil(7));
  EXPECT_EQ(happened, (Strings{"dropped 2", "a11", "a12", "a13", "a14", "task ended", "goes on"}));
}

// A flood is handed on in several tasks, and work posted while it is handled runs between two
// of them, not after the whole flood.
TEST_F(DatagramReaderTest, WorkPostedDuringAFloodRunsBetweenItsTasks) {
  constexpr int flood = 3 * static_cast<int>(bacnet::UDPLink::maxBatch);
  send('a', 1, flood);
  onReceive = [this] { asio::post(context, [this] { happened.push_back("posted"); }); };
  open();
  const std::string last = datagramText('a', flood);
  ASSERT_TRUE(runUntil([&] { return std::ranges::find(happened, last) != happened.end(); }));

  Strings datagrams;
  std::ranges::copy_if(happened, std::back_inserter(datagrams),
                       [](const std::string& s) { return s[0] == 'a'; });
  Strings expected;
  for (int i = 1; i <= flood; ++i) expected.push_back(datagramText('a', i));
  EXPECT_EQ(datagrams, expected);

  const auto posted = std::ranges::find(happened, "posted");
  ASSERT_NE(posted, happened.end());
  // Right after a task, with datagrams still to come.
  EXPECT_EQ(*(posted - 1), "goes on");
  EXPECT_EQ(*(posted - 2), "task ended");
  EXPECT_TRUE(std::any_of(posted, happened.end(), [](const std::string& s) { return s[0] == 'a'; }));
}

// A receiver that closes the reader (the engine stopped by its events' handler) gets nothing
// more of that run, not even what was read already; the next run reads its own socket.
TEST_F(DatagramReaderTest, AClosedRunHandsOnNothingMore) {
  send('a', 1, 3);
  onReceive = [this] { reader->close(); };
  open();
  ASSERT_TRUE(runUntil(2));
  EXPECT_EQ(happened, (Strings{"a1", "task ended"}));

  happened.clear();
  link = openLink();
  send('b', 1, 1);
  reader->open(*link);
  reader->resume();
  ASSERT_TRUE(runUntil(3));
  EXPECT_EQ(happened, (Strings{"b1", "task ended", "goes on"}));
}

}  // namespace
}  // namespace simulator::test
