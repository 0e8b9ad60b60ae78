/*
 * Checks how notices are chosen and how the NoticeBanners overlay shows them. A table of
 * NoticeInputs is run through noticesFor for the expected kinds and texts in order. The same
 * inputs then go to a live overlay, whose visible banners must carry the same texts. The other
 * tests cover the bottom-right placement, wrapping of long text, reuse of a banner when only the
 * mode changes, an Enable button that asks only while running, an optional close button, a shadow,
 * and clicks outside the banners passing through. Scene::show waits for every animation under the
 * overlay to stop before any geometry is read.
 */
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>
#include <optional>
#include <string>
#include <vector>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Notices/NoticeBanner.hpp"
#include "Korvane/Views/Notices/NoticeBanners.hpp"
#include "Korvane/Views/tests/WidgetEvents.hpp"
#include "Localization/L10n.hpp"

namespace {

using korvane::ListenAddress;
using korvane::NoticeBanner;
using korvane::NoticeBanners;
using korvane::NoticeInputs;
using korvane::NoticeKind;
using korvane::SimulatorState;
using korvane::toQString;
using l10n::Language;
using Mode = bacnet::DeviceCommunicationControl::Mode;

// The English text for a busy port, used both as a case's start problem and as the text its banner
// must show.
const std::string kPortProblem =
    l10n::Notice::portUnavailable("47808", "Address already in use", Language::en);

// Built field by field: brace-initialising the optional inside a table trips a false warning.
NoticeInputs inputs(std::optional<std::string> startProblem, SimulatorState state,
                    ListenAddress listenAddress, Mode communication) {
  // Each field is set on a default NoticeInputs, and startProblem is moved in from the by-value
  // parameter.
  NoticeInputs result;
  result.startProblem = std::move(startProblem);
  result.state = state;
  result.listenAddress = listenAddress;
  result.communication = communication;
  return result;
}

// One row of the choice table. kinds and texts list the expected notices in the order they appear,
// and texts is also what the overlay's visible banners must show.
struct ChoiceCase {
  const char* title;
  NoticeInputs inputs;
  std::vector<NoticeKind> kinds;
  std::vector<QString> texts;
};

// The expected order is start problem, then communication, then all networks. Here the
// all-networks warning appears only for anyInterface while running, and disableInitiation gets its
// own text instead of the disabled one.
const std::vector<ChoiceCase> kChoiceCases = {
    {"nothing to say", {}, {}, {}},
    {"a failed start shows only its own notice",
     inputs(kPortProblem, SimulatorState::stopped, ListenAddress::anyInterface, Mode::enable),
     {NoticeKind::startProblem},
     {toQString(kPortProblem)}},
    {"communication disabled above all networks",
     inputs(std::nullopt, SimulatorState::running, ListenAddress::anyInterface, Mode::disable),
     {NoticeKind::communication, NoticeKind::allNetworks},
     {toQString(l10n::Notice::communicationDisabled(Language::en)),
      toQString(l10n::Notice::allNetworksWarning(Language::en))}},
    {"initiation disabled has its own text",
     inputs(std::nullopt, SimulatorState::running, ListenAddress::localhost, Mode::disableInitiation),
     {NoticeKind::communication},
     {toQString(l10n::Notice::initiationDisabled(Language::en))}},
    {"all networks only while running",
     inputs(std::nullopt, SimulatorState::stopped, ListenAddress::anyInterface, Mode::enable),
     {},
     {}},
    {"this computer only says nothing",
     inputs(std::nullopt, SimulatorState::running, ListenAddress::localhost, Mode::enable),
     {},
     {}},
    {"all three in order",
     inputs(std::string("problem"), SimulatorState::running, ListenAddress::anyInterface, Mode::disable),
     {NoticeKind::startProblem, NoticeKind::communication, NoticeKind::allNetworks},
     {QStringLiteral("problem"), toQString(l10n::Notice::communicationDisabled(Language::en)),
      toQString(l10n::Notice::allNetworksWarning(Language::en))}},
};

// A content area with a button in each corner, and the notices over it.
struct Scene {
  // The area owns the buttons and the overlay as Qt children, so all of them are destroyed with
  // the Scene.
  QWidget area;
  QPushButton* topLeft = new QPushButton(QStringLiteral("top left"), &area);
  QPushButton* bottomRight = new QPushButton(QStringLiteral("bottom right"), &area);
  NoticeBanners* notices = nullptr;

