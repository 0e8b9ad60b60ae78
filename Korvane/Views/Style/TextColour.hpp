#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include "Korvane/Views/Style/BrandColors.hpp"

class QWidget;

namespace korvane {

// A colour in a style sheet's notation: "rgba(255, 149, 0, 255)".
QString styleSheetColour(const QColor& colour);

// A desktop theme that changes the appearance while the program runs hands every widget the new
// palette as its own, which takes away colours a widget was given in its palette. A widget that
// keeps colours of its own whatever the scheme (the header's texts, a warning) keeps them so:

// Its text colour through its style sheet, with any further declarations for the same widget
// ("background: transparent;"); a style sheet's colour stays through a change of palette.
void keepTextColour(QWidget& widget, const QColor& colour, const QString& moreDeclarations = {});

// One colour of its palette, given back whenever the palette changes: for colours no style sheet
// property sets (a line edit's placeholder). A later call for the same role replaces the colour.
void keepPaletteColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour);

// A secondary caption (a form's footer, the footer bar's counters, the empty table's help, an
// editor's hint): drawn in its placeholder colour, which nothing else of it uses, kept at
// `captionTextColor` of its palette for the ground it lies on whenever the palette changes. A
// desktop theme's own faint colours (a placeholder at half strength) would not read.
void keepCaptionColour(QWidget& widget, CaptionGround ground = CaptionGround::window);

// A field's placeholder ("None", "Search help", a number's example): it tells what the field
// wants, so it reads as every secondary caption does, at `captionTextColor` of the field's ground,
// kept whenever the palette changes. A desktop theme's own placeholder colour is often too faint.
void keepPlaceholderColour(QWidget& field, CaptionGround ground = CaptionGround::base);

// Qt passes a new font on to no widget that has a style sheet of its own (those whose colours are
// kept by `keepTextColour`, a header button) unless the style polishes it again, which a desktop
// that only sets the application's font does not. A window calls this when its font changes, and
// they take the new font as every other text does; a font set on one of them is kept.
void passFontToStyledWidgets(QWidget& window);

}  // namespace korvane
