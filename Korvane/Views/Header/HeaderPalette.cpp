/*
 * Builds the header's colours: a palette of white texts on the brand colour, and the grounds,
 * palettes and style sheets of its tinted controls. headerTintGround works out the opaque colour
 * that white at a given strength makes over the brand colour. headerControlPalette picks the texts
 * that read on such a ground, and textRules turns them into style-sheet colour rules. Each style
 * sheet therefore paints a translucent white background but takes its text colours from the opaque
 * ground that background produces. Start/Stop is the exception while running: its ground is the
 * warning colour itself.
 */
#include "Korvane/Views/Header/HeaderPalette.hpp"

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextColour.hpp"

namespace korvane {

namespace {

// How strongly a disabled control's text shows its colour (of 255).
constexpr int disabledTextAlpha = 110;

// White at `alpha` of 255, used both for translucent backgrounds and for faint disabled text.
QColor white(int alpha) {
  return {255, 255, 255, alpha};
}

// The text rules of a control on `ground`: its colour, and fainter while disabled.
QString textRules(const QString& selector, const QColor& ground) {
  // The colours come from the same palette a control gets for this ground, so a style sheet and a
  // palette never disagree on the text.
  const QPalette palette = headerControlPalette(ground);
  return QStringLiteral("%1 { color: %2; } %1:disabled { color: %3; }")
      .arg(selector, styleSheetColour(palette.color(QPalette::Active, QPalette::ButtonText)),
           styleSheetColour(palette.color(QPalette::Disabled, QPalette::ButtonText)));
}

}  // namespace

QPalette headerPalette() {
  QPalette palette;
  // Secondary texts are white at 165 of 255 and control fills white at 46, both left translucent
  // over the brand colour.
  const QColor text(Qt::white);
  const QColor secondary(255, 255, 255, 165);
  const QColor control(255, 255, 255, 46);
  palette.setColor(QPalette::Window, headerBackgroundColor());
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::PlaceholderText, secondary);
  palette.setColor(QPalette::Button, headerBackgroundColor().lighter(125));
  palette.setColor(QPalette::Base, control);
  palette.setColor(QPalette::Highlight, lightTealColor());
  palette.setColor(QPalette::HighlightedText, Qt::black);
  palette.setColor(QPalette::Light, control);
  palette.setColor(QPalette::Midlight, control);
  palette.setColor(QPalette::Mid, secondary);
  palette.setColor(QPalette::Dark, headerBackgroundColor().darker(140));
  palette.setColor(QPalette::Shadow, headerBackgroundColor().darker(200));
  palette.setColor(QPalette::ToolTipBase, QColor(40, 40, 40));
  palette.setColor(QPalette::ToolTipText, text);
  // Every text role turns white at 110 of 255 while disabled, whatever its enabled colour.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, white(disabledTextAlpha));
  }
  return palette;
}

QColor headerTintGround(int tint) {
  const QColor teal = headerBackgroundColor();
  // Blends white at tint/255 over one channel, rounded to nearest by the +127; e.g. tint 30 over a
  // channel of 100 gives 100 + (155 * 30 + 127) / 255 = 100 + 18 = 118, and a channel of 255 stays
  // 255.
  const auto over = [tint](int channel) { return channel + ((255 - channel) * tint + 127) / 255; };
  return {over(teal.red()), over(teal.green()), over(teal.blue())};
}

QPalette headerControlPalette(const QColor& ground) {
  QPalette palette = headerPalette();
  // textColourOn chooses the text colour for this ground, offered the header's white.
  const QColor text = textColourOn(ground, Qt::white);
  QColor disabled = text;
  disabled.setAlpha(disabledTextAlpha);
  // The ground stands for every background role, so code reading the palette sees the opaque
  // colour and not the header's.
  for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) palette.setColor(role, ground);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, text);
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  // Taken from the palette as it stands here, after its grounds and texts are set.
  palette.setColor(QPalette::PlaceholderText, captionTextColor(palette));
  return palette;
}

QIcon headerSymbol(const QString& name, const QColor& colour) {
  return SymbolIcon::icon(name, colour);
}

// The two segments share one rule; the segment property rounds only the outer corners, and a
// checked segment gets the stronger tint with text rules worked out against that tint's ground.
QString segmentedStyleSheet() {
  const QString segment = QStringLiteral("QPushButton#segment");
  return QStringLiteral(
             "%1 { background: %2; border: 1px solid rgba(255,255,255,64); padding: 3px 10px; }"
             "%1[segment='leading'] { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
             "%1[segment='trailing'] { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
             "%1:checked { background: %3; }")
             .arg(segment, styleSheetColour(white(segmentTint)),
                  styleSheetColour(white(selectedSegmentTint))) +
         textRules(segment, headerTintGround(segmentTint)) +
         textRules(segment + QStringLiteral(":checked"), headerTintGround(selectedSegmentTint));
}

// The pressed state has its own text rules because its stronger tint makes a different ground.
QString headerButtonStyleSheet() {
  const QString button = QStringLiteral("QToolButton");
  return QStringLiteral(
             "%1 { background: %2; border: none; border-radius: 6px; padding: 3px 8px; }"
             "%1:pressed { background: %3; }")
             .arg(button, styleSheetColour(white(buttonTint)), styleSheetColour(white(pressedButtonTint))) +
         textRules(button, headerTintGround(buttonTint)) +
         textRules(button + QStringLiteral(":pressed"), headerTintGround(pressedButtonTint));
}

// The ground the Start/Stop text must read on: the opaque warning colour while running, white at
// startTint over the brand colour while stopped.
QColor startStopGround(StartStopTint tint) {
  return tint == StartStopTint::running ? warningColor() : headerTintGround(startTint);
}

QString startStopStyleSheet(StartStopTint tint) {
  const QString button = QStringLiteral("QToolButton");
  // The background differs from the ground only while stopped, where it is translucent white; the
  // text rules below use the matching opaque ground in both states.
  const QColor background = tint == StartStopTint::running ? warningColor() : white(startTint);
  return QStringLiteral("%1 { background: %2; border: none; border-radius: 6px; padding: 4px 10px; }")
             .arg(button, styleSheetColour(background)) +
         textRules(button, startStopGround(tint));
}

}  // namespace korvane
