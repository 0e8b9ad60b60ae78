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
  QString state;  // the state of its control it was read in, where not as found
  QRect area;     // where it is drawn, in the grabbed window's coordinates
  QColor stroke;
  QColor ground;
  double contrast = 1;

  bool reads() const { return contrast >= readableContrast; }
};

std::ostream& operator<<(std::ostream& out, const TextReading& reading);

// How the strokes in `area` of `image` read on their ground: the colour of most of the area, and
// those close to it that make up a fair share of it (the faint logo). Pixels in `leftOut` (a
// field's text cursor, drawn in the text colour whatever its placeholder's) are not the text's;
// where `strokesIn` is given, only the pixels in it are (the text's own box, apart from a symbol
// beside it).
TextReading readDrawnText(const QImage& image, const QRect& area, const QRect& leftOut = {},
                          const QRect& strokesIn = {});

// Where in `area` of `image` the one-line `text` is drawn, across: the columns whose strokes match
// those of the text set in its font, a pixel to each side. A button's symbol, a picker's chevron,
// a cell's mark beside it lie outside. `area` itself where the text is not found so (a rich or a
// wrapped text, one drawn in another font).
QRect textBoxIn(const QImage& image, const QRect& area, const VisibleText& text);

// Every visible text of `window` (a window: the main window, the help window, a popover's frame)
// measured on the pixels the window draws now. Left out: the texts of disabled controls, which
// need not read, and the documents of a scroll area (the log), whose lines have colours of their
// own.
std::vector<TextReading> readTexts(QWidget& window);

// The texts of every control of `window` read in each state the control can show besides the one it
// is found in (`ShownInState`), each on the pixels the window draws in that state: a toggle
// switched on and pressed, a field focused by Tab (its text selected), a button hovered.
std::vector<TextReading> readTextsInEveryState(QWidget& window);

// The texts of `window` that read under 4.5:1.
std::vector<TextReading> textsThatDoNotRead(QWidget& window);

}  // namespace korvane::testing
