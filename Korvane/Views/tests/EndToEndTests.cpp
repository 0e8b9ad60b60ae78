/*
 * Drives the program's window through a real BACnet exchange from end to end. The header's start
 * button starts the model on a free port, and an external node client then sends three scripted
 * requests. The test checks the client's results, the model's statistics, the footer's counters,
 * the log text and the header's state. Order matters: the port is set before the click, the client
 * is started only once the model runs, and the counters are read only after the model has counted
 * every response.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Header/StatusDot.hpp"
#include "Korvane/Views/Log/Footer.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/NodeClient.hpp"

namespace korvane::testing {
namespace {

using EndToEndTest = WindowFixture;

// The program's window with the example project, started by a click, served to a real BACnet
// client that reads the heating valve, commands it at priority 8 and reads it back.
TEST_F(EndToEndTest, ARealClientReadsAndWritesAtAPriorityAndTheWindowFollows) {
  // Skips rather than fails when the node client cannot run here; the message says what is
  // missing.
  if (const auto missing = testsupport::nodeClientUnavailable()) GTEST_SKIP() << *missing;
  const std::string port = freePort();
  // Must come before the click, since starting takes the port from this text.
  model->setPortText(port);
  HeaderBar& header = window().header();

  QTest::mouseClick(&header.startStopButton(), Qt::LeftButton);
  ASSERT_TRUE(model->isRunning());
  EXPECT_EQ(header.statusDot().state(), SimulatorState::running);
  EXPECT_TRUE(window().windowTitle().endsWith(QString::fromStdString(l10n::State::running())));
  EXPECT_TRUE(window().windowTitle().startsWith(QString::fromStdString(model->deviceDisplayName())));

  // Analog output 1 ("Heating valve", 32 %), its present value (85), written as a REAL (tag 4).
  testsupport::NodeClient client;
  // The three commands run in order, so the last read should return the 55.5 written by the
  // second.
  client.start(static_cast<std::uint16_t>(std::stoi(port)),
               {QStringLiteral("read:1:1:85"), QStringLiteral("write:1:1:85:4:55.5:8"),
                QStringLiteral("read:1:1:85")});
  ASSERT_TRUE(client.waitUntilFinished()) << client.errors().toStdString();
  const auto results = client.results();
  ASSERT_EQ(results.size(), 3u) << client.errors().toStdString();
  EXPECT_DOUBLE_EQ(results[0].value("value", -1.0), 32.0) << results[0].dump();
  EXPECT_EQ(results[1].value("ok", false), true) << results[1].dump();
  EXPECT_DOUBLE_EQ(results[2].value("value", -1.0), 55.5) << results[2].dump();

  // The client finishing does not mean the model has counted its answers yet; waiting for three
  // responses keeps the comparisons below from racing the model.
  ASSERT_TRUE(spinUntil([&] { return model->statistics().responses == 3; }));
  const SimulatorStatistics counted = model->statistics();
  EXPECT_EQ(counted, (SimulatorStatistics{.requests = 3, .responses = 3, .errors = 0}));
  EXPECT_EQ(window().footer().counters().text(),
            QString::fromStdString(l10n::Footer::counters(3, 3, 0, model->subscriptions())));
  const QString log = model->output().plainText();
  EXPECT_EQ(log.count(QStringLiteral("ReadProperty")), 4) << log.toStdString();  // two requests, two answers
  EXPECT_TRUE(log.contains(QStringLiteral("WriteProperty"))) << log.toStdString();
  EXPECT_TRUE(window().footer().saveButton().isEnabled());

  // The same button stops the running model, and the header, title and log all follow.
  QTest::mouseClick(&header.startStopButton(), Qt::LeftButton);
  EXPECT_FALSE(model->isRunning());
  EXPECT_EQ(header.statusDot().state(), SimulatorState::stopped);
  EXPECT_TRUE(window().windowTitle().endsWith(QString::fromStdString(l10n::State::stopped())));
  EXPECT_TRUE(model->output().plainText().contains(QString::fromStdString(l10n::Log::stopped())));
}

}  // namespace
}  // namespace korvane::testing