  // The default size is 1000 by 600. bottomRight lands at x 870 and y 560, so its 120 by 30
  // rectangle stops 10 pixels short of the right and bottom edges.
  explicit Scene(QSize size = {1000, 600}) {
    area.resize(size);
    topLeft->setGeometry(0, 0, 120, 30);
    bottomRight->setGeometry(size.width() - 130, size.height() - 40, 120, 30);
    // The overlay is created after the buttons, so as a later sibling it stacks above them, which
    // the click test relies on.
    notices = new NoticeBanners(&area, Language::en);
    // The area is shown so that layout, grabs and clicks through the window all work.
    area.show();
  }

  // setInputs may start animations, so events are processed until settled() holds and callers read
  // final positions and texts.
  void show(const NoticeInputs& inputs) {
    notices->setInputs(inputs);
    processEventsUntil([this] { return settled(); });
  }

  // findChildren searches every descendant, so any banner animation that is still running means
  // the layout is not yet final.
  bool settled() const {
    for (auto* child : notices->findChildren<QAbstractAnimation*>())
      if (child->state() == QAbstractAnimation::Running) return false;
    return true;
  }

  // Banners are mapped into area coordinates so they can be compared with the corner buttons and
  // the area's size.
  QRect bannerRect(const NoticeBanner* banner) const {
    return QRect(banner->mapTo(&area, QPoint(0, 0)), banner->size());
  }
};

// These inputs give two banners, communication then all networks, with the Enable button beside
// the first.
const NoticeInputs kRunningEverywhereDisabled =
    inputs(std::nullopt, SimulatorState::running, ListenAddress::anyInterface, Mode::disable);

TEST(NoticeBanners, ChoosesNoticesAndTextsInOrder) {
  for (const auto& testCase : kChoiceCases) {
    SCOPED_TRACE(testCase.title);
    const auto notices = korvane::noticesFor(testCase.inputs, Language::en);
    std::vector<NoticeKind> kinds;
    std::vector<QString> texts;
    for (const auto& notice : notices) {
      kinds.push_back(notice.kind);
      texts.push_back(notice.text);
    }
    EXPECT_EQ(kinds, testCase.kinds);
    EXPECT_EQ(texts, testCase.texts);

    // A fresh Scene is built for each case, so banners left over from the case before cannot show
    // up in this one.
    Scene scene;
    scene.show(testCase.inputs);
    std::vector<QString> shown;
    for (const auto* banner : scene.notices->visibleBanners()) shown.push_back(banner->text());
    EXPECT_EQ(shown, testCase.texts);
  }
}

TEST(NoticeBanners, StackAtTheBottomRightWithTheFirstHighest) {
  Scene scene({1400, 700});
  scene.show(kRunningEverywhereDisabled);
  const auto banners = scene.notices->visibleBanners();
  ASSERT_EQ(banners.size(), 2u);
  const QRect communication = scene.bannerRect(banners[0]);
  const QRect allNetworks = scene.bannerRect(banners[1]);
  // The first banner lies wholly above the second.
  EXPECT_LT(communication.bottom(), allNetworks.top());
  // QRect::bottom is top plus height minus one, so 700 - 10 - 1 = 689 means the last banner ends
  // exactly 10 pixels above the area's lower edge. The right edge is checked the same way against
  // 1400.
  EXPECT_EQ(allNetworks.bottom(), 700 - 10 - 1);
  EXPECT_EQ(allNetworks.right(), 1400 - 10 - 1);
  // The Enable button sits right of its banner, so that banner ends further left.
  EXPECT_LT(communication.right(), allNetworks.right());
  const QRect button(scene.notices->enableButton()->mapTo(&scene.area, QPoint(0, 0)),
                     scene.notices->enableButton()->size());
  EXPECT_GT(button.left(), communication.right());
  // Neither banner grows past 620 pixels, even in a 1400-pixel-wide area.
  for (const QRect& rect : {communication, allNetworks}) EXPECT_LE(rect.width(), 620);
}

TEST(NoticeBanners, LongTextWrapsWithinTheWidth) {
  Scene scene({400, 600});
  // Two 60-letter words cannot share a line in a 400-pixel area, so the text must break over
  // several lines.
  scene.show(inputs(
      std::string("word ") + std::string(60, 'a') + " " + std::string(60, 'b') + " and more words here",
      SimulatorState::stopped, ListenAddress::localhost, Mode::enable));
  const auto banners = scene.notices->visibleBanners();
  ASSERT_EQ(banners.size(), 1u);
  const QRect rect = scene.bannerRect(banners[0]);
  // The banner must be at most 400 - 20 wide and start at least 10 pixels from the left. A height
  // of more than two lines proves the text wrapped.
  EXPECT_LE(rect.width(), 400 - 20);
  EXPECT_GE(rect.left(), 10);
  EXPECT_GT(rect.height(), 2 * banners[0]->fontMetrics().height());
}

TEST(NoticeBanners, ModeChangeKeepsTheBannerAndChangesItsText) {
  Scene scene;
  scene.show(kRunningEverywhereDisabled);
  const NoticeBanner* before = scene.notices->visibleBanners().front();
  auto initiation = kRunningEverywhereDisabled;
  initiation.communication = Mode::disableInitiation;
  scene.show(initiation);
  const NoticeBanner* after = scene.notices->visibleBanners().front();
  // The same pointer shows the banner was updated in place rather than replaced.
  EXPECT_EQ(before, after);
  EXPECT_EQ(after->text(), toQString(l10n::Notice::initiationDisabled(Language::en)));
}

TEST(NoticeBanners, EnableAsksOnlyWhileRunningAndHasNoCloseButtons) {
  Scene scene;
  int requests = 0;
  QObject::connect(scene.notices, &NoticeBanners::enableRequested, [&] { ++requests; });
  scene.show(kRunningEverywhereDisabled);
  EXPECT_EQ(scene.notices->findChildren<QAbstractButton*>().size(), 1);  // Enable only, nothing to close
  scene.notices->enableButton()->click();
  EXPECT_EQ(requests, 1);
  // Asking to enable changes nothing by itself, so both banners stay.
  EXPECT_EQ(scene.notices->visibleBanners().size(), 2u);  // stays until the model reports enable

  auto stopped = kRunningEverywhereDisabled;
  stopped.state = SimulatorState::stopped;
  scene.show(stopped);
  scene.notices->enableButton()->click();
  // With the simulator stopped the button still exists, yet a click sends no further request.
  EXPECT_EQ(requests, 1);
}

// A banner given a dismiss action offers a plain close button at its trailing end, named and
// explained "Dismiss" in the banner's language, beside a message that leaves room for it.
TEST(NoticeBanners, ABannerWithADismissActionOffersACloseButtonThatRunsIt) {
  // This test uses a NoticeBanner on its own, without an overlay, in a 520 by 200 area.
  QWidget area;
  area.resize(520, 200);
  // One long word, wrapped anywhere, fills every line to the end of the room the message has.
  const QString message = QStringLiteral("i").repeated(300);
  auto* banner = new NoticeBanner("network.slash", Qt::red, message, &area);
  // No dismiss action is set yet, so there is no close button.
  EXPECT_EQ(banner->dismissButton(), nullptr);

  int dismissed = 0;
  // French is used so the tooltip check shows that the language passed here is the one used.
  banner->setOnDismiss([&] { ++dismissed; }, Language::fr);
  QToolButton* button = banner->dismissButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), toQString(l10n::Notice::dismiss(Language::fr)));
  EXPECT_EQ(button->accessibleName(), button->toolTip());
  // The height is what the banner needs for its message at 500 pixels wide, so the whole message
  // is laid out.
  banner->setGeometry(10, 10, 500, banner->heightForWidth(500));
  area.show();
  // Processing events lets the banner lay out and place its button before its geometry is read.
  QCoreApplication::processEvents();

  const QRect place = button->geometry();
  EXPECT_LE(place.right(), banner->width() - 12) << "inside the banner's inset";
  EXPECT_LT(place.top(), 9 + banner->fontMetrics().height()) << "beside the first line";
  // Nothing of the message lies under the button: with the button out of the way, its place
  // shows the bare panel.
  button->hide();
  // The grab is taken with the button hidden, so any message pixels beneath it would show.
  const QImage bare = banner->grab().toImage().convertToFormat(QImage::Format_RGB32);
  button->show();

  // The panel colour is sampled in the button's column, 4 pixels above the banner's bottom, below
  // any text.
  const QRgb panel = bare.pixel(place.center().x(), banner->height() - 4);
  for (int y = place.top(); y <= place.bottom(); ++y) {
    for (int x = place.left(); x <= place.right(); ++x) ASSERT_EQ(bare.pixel(x, y), panel) << x << "," << y;
  }

  clickInWindow(&area, button->mapTo(&area, button->rect().center()));
  EXPECT_EQ(dismissed, 1);

  // Clearing the action removes the button itself, not just its effect.
  banner->setOnDismiss(nullptr);
  EXPECT_EQ(banner->dismissButton(), nullptr);
  EXPECT_EQ(banner->findChildren<QAbstractButton*>().size(), 0);
}

