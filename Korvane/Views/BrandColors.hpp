#pragma once

#include <QColor>
#include <QPalette>

namespace korvane {

// The brand colour of the views (the header's background): the same in light and dark palettes.
QColor headerBackgroundColor();

// The accent colour: a lighter teal on a dark palette, the brand colour otherwise.
QColor accentColor(const QPalette& palette);

// Whether the palette is a dark one (light text on a dark window).
bool isDarkPalette(const QPalette& palette);

}  // namespace korvane
