#include <gtest/gtest.h>

#include "Korvane/Model/EventBatch.hpp"

namespace korvane {
namespace {

using Backlog = EventBatch::Backlog;

TEST(EventBatch, NestedBatchesEndOnceAndTheLeftOutSummaryWaitsForTheBacklog) {
  EventBatch batch;
  const bacnet::ObjectID first(bacnet::ObjectType::analogInput, 1);
  const bacnet::ObjectID second(bacnet::ObjectType::binaryValue, 2);
  batch.begin();
  batch.begin();
  batch.addLine({{LogSegment::Kind::text, "one"}});
  batch.liveChanged(first);
  EXPECT_FALSE(batch.end(Backlog::cleared)) << "the inner end hands nothing over";
  batch.leaveOutFrames(3);
  batch.statisticsChanged();
  auto ended = batch.end(Backlog::remaining);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->lines.size(), 1u);
  EXPECT_EQ(ended->framesLeftOut, 0u) << "more events wait: no summary yet";
  EXPECT_TRUE(ended->statisticsChanged);
  ASSERT_TRUE(ended->liveChange);
  EXPECT_EQ(ended->liveChange->objects, std::vector<bacnet::ObjectID>{first});

  // Outside a batch the next end hands over at once; the frames left out add up until then.
  batch.leaveOutFrames(2);
  batch.liveCleared();
  batch.liveChanged(second);
  ended = batch.end(Backlog::cleared);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->lines.empty());
  EXPECT_EQ(ended->framesLeftOut, 5u);
  EXPECT_FALSE(ended->statisticsChanged);
  ASSERT_TRUE(ended->liveChange);
  EXPECT_TRUE(ended->liveChange->everything);
  EXPECT_EQ(ended->liveChange->objects, std::vector<bacnet::ObjectID>{second});
  EXPECT_FALSE(batch.end(Backlog::cleared)->liveChange) << "each change is handed over once";
}

}  // namespace
}  // namespace korvane
