#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

namespace korvane {

// The dark scheme of the header bar on the brand colour, whatever the window's own scheme.
QPalette headerPalette();

// The header's controls lie on white laid over the brand colour, at these strengths (of 255): a
// listen-address segment, the selected one, a plain button and while pressed, the Start button,
// and the port box while it can be edited and while it is locked.
inline constexpr int segmentTint = 30;
inline constexpr int selectedSegmentTint = 90;
inline constexpr int buttonTint = 46;
inline constexpr int pressedButtonTint = 80;
inline constexpr int startTint = 64;
inline constexpr int portBoxTint = 46;
inline constexpr int lockedPortBoxTint = 20;

// White at `tint` as it shows over the header: the ground of a tinted control.
QColor headerTintGround(int tint);

// The colours of a control's texts on its own `ground` in the header: the header's white where it
// reads there, else the colour that does (on the lighter tints and the orange of Stop, where white
// would not); its secondary texts (a placeholder) by the rule every secondary text follows; its
// disabled texts the same, fainter.
QPalette headerControlPalette(const QColor& ground);

// A symbol drawn in the header's text colour, or in a control's.
QIcon headerSymbol(const QString& name, const QColor& colour = Qt::white);

// The segmented look of the listen-address picker's two buttons.
QString segmentedStyleSheet();

// A plain button on the header: white at 18 %, rounded.
QString headerButtonStyleSheet();

// The prominent Start/Stop button: orange while running, white at 25 % while stopped.
enum class StartStopTint { stopped, running };
QColor startStopGround(StartStopTint tint);
QString startStopStyleSheet(StartStopTint tint);

}  // namespace korvane
