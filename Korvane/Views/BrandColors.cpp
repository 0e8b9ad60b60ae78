/*
 * Gives the brand's teal and an accent colour that turns lighter when a palette's window is darker
 * than its text.
 */
#include "Korvane/Views/BrandColors.hpp"

namespace korvane {

QColor headerBackgroundColor() {
  return QColor(0, 129, 132);
}

QColor accentColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(76, 198, 201) : headerBackgroundColor();
}

bool isDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

}  // namespace korvane
