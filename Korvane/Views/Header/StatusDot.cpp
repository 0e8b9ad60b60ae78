/*
 * Paints the status dot as a filled circle in the state's colour with a faint white outline inside
 * its edge. setState stores the state, points the accessible name and tooltip at the matching
 * localized word, and asks for a repaint.
 */
#include "Korvane/Views/Header/StatusDot.hpp"

#include <QPainter>

#include "Localization/L10n.hpp"

namespace korvane {
namespace {

constexpr int diameter = 10;
const QColor runningColor(52, 199, 89);
const QColor stoppedColor(142, 142, 147);

}  // namespace

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
  setFixedSize(diameter, diameter);
  // Called here so the accessible name and tooltip are set from the start, not only once the state
  // first changes.
  setState(SimulatorState::stopped);
}

void StatusDot::setState(SimulatorState state) {
  state_ = state;
  const bool running = state == SimulatorState::running;
  const QString label = QString::fromStdString(running ? l10n::State::running() : l10n::State::stopped());
  setAccessibleName(label);
  setToolTip(label);
  // Only schedules a repaint; paintEvent reads state_ when it runs.
  update();
}

void StatusDot::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(state_ == SimulatorState::running ? runningColor : stoppedColor);
  // The fill covers the whole fixed 10-by-10 square, so the circle's size follows diameter.
  painter.drawEllipse(QRectF(rect()));
  // The outline lies inside the circle's edge: its centre line runs half a pixel in.
  QColor outline(Qt::white);
  // The outline is white at 60 % opacity.
  outline.setAlphaF(0.6f);
  painter.setPen(QPen(outline, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace korvane
