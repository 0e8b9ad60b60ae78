/*
 * Picks colours for table cells: tones made from the palette's text colour by lowering its
 * opacity, a fixed warning orange, and a selected-text colour chosen by contrast ratio.
 */
#include "Korvane/Views/TableControls.hpp"

#include <algorithm>
#include <cmath>

#include "Korvane/Views/BrandColors.hpp"
#include "Korvane/Views/SymbolIcon.hpp"

namespace korvane::TableControls {

QColor accentColor(const QPalette& palette) {
  return korvane::accentColor(palette);
}

QColor secondaryColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Text);
  // Fading the palette's own text colour keeps the tone right in both light and dark schemes.
  color.setAlphaF(0.6f);
  return color;
}

QColor tertiaryColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Text);
  color.setAlphaF(0.35f);
  return color;
}

QColor warningColor() {
  return QColor(255, 149, 0);
}

QColor toneColor(CellTone tone, const QPalette& palette) {
  switch (tone) {
    case CellTone::normal:
      return palette.color(QPalette::Text);
    case CellTone::accent:
      return accentColor(palette);
    case CellTone::secondary:
      return secondaryColor(palette);
    case CellTone::tertiary:
      return tertiaryColor(palette);
    case CellTone::warning:
      return warningColor();
  }
  // Reached only by a value outside the enum's listed cases.
  return palette.color(QPalette::Text);
}

namespace {

// Each sRGB channel is linearised, then weighted; white gives 1 and black 0.
double luminance(const QColor& color) {
  const auto channel = [](float value) {
    return value <= 0.04045f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The ratio runs from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05).
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double readableContrast = 4.5;

}  // namespace

QColor selectedTextColor(const QPalette& palette) {
  const QColor selection = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
  // The palette's highlighted text is kept when it is readable; otherwise whichever of black or
  // white contrasts more with the highlight is used, a tie going to black.
  if (contrast(text, selection) >= readableContrast) return text;
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  return contrast(black, selection) >= contrast(white, selection) ? black : white;
}

QIcon symbol(const QString& name, const QColor& color) {
  return SymbolIcon::icon(name, color);
}

}  // namespace korvane::TableControls
