#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace korvane {

// Where a popup hangs from the control that opened it: below it (a control near the top of the
// window) or above it.
enum class PopupSide { below, above };

// The one on-screen rule of every popup: centred on its anchor on the preferred side, on the other
// side when only that one has room; moved sideways inside `window` (the anchor's window, empty for
// none) when it is no wider than the window, so a popover of a button near the window's edge does
// not hang past it; then moved inside the screen's available area. All rectangles in global
// coordinates; returns the popup's top left corner.
QPoint popupPosition(const QRect& anchor, QSize popup, PopupSide preferred, const QRect& available,
                     const QRect& window = {});

// Places a popup opened from `anchor` (global coordinates) by the same rule, inside the window of
// the popup's parent and on the screen that holds the anchor, now and again each time its size
// changes while it lives (a form that shows more fields for another choice grows), so no part of it
// leaves the screen.
void keepPopupPlaced(QWidget& popup, const QRect& anchor, PopupSide preferred);

}  // namespace korvane
