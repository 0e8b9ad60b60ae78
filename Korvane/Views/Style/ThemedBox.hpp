#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace korvane {

// The box the themed buttons, the pickers and the port field share: a rounded rectangle (corner
// radius 6) filled with one colour and outlined, inside its edge, in another.
struct ThemedBoxLook {
  QColor fill;
  QColor border;
};

void paintThemedBox(QPainter& painter, const QRectF& rect, const ThemedBoxLook& look);

// `color` at `opacity` times its own.
QColor withOpacity(QColor color, double opacity);

}  // namespace korvane
