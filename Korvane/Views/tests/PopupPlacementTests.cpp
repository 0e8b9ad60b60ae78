// Where a popup opens beside its anchor: the one rule for the header popovers and the table's
// editors, as a table of anchors near the screen's and the window's edges.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QScreen>

#include "Korvane/Views/Controls/PopupPlacement.hpp"

namespace korvane {
namespace {

struct Placement {
  const char* name;
  QRect anchor;
  QSize popup;
  PopupSide preferred;
  QRect available;
  QPoint expected;
  QRect window{};  // the anchor's window; none when empty
};

const QRect screen(0, 0, 1000, 800);

class PopupPlacementRule : public ::testing::TestWithParam<Placement> {};

TEST_P(PopupPlacementRule, KeepsThePopupBesideItsAnchorAndOnTheScreen) {
  const Placement& c = GetParam();
  const QPoint topLeft = popupPosition(c.anchor, c.popup, c.preferred, c.available, c.window);
  EXPECT_EQ(topLeft, c.expected);
  EXPECT_TRUE(c.available.contains(QRect(topLeft, c.popup)) || c.popup.height() > c.available.height())
      << "inside the available area";
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, PopupPlacementRule,
    ::testing::Values(
        Placement{"RoomBelow", {400, 100, 100, 20}, {300, 200}, PopupSide::below, screen, {300, 124}},
        Placement{"RoomOnlyAbove", {400, 700, 100, 20}, {300, 200}, PopupSide::below, screen, {300, 496}},
        Placement{"JustRoomBelow", {400, 575, 100, 20}, {300, 200}, PopupSide::below, screen, {300, 599}},
        Placement{"AboveAsAsked", {400, 700, 100, 20}, {300, 200}, PopupSide::above, screen, {300, 496}},
        Placement{
            "AboveWithoutRoomGoesBelow", {400, 50, 100, 20}, {300, 200}, PopupSide::above, screen, {300, 74}},
        Placement{"NearTheLeftEdge", {0, 100, 60, 20}, {300, 200}, PopupSide::below, screen, {0, 124}},
        Placement{"NearTheRightEdge", {950, 100, 50, 20}, {300, 200}, PopupSide::below, screen, {700, 124}},
        Placement{
            "NoRoomOnEitherSide", {400, 300, 100, 20}, {300, 700}, PopupSide::below, screen, {300, 100}},
        Placement{"SecondScreenLeftEdge",
                  {1920, 500, 40, 20},
                  {300, 200},
                  PopupSide::below,
                  {1920, 0, 1280, 1024},
                  {1920, 524}},
        Placement{"BelowAPanelAtTheTop",
                  {400, 10, 100, 20},
                  {300, 200},
                  PopupSide::above,
                  {0, 30, 1000, 770},
                  {300, 34}},
        // A button at the window's left end: the popover opens at the window's edge, not past it.
        Placement{"AtTheWindowsLeftEnd",
                  {212, 700, 28, 22},
                  {360, 150},
                  PopupSide::above,
                  screen,
                  {200, 546},
                  {200, 100, 700, 650}},
        Placement{"AtTheWindowsRightEnd",
                  {860, 100, 28, 22},
                  {360, 150},
                  PopupSide::below,
                  screen,
                  {540, 126},
                  {200, 50, 700, 650}},
        Placement{"WiderThanTheWindow",
                  {250, 100, 28, 22},
                  {360, 150},
                  PopupSide::below,
                  screen,
                  {84, 126},
                  {200, 50, 300, 650}},
        Placement{"TheScreenBeforeTheWindow",
                  {-80, 100, 28, 22},
                  {360, 150},
                  PopupSide::below,
                  screen,
                  {0, 126},
                  {-100, 50, 700, 650}}),
    [](const auto& info) { return std::string(info.param.name); });

// A form that shows more fields after a choice (the simulation editor for another kind) grows
// while open: it moves by the rule again, so the new fields stay on the screen.
TEST(PopupPlacement, AnOpenPopupThatGrowsStaysOnTheScreenBesideItsAnchor) {
  const QRect available = QApplication::primaryScreen()->availableGeometry();
  const QRect anchor(available.center().x() - 50, available.bottom() - 60, 100, 22);
  QFrame popup(nullptr, Qt::Popup);
  popup.setFixedSize(200, 30);
  keepPopupPlaced(popup, anchor, PopupSide::below);
  popup.show();
  EXPECT_TRUE(available.contains(popup.geometry()));

  popup.setFixedSize(200, 160);
  QApplication::processEvents();
  EXPECT_TRUE(available.contains(popup.geometry())) << "the grown popup leaves the screen";
  EXPECT_FALSE(popup.geometry().intersects(anchor)) << "the grown popup covers its anchor";
}

}  // namespace
}  // namespace korvane
