#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/TrafficLog.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using Backlog = EventBatch::Backlog;

QStringList lines(TrafficLog& log) {
  return log.output().plainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The log alone, with the options a user set: what a batch gathered is written when it ends, the
// summary of the frames left out last; only the first write and every clear tell that emptiness changed.
TEST(TrafficLog, WritesABatchWithItsOptionsThenTheSummaryAndTellsWhenItStopsBeingEmpty) {
  EventBatch batch;
  TrafficLog log(batch);
  QSignalSpy emptiness(&log, &TrafficLog::isEmptyChanged);
  log.setOptions({.autoscroll = true, .timestamps = false, .showRaw = true});
  // A Who-Is received from 127.0.0.1:50000.
  const simulator::SimulatorEngine::Frame whoIs{.outgoing = false,
                                                .endpoint = {0x7F000001, 50000},
                                                .bytes = {0x81, 0x0B, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08},
                                                .date = std::chrono::system_clock::now()};

  batch.begin();
  log.addFrame(whoIs, bacnet::FrameDescription(whoIs.bytes));
  batch.leaveOutFrames(4);
  EXPECT_TRUE(log.isEmpty()) << "nothing is written before the batch ends";
  auto ended = batch.end(Backlog::cleared);
  ASSERT_TRUE(ended);
  log.write(*ended);
  const auto written = lines(log);
  ASSERT_EQ(written.size(), 3);
  EXPECT_TRUE(written[0].startsWith(QString::fromUtf8("\u2190 127.0.0.1:50000"))) << written[0].toStdString();
  EXPECT_EQ(written[1], QStringLiteral("  81 0B 00 08 01 00 10 08"));
  EXPECT_EQ(written[2].toStdString(), "--- " + l10n::Log::framesLeftOut(4) + " ---");
  EXPECT_FALSE(log.isEmpty());
  EXPECT_EQ(emptiness.count(), 1);

  EventBatch::Ended nothing;
  log.write(nothing);
  log.addSystemLine("again");
  ended = batch.end(Backlog::cleared);
  ASSERT_TRUE(ended);
  log.write(*ended);
  EXPECT_EQ(lines(log).size(), 4);
  EXPECT_EQ(emptiness.count(), 1) << "a log that already holds lines says nothing new";

  // What the device dropped joins the frames left out in the one summary line, or stands alone.
  batch.leaveOutFrames(2);
  batch.dropDatagrams(9);
  ended = batch.end(Backlog::cleared);
  log.write(*ended);
  batch.dropDatagrams(3);
  ended = batch.end(Backlog::cleared);
  log.write(*ended);
  const auto summaries = lines(log).mid(4);
  ASSERT_EQ(summaries.size(), 2);
  EXPECT_EQ(summaries[0].toStdString(),
            "--- " + l10n::Log::framesLeftOut(2) + "; " + l10n::Log::datagramsDropped(9) + " ---");
  EXPECT_EQ(summaries[1].toStdString(), "--- " + l10n::Log::datagramsDropped(3) + " ---");

  log.clear();
  log.clear();
  EXPECT_TRUE(log.isEmpty());
  EXPECT_TRUE(lines(log).isEmpty());
  EXPECT_EQ(emptiness.count(), 3);
}

}  // namespace
}  // namespace korvane
