#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <ostream>
#include <vector>

#include "Korvane/Views/tests/VisibleTexts.hpp"

namespace korvane::testing {

// The least contrast a text must keep with its ground, as drawn.
inline constexpr double readableContrast = 4.5;

// How one text reads as drawn: the pixel of its strokes that stands out most from its ground, and
// that ground. Where the text lies on more than one ground (the faint logo behind the table, a
// button's gentle gradient), the ground it stands out from least.
struct TextReading {
  VisibleText text;
  QRect area;  // where it is drawn, in the grabbed window's coordinates
  QColor stroke;
  QColor ground;
  double contrast = 1;

  bool reads() const { return contrast >= readableContrast; }
};

std::ostream& operator<<(std::ostream& out, const TextReading& reading);

// How the strokes in `area` of `image` read on their ground: the colour of most of the area, and
// those close to it that make up a fair share of it (the faint logo). Pixels in `leftOut` (a
// field's text cursor, drawn in the text colour whatever its placeholder's) are not the text's.
TextReading readDrawnText(const QImage& image, const QRect& area, const QRect& leftOut = {});

// Every visible text of `window` (a window: the main window, the help window, a popover's frame)
// measured on the pixels the window draws now. Left out: the texts of disabled controls, which
// need not read, and the documents of a scroll area (the log), whose lines have colours of their
// own.
std::vector<TextReading> readTexts(QWidget& window);

// The texts of `window` that read under 4.5:1.
std::vector<TextReading> textsThatDoNotRead(QWidget& window);

}  // namespace korvane::testing
