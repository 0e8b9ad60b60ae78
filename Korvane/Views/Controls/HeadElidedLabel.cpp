/*
 * Paints one line right-aligned, shortened at its left to the contents width at paint time.
 * setText asks for a new layout and repaint only when the text really changes.
 */
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"

#include <QPainter>

namespace korvane {

HeadElidedLabel::HeadElidedLabel(QWidget* parent) : QFrame(parent) {
  // Ignored horizontally, so a layout may give any width, even far below the full text's hint.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void HeadElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

QString HeadElidedLabel::shownText() const {
  return fontMetrics().elidedText(text_, Qt::ElideLeft, contentsRect().width());
}

QSize HeadElidedLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
}

QSize HeadElidedLabel::minimumSizeHint() const {
  return {0, fontMetrics().height()};
}

void HeadElidedLabel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), Qt::AlignRight | Qt::AlignVCenter, shownText());
}

}  // namespace korvane
