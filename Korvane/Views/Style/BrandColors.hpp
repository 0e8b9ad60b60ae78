#pragma once

#include <QColor>
#include <QPalette>
#include <initializer_list>

#include "Korvane/Model/LogSegment.hpp"

// The program's colours, in one place. Appearance (light or dark, read from a palette) is shared
// with the log's colours.
namespace korvane {

// The brand's teal: the header's background and the tint of the themed controls, in every appearance.
inline QColor headerBackgroundColor() {
  return QColor(0, 129, 132);
}
inline QColor headerBackgroundColor(Appearance /*appearance*/) {
  return headerBackgroundColor();
}

// The brand's teal made lighter, to read on dark grounds: on the header and in the dark appearance.
inline QColor lightTealColor() {
  return QColor(76, 198, 201);
}

// Labels that stand out (a switched-on toggle, a locked value): the brand teal, lighter in the dark
// appearance so it reads on dark backgrounds.
inline QColor accentColor(Appearance appearance) {
  return appearance == Appearance::dark ? lightTealColor() : headerBackgroundColor();
}
inline QColor accentColor(const QPalette& palette) {
  return accentColor(appearanceOf(palette));
}

// How strongly the faint logo behind the table and the log shows the text colour.
inline constexpr double backdropLogoOpacity = 0.07;

// The colour the faint logo behind the table and the log is drawn in: the palette's text colour,
// which darkens a light Base and lightens a dark one. On a mid-grey Base, where the text would not
// read over a logo so drawn (`readsOn`), white or black, whichever lies further from the text colour,
// so the logo moves the ground away from the text instead of towards it.
QColor backdropLogoColor(const QPalette& palette);

// The ground of the table's rows and of the log where the faint logo crosses them: the palette's
// Base with the logo's touch of its colour over it. Elsewhere their ground is Base itself.
QColor backdropLogoGround(const QPalette& palette);

// A colour for texts on the backdrop (the table's rows, the log), made opaque over Base: kept
// where it reads at 4.5:1 on Base and on the logo, else moved towards the text colour just far
// enough that it does.
//
// Every colour worked out so keeps the margin that drawing needs: it reads as drawn in thin
// strokes; where no colour up to the text colour does (white itself reads only 4.69:1 on the brand
// teal), as drawn in a word's stems; where none does even so, it is the text colour.
QColor readableOnBackdrop(const QColor& colour, const QPalette& palette);

// What a text lies on: the window's ground (WindowText on Window: a form's footer, the footer's
// counters, a popup's hint, the help's page), a list's or a field's ground (Text on Base), or the
// backdrop behind the table and the log (Text on Base, crossed by the faint logo: the empty table's
// help, a faint cell, a locked value).
enum class CaptionGround { window, base, backdrop };

// The accent colour for texts on `ground` (a locked value, the help's titles): where a scheme's
// ground is too close to the teal for text (a grey ground in a light scheme), the teal moved towards
// the text colour until it reads at 4.5:1, over the logo too.
QColor readableAccentColor(const QPalette& palette, CaptionGround ground = CaptionGround::backdrop);

// The accent colour for a label on grounds of its own over the palette's window (a switched-on
// toggle's tinted fill, held down or not): the teal moved towards the window's text colour until
// it reads on every one of them.
QColor readableAccentOn(const QPalette& palette, std::initializer_list<QColor> grounds);

// The fill a themed control paints behind its label over the palette's Window (a button's light
// tint, a switched-on toggle's stronger one, a held button's): `fill` itself where the window's text
// colour reads on it (`readsOn`), as it does in most schemes. On a mid-grey window, where that text
// barely reads on the window itself and the teal takes the rest, the fill is made opaque and moved
// away from the text colour, towards white or black, just far enough that it reads: a label always
// has a colour that reads on its fill.
QColor fillUnderLabel(const QColor& fill, const QPalette& palette);

// The colour of every kind of log line as the log shows it on the palette's backdrop: the kind's
// own colour, moved as `readableOnBackdrop` moves it.
LogColours readableLogColours(const QPalette& palette);

// The contrast ratio of the web's accessibility guidelines, from 1 (none) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// How much of a pixel a text's strokes cover where they cover it most. A thin stem of a desktop's
// sans-serif or monospaced family often falls across two pixel columns or rows, so no pixel of the
// text shows its colour whole, only this share of it over the ground (measured on DejaVu, Noto and
// Liberation, their sans-serif and monospaced faces, at 9 to 14 pt): a lone thin stroke (a dash)
// as little as 85 %, a word at 10 pt or more 97.5 %.
enum class StrokeCover { thin, word };
double strokeCoverage(StrokeCover cover);

// The contrast of a text in `text` with `ground` as it is drawn, where its strokes cover a pixel
// only so far, not the colour's as designed.
double drawnContrast(const QColor& text, const QColor& ground, StrokeCover cover = StrokeCover::thin);

// Whether a text in `text` reads on `ground` as it is drawn: a drawn contrast of at least 4.5:1.
bool readsOn(const QColor& text, const QColor& ground, StrokeCover cover = StrokeCover::thin);

// The colour of a text on a ground it does not choose (a selection, a tinted button), by the rule
// of `readsOn`: `preferred` where it reads there in thin strokes, else black or white, whichever
// reads better as drawn, where that one does; then the same in a word's stems. Where none reads
// even so, whichever of the three comes closest.
QColor textColourOn(const QColor& ground, const QColor& preferred);

// A colour with some transparency as it shows over the opaque `ground`, in whole 8-bit channels as
// the screen shows it.
QColor shownOver(const QColor& colour, const QColor& ground);

// A secondary text's colour on its ground: the text colour at the secondary opacity over the
// ground, made opaque, or moved towards the text colour just far enough that it reads at 4.5:1
// where a scheme's colours would leave it below.
QColor captionTextColor(const QPalette& palette, CaptionGround ground = CaptionGround::window);

// The orange of warnings: the conflict marks, the warning notices, the running Start/Stop button.
inline QColor warningColor() {
  return QColor(255, 149, 0);
}

// The orange of a warning's text on the palette's Window (the table's toolbar): kept where it reads
// at 4.5:1, else moved towards the window's text colour until it does.
QColor readableWarningColor(const QPalette& palette);

// How strongly secondary and tertiary texts (a caption, "None", the dash of an empty cell) show
// their text colour.
inline constexpr float secondaryOpacity = 0.6f;
inline constexpr float tertiaryOpacity = 0.35f;

// A text colour of the palette, fainter: secondary texts.
inline QColor secondaryTextColor(const QPalette& palette, QPalette::ColorRole role = QPalette::Text) {
  QColor color = palette.color(role);
  color.setAlphaF(secondaryOpacity);
  return color;
}
inline QColor tertiaryTextColor(const QPalette& palette, QPalette::ColorRole role = QPalette::Text) {
  QColor color = palette.color(role);
  color.setAlphaF(tertiaryOpacity);
  return color;
}

// The colour of every text and symbol on a selection: `textColourOn` the selection, preferring the
// palette's selected text colour.
QColor selectedTextColor(const QPalette& palette);

// The track of a switch that is off: the palette's Mid colour where it stands out from the ground
// (Base and Window) by at least 3:1, as a control's edge must; else Mid moved towards the text
// colour until it does. Many dark schemes give Mid barely darker or lighter than Base.
QColor switchOffTrackColor(const QPalette& palette);

}  // namespace korvane
