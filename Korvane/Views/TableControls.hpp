#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

namespace korvane::TableControls {

// The colour of values that the user cannot change right now, and of active simulations.
QColor accentColor(const QPalette& palette);
// The colour of secondary texts (the simulation "None") and of the dash of an empty cell.
QColor secondaryColor(const QPalette& palette);
QColor tertiaryColor(const QPalette& palette);
// The colour of the conflict marks.
QColor warningColor();

// A symbol by its name ("plus", "trash", "exclamationmark.triangle.fill"), tinted.
QIcon symbol(const QString& name, const QColor& color);

}  // namespace korvane::TableControls
