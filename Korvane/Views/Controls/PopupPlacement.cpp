/*
 * Computes a popup's top left corner in global coordinates and keeps it there. popupPosition picks
 * the side, centres the popup on the anchor, then clamps it into the owner window and then into
 * the screen's available area. keepPopupPlaced applies that to the popup's size hint once. It then
 * attaches a PlacementKeeper that repeats the placement on every resize with the same anchor
 * rectangle.
 */
#include "Korvane/Views/Controls/PopupPlacement.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvane {

namespace {

// The space between a popup and its anchor.
constexpr int gap = 4;

QRect availableAround(const QRect& anchor, const QWidget& popup) {
  // The screen under the anchor's centre, else the popup's own screen. With no screen the result
  // is an empty rectangle, and popupPosition then skips the screen clamp.
  const QScreen* screen = QGuiApplication::screenAt(anchor.center());
  if (screen == nullptr) screen = popup.screen();
  return screen ? screen->availableGeometry() : QRect();
}

// The window the popup belongs to, in global coordinates; none for a popup without a parent.
QRect windowOf(const QWidget& popup) {
  const QWidget* parent = popup.parentWidget();
  return parent ? parent->window()->geometry() : QRect();
}

QPoint placeFor(const QWidget& popup, QSize size, const QRect& anchor, PopupSide preferred) {
  return popupPosition(anchor, size, preferred, availableAround(anchor, popup), windowOf(popup));
}

// Moves its popup back to its place whenever the popup's size changes; moving changes no size,
// so the rule runs once per change.
class PlacementKeeper : public QObject {
 public:
  PlacementKeeper(QWidget& popup, const QRect& anchor, PopupSide preferred)
      : QObject(&popup), anchor_(anchor), preferred_(preferred) {
    popup.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto& popup = static_cast<QWidget&>(*watched);
      // Returning false below passes the resize on to the popup as well.
      popup.move(placeFor(popup, popup.size(), anchor_, preferred_));
    }
    return false;
  }

 private:
  QRect anchor_;
  PopupSide preferred_;
};

}  // namespace

QPoint popupPosition(const QRect& anchor, QSize popup, PopupSide preferred, const QRect& available,
                     const QRect& window) {
  // QRect::bottom() is top + height - 1, hence the +1. For example, an anchor at top 100, 20 high,
  // has bottom 119, so belowTop is 124; a popup 200 high fits below only if the available bottom
  // is at least 323.
  const int belowTop = anchor.bottom() + 1 + gap;
  const int aboveTop = anchor.top() - gap - popup.height();
  const bool roomBelow = belowTop + popup.height() <= available.bottom() + 1;
  const bool roomAbove = aboveTop >= available.top();
  bool below = preferred == PopupSide::below;
  // The side changes only when the preferred one lacks room and the other has it. With room on
  // neither, the preferred side stays and the screen clamp pulls the popup in.
  if (below && !roomBelow && roomAbove) below = false;
  if (!below && !roomAbove && roomBelow) below = true;

  QPoint topLeft(anchor.left() + anchor.width() / 2 - popup.width() / 2, below ? belowTop : aboveTop);
  if (!window.isEmpty() && popup.width() <= window.width()) {
    // For example, with a window spanning x 0 to 799 and a popup 300 wide, a centred left of -50
    // becomes 0, and a left of 600 becomes 500.
    topLeft.setX(std::clamp(topLeft.x(), window.left(), window.right() + 1 - popup.width()));
  }
  if (available.isEmpty()) return topLeft;
  // std::max keeps the range valid when the popup is wider or taller than the area; the popup then
  // aligns with the area's left or top edge.
  topLeft.setX(std::clamp(topLeft.x(), available.left(),
                          std::max(available.left(), available.right() + 1 - popup.width())));
  topLeft.setY(std::clamp(topLeft.y(), available.top(),
                          std::max(available.top(), available.bottom() + 1 - popup.height())));
  return topLeft;
}

namespace {

void placePopup(QWidget& popup, const QRect& anchor, PopupSide preferred) {
  // Sized from its hint, but never below its minimum size.
  const QSize size = popup.sizeHint().expandedTo(popup.minimumSize());
  popup.setGeometry(QRect(placeFor(popup, size, anchor, preferred), size));
}

}  // namespace

void keepPopupPlaced(QWidget& popup, const QRect& anchor, PopupSide preferred) {
  placePopup(popup, anchor, preferred);
  // The keeper is a child of the popup and is deleted with it.
  new PlacementKeeper(popup, anchor, preferred);
}

}  // namespace korvane
