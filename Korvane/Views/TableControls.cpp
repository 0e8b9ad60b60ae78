#include "Korvane/Views/TableControls.hpp"

#include "Korvane/Views/BrandColors.hpp"
#include "Korvane/Views/SymbolIcon.hpp"

namespace korvane::TableControls {

QColor accentColor(const QPalette& palette) {
  return korvane::accentColor(palette);
}

QColor secondaryColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Text);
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

QIcon symbol(const QString& name, const QColor& color) {
  return SymbolIcon::icon(name, color);
}

}  // namespace korvane::TableControls
