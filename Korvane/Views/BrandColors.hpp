#pragma once

#include <QColor>
#include <QPalette>

namespace korvane {

// Whether a view is drawn light or dark, read from its palette.
enum class Appearance { light, dark };

inline Appearance appearanceOf(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

// The brand's teal: the header's background and the tint of the themed controls, in every appearance.
inline QColor headerBackgroundColor(Appearance /*appearance*/) {
  return QColor(0, 129, 132);
}

// Labels that stand out (a switched-on toggle, a locked value): the brand teal, lighter in the dark
// appearance so it reads on dark backgrounds.
inline QColor accentColor(Appearance appearance) {
  return appearance == Appearance::dark ? QColor(76, 198, 201) : headerBackgroundColor(appearance);
}

}  // namespace korvane
