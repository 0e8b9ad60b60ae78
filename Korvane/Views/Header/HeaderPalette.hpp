#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

namespace korvane {

// The dark scheme of the header bar on the brand colour, whatever the window's own scheme.
QPalette headerPalette();

// A symbol drawn in the header's text colour.
QIcon headerSymbol(const QString& name);

// The segmented look of the listen-address picker's two buttons.
QString segmentedStyleSheet();

// A plain button on the header: white at 18 %, rounded.
QString headerButtonStyleSheet();

// The prominent Start/Stop button: orange while running, white at 25 % while stopped.
enum class StartStopTint { stopped, running };
QString startStopStyleSheet(StartStopTint tint);

}  // namespace korvane
