#pragma once

#include <QColor>
#include <QPixmap>
#include <string_view>

namespace korvane {

// The picture of a named symbol ("lock.shield", "exclamationmark.triangle.fill", ...) drawn in one
// colour, `size` pixels square at the given device pixel ratio: our own drawing (SymbolIcon), so it
// looks the same under every icon theme. An unknown name gives a null pixmap and the caller shows
// nothing.
QPixmap symbolPixmap(std::string_view symbol, const QColor& tint, int size, qreal devicePixelRatio = 1.0);

}  // namespace korvane