// The panel casts a faint shadow just below its lower edge, which fades within a few pixels.
TEST(NoticeBanners, ABannerCastsAShadowBelowIt) {
  Scene scene;
  scene.show(inputs(std::string("problem"), SimulatorState::stopped, ListenAddress::localhost, Mode::enable));
  ASSERT_EQ(scene.notices->visibleBanners().size(), 1u);
  const QRect banner = scene.bannerRect(scene.notices->visibleBanners().front());
  // The whole area is grabbed so that pixels outside the banner, where a shadow falls, are
  // included.
  const QImage image = scene.area.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int x = banner.center().x();
  // The background lightness is taken 40 pixels above the banner, away from both the banner and
  // its shadow.
  const int background = image.pixelColor(x, banner.top() - 40).lightness();
  EXPECT_LT(image.pixelColor(x, banner.bottom() + 2).lightness(), background - 2)
      << "a shadow under the edge";
  // Twelve pixels to the left of the banner the lightness matches the background again, so the
  // shadow ends within that distance.
  EXPECT_EQ(image.pixelColor(banner.left() - 12, banner.center().y()).lightness(), background)
      << "that fades out";
}

TEST(NoticeBanners, ClicksOutsideTheBannersReachTheWidgetsBeneath) {
  Scene scene;
  scene.show(kRunningEverywhereDisabled);
  int topLeftClicks = 0;
  int bottomRightClicks = 0;
  QObject::connect(scene.topLeft, &QPushButton::clicked, [&] { ++topLeftClicks; });
  QObject::connect(scene.bottomRight, &QPushButton::clicked, [&] { ++bottomRightClicks; });

  // Clicks go through the window, so the overlay gets its chance to take them.
  clickInWindow(&scene.area, scene.topLeft->geometry().center());
  EXPECT_EQ(topLeftClicks, 1);

  // The bottom-right button lies under the last banner: the banner takes the click.
  ASSERT_TRUE(scene.bannerRect(scene.notices->visibleBanners().back())
                  .contains(scene.bottomRight->geometry().center()));
  clickInWindow(&scene.area, scene.bottomRight->geometry().center());
  EXPECT_EQ(bottomRightClicks, 0);

  // Once the banners are gone, it is reachable again.
  scene.show(NoticeInputs{});
  clickInWindow(&scene.area, scene.bottomRight->geometry().center());
  EXPECT_EQ(bottomRightClicks, 1);

  // The top-left button is never under a banner, so it answers both before and after the banners
  // go.
  clickInWindow(&scene.area, scene.topLeft->geometry().center());
  EXPECT_EQ(topLeftClicks, 2);
}

}  // namespace
