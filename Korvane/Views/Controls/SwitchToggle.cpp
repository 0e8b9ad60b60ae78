/*
 * Draws a checkbox as a switch: the track from paintSwitch, a highlight ring around it under
 * keyboard focus, then the text. The track sits at the leading edge, ringRoom in from it, and is
 * mirrored for right-to-left layouts. The text begins textGap past the track. The size hint adds
 * ringRoom around the track, plus the text, and also serves as the minimum.
 */
#include "Korvane/Views/Controls/SwitchToggle.hpp"

#include <QPainter>
#include <QStyleOptionButton>

#include "Korvane/Views/Style/SwitchPainter.hpp"

namespace korvane {

namespace {

// Room around the track for the focus ring, and between the track and the text.
constexpr int ringRoom = 3;
constexpr int textGap = 6;
constexpr qreal ringWidth = 2;

}  // namespace

SwitchToggle::SwitchToggle(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // Fixed in both directions, so the widget takes exactly its hint.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const {
  const QSize track = switchTrackSize.toSize();
  int width = track.width() + 2 * ringRoom;
  // The ringRoom already counted after the track covers part of textGap, hence the subtraction.
  // For example, a 40-wide track and 50 pixels of text give 46 + 6 - 3 + 50 = 99.
  if (!text().isEmpty()) width += textGap - ringRoom + fontMetrics().horizontalAdvance(text());
  return {width, std::max(track.height() + 2 * ringRoom, fontMetrics().height())};
}

QSize SwitchToggle::minimumSizeHint() const {
  return sizeHint();
}

QRectF SwitchToggle::trackRect() const {
  const QSizeF track = switchTrackSize;
  const QRectF rect(ringRoom, (height() - track.height()) / 2, track.width(), track.height());
  // visualRect mirrors the rectangle inside the widget for right-to-left layouts, which puts the
  // track at the right edge.
  return QStyle::visualRect(layoutDirection(), this->rect(), rect.toAlignedRect());
}

bool SwitchToggle::hitButton(const QPoint& position) const {
  // Any point of the widget toggles it, including the text and the margins.
  return rect().contains(position);
}

void SwitchToggle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRectF track = trackRect();
  const bool enabled = option.state & QStyle::State_Enabled;
  paintSwitch(painter, track, isChecked(), enabled ? SwitchUse::enabled : SwitchUse::disabled, palette());
  // The ring shows only when focus moved by keyboard, not after a mouse click.
  if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), ringWidth));
    painter.setBrush(Qt::NoBrush);
    // With the 2-pixel pen centred 1.5 pixels out, the ring's inner edge stays half a pixel clear
    // of the track.
    const qreal out = ringWidth / 2 + 0.5;
    const QRectF ring = track.adjusted(-out, -out, out, out);
    painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
  }
  if (text().isEmpty()) return;
  // The text starts past the track's right edge in left-to-right coordinates; visualRect then
  // mirrors the rectangle for right-to-left layouts.
  const int left = int(track.right()) + textGap;
  const QRect label = QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, width() - left, height()));
  // TextShowMnemonic draws an ampersand shortcut as an underlined letter rather than a literal
  // '&'.
  style()->drawItemText(&painter, label, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextShowMnemonic,
                        palette(), enabled, text(), QPalette::WindowText);
}

}  // namespace korvane
