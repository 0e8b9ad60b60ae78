#include "Korvane/Views/Controls/PopupPlacement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvane {

namespace {

// The space between a popup and its anchor.
constexpr int gap = 4;

}  // namespace

QPoint popupPosition(const QRect& anchor, QSize popup, PopupSide preferred, const QRect& available) {
  const int belowTop = anchor.bottom() + 1 + gap;
  const int aboveTop = anchor.top() - gap - popup.height();
  const bool roomBelow = belowTop + popup.height() <= available.bottom() + 1;
  const bool roomAbove = aboveTop >= available.top();
  bool below = preferred == PopupSide::below;
  if (below && !roomBelow && roomAbove) below = false;
  if (!below && !roomAbove && roomBelow) below = true;

  QPoint topLeft(anchor.left() + anchor.width() / 2 - popup.width() / 2, below ? belowTop : aboveTop);
  if (available.isEmpty()) return topLeft;
  topLeft.setX(std::clamp(topLeft.x(), available.left(),
                          std::max(available.left(), available.right() + 1 - popup.width())));
  topLeft.setY(std::clamp(topLeft.y(), available.top(),
                          std::max(available.top(), available.bottom() + 1 - popup.height())));
  return topLeft;
}

void placePopup(QWidget& popup, const QRect& anchor, PopupSide preferred) {
  const QSize size = popup.sizeHint().expandedTo(popup.minimumSize());
  const QScreen* screen = QGuiApplication::screenAt(anchor.center());
  if (screen == nullptr) screen = popup.screen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  popup.setGeometry(QRect(popupPosition(anchor, size, preferred, available), size));
}

}  // namespace korvane
