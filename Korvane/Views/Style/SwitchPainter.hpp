#pragma once

#include <QRectF>
#include <QSizeF>

class QPainter;
class QPalette;

namespace korvane {

// The program's switch: a rounded track, in the accent colour when on, with a round white knob at
// the end it is switched to. One drawing for the table's switch cells and the forms' switches.
inline constexpr QSizeF switchTrackSize{26, 14};

// Whether the switch can be used: one that cannot keeps its position but is drawn faint.
enum class SwitchUse { enabled, disabled };

void paintSwitch(QPainter& painter, const QRectF& track, bool on, SwitchUse use, const QPalette& palette);

}  // namespace korvane
