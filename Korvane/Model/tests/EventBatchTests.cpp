/*
 * Checks that nested EventBatch begin/end pairs hand over one summary, only at the outermost end.
 * The counts of frames left out and datagrams dropped are held back while Backlog::remaining says
 * more events wait, and they keep adding up until an end with Backlog::cleared hands them over.
 */
#include <gtest/gtest.h>

#include "Korvane/Model/EventBatch.hpp"

namespace korvane {
namespace {

using Backlog = EventBatch::Backlog;

TEST(EventBatch, NestedBatchesEndOnceAndTheSummaryOfWhatIsNotListedWaitsForTheBacklog) {
  EventBatch batch;
  const bacnet::ObjectID first(bacnet::ObjectType::analogInput, 1);
  const bacnet::ObjectID second(bacnet::ObjectType::binaryValue, 2);
  batch.begin();
  batch.begin();
  batch.addLine({{LogSegment::Kind::text, "one"}});
  batch.liveChanged(first);
  // The second begin nests, so this end only closes the inner level and yields no summary.
  EXPECT_FALSE(batch.end(Backlog::cleared)) << "the inner end hands nothing over";
  batch.leaveOutFrames(3);
  batch.dropDatagrams(7);
  batch.statisticsChanged();
  auto ended = batch.end(Backlog::remaining);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->lines.size(), 1u);
  EXPECT_EQ(ended->framesLeftOut, 0u) << "more events wait: no summary yet";
  EXPECT_EQ(ended->datagramsDropped, 0u);
  EXPECT_TRUE(ended->statisticsChanged);
  ASSERT_TRUE(ended->liveChange);
  EXPECT_EQ(ended->liveChange->objects, std::vector<bacnet::ObjectID>{first});

  // Outside a batch the next end hands over at once; the frames left out and the datagrams
  // dropped add up until then.
  batch.leaveOutFrames(2);
  batch.dropDatagrams(1);
  batch.liveCleared();
  batch.liveChanged(second);
  // The held counts add up across both ends, 3 + 2 = 5 frames and 7 + 1 = 8 datagrams. liveCleared
  // sets everything, and the later liveChanged still lists the one object.
  ended = batch.end(Backlog::cleared);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->lines.empty());
  EXPECT_EQ(ended->framesLeftOut, 5u);
  EXPECT_EQ(ended->datagramsDropped, 8u);
  EXPECT_FALSE(ended->statisticsChanged);
  ASSERT_TRUE(ended->liveChange);
  EXPECT_TRUE(ended->liveChange->everything);
  EXPECT_EQ(ended->liveChange->objects, std::vector<bacnet::ObjectID>{second});
  // With nothing new since the last hand-over, the next end still yields a summary, but with no
  // live change and zero counts.
  ended = batch.end(Backlog::cleared);
  EXPECT_FALSE(ended->liveChange) << "each change is handed over once";
  EXPECT_EQ(ended->framesLeftOut + ended->datagramsDropped, 0u);
}

}  // namespace
}  // namespace korvane
