#pragma once

#include <QColor>
#include <QPalette>

#include "Korvane/Model/LogSegment.hpp"

// The brand's colours. Appearance (light or dark, read from a palette) is shared with the log's colours.
namespace korvane {

// The brand's teal: the header's background and the tint of the themed controls, in every appearance.
inline QColor headerBackgroundColor() {
  return QColor(0, 129, 132);
}
inline QColor headerBackgroundColor(Appearance /*appearance*/) {
  return headerBackgroundColor();
}

// Labels that stand out (a switched-on toggle, a locked value): the brand teal, lighter in the dark
// appearance so it reads on dark backgrounds.
inline QColor accentColor(Appearance appearance) {
  return appearance == Appearance::dark ? QColor(76, 198, 201) : headerBackgroundColor();
}
inline QColor accentColor(const QPalette& palette) {
  return accentColor(appearanceOf(palette));
}

}  // namespace korvane
