#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Notices/NoticeBanner.hpp"
#include "Korvane/Views/Notices/NoticeBanners.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/NodeClient.hpp"

namespace korvane::testing {
namespace {

using Mode = bacnet::DeviceCommunicationControl::Mode;
using CommunicationNoticeEndToEndTest = WindowFixture;

QStringList bannerTexts(const NoticeBanners& notices) {
  QStringList texts;
  for (const NoticeBanner* banner : notices.visibleBanners()) texts << banner->text();
  return texts;
}

// Runs the real client's steps against the device and returns their outcomes.
std::vector<nlohmann::json> runClient(std::uint16_t port, const QStringList& steps) {
  testsupport::NodeClient client;
  client.start(port, steps);
  EXPECT_TRUE(client.waitUntilFinished()) << client.errors().toStdString();
  return client.results();
}

// A real client switches the device's communication off; the window says so in a notice whose
// only button is Enable, and a click on it turns communication back on for the next client.
TEST_F(CommunicationNoticeEndToEndTest, ARealClientDisablesCommunicationAndEnableInTheNoticeUndoesIt) {
  if (const auto missing = testsupport::nodeClientUnavailable()) GTEST_SKIP() << *missing;
  const std::string portText = freePort();
  const auto port = static_cast<std::uint16_t>(std::stoi(portText));
  model->setPortText(portText);
  QTest::mouseClick(&window().header().startStopButton(), Qt::LeftButton);
  ASSERT_TRUE(model->isRunning());
  NoticeBanners& notices = window().notices();
  EXPECT_TRUE(notices.visibleBanners().empty());

  const auto disabled = runClient(port, {QStringLiteral("dcc:1")});
  ASSERT_EQ(disabled.size(), 1u);
  EXPECT_EQ(disabled[0].value("ok", false), true) << disabled[0].dump();

  const QString communicationDisabled = QString::fromStdString(l10n::Notice::communicationDisabled());
  ASSERT_TRUE(spinUntil([&] { return bannerTexts(notices) == QStringList{communicationDisabled}; }))
      << bannerTexts(notices).join(u'|').toStdString();
  EXPECT_EQ(model->communication(), Mode::disable);
  EXPECT_TRUE(
      model->output().plainText().contains(QString::fromStdString(l10n::Log::communication("disable"))));
  // Nothing closes the notice but the device's own state: Enable is the one button on the notices.
  const auto buttons = notices.findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons.front(), notices.enableButton());
  ASSERT_TRUE(notices.enableButton()->isVisible());
  EXPECT_EQ(notices.enableButton()->text(), QString::fromStdString(l10n::Notice::enable()));

  QTest::mouseClick(notices.enableButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return notices.visibleBanners().empty(); }))
      << bannerTexts(notices).join(u'|').toStdString();
  EXPECT_EQ(model->communication(), Mode::enable);
  EXPECT_TRUE(
      model->output().plainText().contains(QString::fromStdString(l10n::Log::communication("enable"))));

  // The device answers again: "Supply air setpoint" (analog value 1) reads back its 18.5.
  const auto answered = runClient(port, {QStringLiteral("read:2:1:85")});
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_DOUBLE_EQ(answered[0].value("value", -1.0), 18.5) << answered[0].dump();
}

}  // namespace
}  // namespace korvane::testing
