#include "Korvane/Views/Style/ThemedBox.hpp"

#include <QPainter>
#include <QPainterPath>

namespace korvane {
namespace {

constexpr qreal cornerRadius = 6;
constexpr qreal borderWidth = 1;

}  // namespace

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

void paintThemedBox(QPainter& painter, const QRectF& rect, const ThemedBoxLook& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(rect, cornerRadius, cornerRadius);
  painter.fillPath(shape, look.fill);
  // The outline lies inside the shape's edge: its centre line runs half a line width in.
  const qreal inset = borderWidth / 2;
  QPainterPath outline;
  outline.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                         cornerRadius - inset);
  painter.setPen(QPen(look.border, borderWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
  painter.restore();
}

}  // namespace korvane
