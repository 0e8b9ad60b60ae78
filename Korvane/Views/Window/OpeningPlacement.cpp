#include "Korvane/Views/Window/OpeningPlacement.hpp"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace korvane {

namespace {

// Where a window of `length` starting at `start` lies within `room` from `first`: moved in as far
// as it must, and to `first` where it is longer than the room.
int within(int start, int length, int first, int room) {
  return std::max(first, std::min(start, first + room - length));
}

}  // namespace

OpeningPlacement::OpeningPlacement(QWidget& window) : QObject(&window), window_(window) {
  window_.installEventFilter(this);
}

bool OpeningPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  if (event->type() == QEvent::Show) {
    fit();
  } else if (event->type() == QEvent::Move && window_.windowHandle() != nullptr) {
    const bool framed = !window_.windowHandle()->frameMargins().isNull();
    fit();
    if (framed) deleteLater();
  }
  return false;
}

void OpeningPlacement::fit() {
  const QRect area = window_.screen()->availableGeometry();
  const QMargins frame =
      window_.windowHandle() != nullptr ? window_.windowHandle()->frameMargins() : QMargins();
  const QSize least = window_.minimumSize().expandedTo(window_.minimumSizeHint());
  const QSize fitted = window_.size().boundedTo(area.size().shrunkBy(frame)).expandedTo(least);
  if (fitted != window_.size()) window_.resize(fitted);
  const QSize outer = fitted.grownBy(frame);
  const QPoint corner = window_.frameGeometry().topLeft();
  const QPoint inside(within(corner.x(), outer.width(), area.left(), area.width()),
                      within(corner.y(), outer.height(), area.top(), area.height()));
  if (inside != corner) window_.move(inside);
}

}  // namespace korvane
