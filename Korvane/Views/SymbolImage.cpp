/*
 * Turns a symbol name into a square, tinted pixmap through SymbolIcon; a non-positive size or an
 * unknown name gives a null pixmap.
 */
#include "Korvane/Views/SymbolImage.hpp"

#include "Korvane/Views/SymbolIcon.hpp"

namespace korvane {

QPixmap symbolPixmap(std::string_view symbol, const QColor& tint, int size, qreal devicePixelRatio) {
  // The length is passed explicitly because a string_view need not end in a null character.
  const QString name = QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()));
  if (size <= 0 || !SymbolIcon::exists(name)) return {};
  return SymbolIcon::pixmap(name, QSize(size, size), tint, devicePixelRatio);
}

}  // namespace korvane
