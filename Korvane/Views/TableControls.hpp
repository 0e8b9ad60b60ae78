#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

#include "Korvane/Model/ObjectCellRules.hpp"

namespace korvane::TableControls {

// The colour of values that the user cannot change right now, and of active simulations.
QColor accentColor(const QPalette& palette);
// The colour of secondary texts (the simulation "None") and of the dash of an empty cell.
QColor secondaryColor(const QPalette& palette);
QColor tertiaryColor(const QPalette& palette);
// The colour of the conflict marks.
QColor warningColor();
// The colour of every text and symbol in a selected row: the palette's selected text colour when it
// reads well on the selection (at least 4.5:1), else black or white, whichever reads better.
QColor selectedTextColor(const QPalette& palette);

// The colour of a cell's tone; the normal tone is the palette's text colour.
QColor toneColor(CellTone tone, const QPalette& palette);

// A symbol by its name ("plus", "trash", "exclamationmark.triangle.fill"), tinted.
QIcon symbol(const QString& name, const QColor& color);

}  // namespace korvane::TableControls
