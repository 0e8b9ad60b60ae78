#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace korvane::SymbolIcon {

// The symbols are our own monochrome drawings, compiled into the assets and named like
// "play.fill" or "chevron.up.chevron.down". They are tinted when drawn, so the window looks the
// same whatever icon theme the desktop has.

// Whether a symbol of that name exists.
bool exists(const QString& name);

// The symbol in `color` at any size; drawn at 45 % opacity in the disabled mode. A missing symbol
// gives a null icon.
QIcon icon(const QString& name, const QColor& color);

// The symbol drawn into a pixmap of `size` device-independent pixels at `devicePixelRatio`; a
// missing symbol or an empty size gives a null pixmap and the caller shows nothing.
QPixmap pixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace korvane::SymbolIcon
