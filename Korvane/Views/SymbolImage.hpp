#pragma once

#include <QColor>
#include <QPixmap>
#include <string_view>

namespace korvane {

// The picture of a named symbol ("lock.shield", "exclamationmark.triangle.fill", ...) drawn in one
// colour, `size` pixels square at the given device pixel ratio. Symbols come from the desktop's
// icon theme (its monochrome "-symbolic" icons), a few are drawn here; an unknown name, or one
// the theme lacks, gives a null pixmap and the caller shows nothing.
QPixmap symbolPixmap(std::string_view symbol, const QColor& tint, int size, qreal devicePixelRatio = 1.0);

}  // namespace korvane
