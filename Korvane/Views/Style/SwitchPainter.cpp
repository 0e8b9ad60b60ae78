/*
 * Draws the switch in one pass within a saved and restored painter state: a pill-shaped track
 * filled with the accent colour or the palette's Mid, then a white round knob, inset by one unit,
 * at the end that matches the state.
 */
#include "Korvane/Views/Style/SwitchPainter.hpp"

#include <QPainter>
#include <QPalette>

#include "Korvane/Views/Style/BrandColors.hpp"

namespace korvane {

namespace {

constexpr qreal knobInset = 1;
constexpr qreal disabledOpacity = 0.45;

}  // namespace

void paintSwitch(QPainter& painter, const QRectF& track, bool on, SwitchUse use, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // This multiplies the painter's own opacity, so a fade the caller set is kept; a disabled switch
  // draws at 45 % of it.
  painter.setOpacity(painter.opacity() * (use == SwitchUse::enabled ? 1.0 : disabledOpacity));
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? accentColor(palette) : palette.color(QPalette::Active, QPalette::Mid));
  const qreal radius = track.height() / 2;
  painter.drawRoundedRect(track, radius, radius);
  painter.setBrush(Qt::white);
  const qreal knob = track.height() - 2 * knobInset;
  // For a 26 × 14 track the knob is 12 across, with its left edge 13 units from the track's right
  // edge when on, or 1 unit from its left edge when off.
  const qreal knobX = on ? track.right() - knobInset - knob : track.left() + knobInset;
  painter.drawEllipse(QRectF(knobX, track.top() + knobInset, knob, knob));
  painter.restore();
}

}  // namespace korvane
