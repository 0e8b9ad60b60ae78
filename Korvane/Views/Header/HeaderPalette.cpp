#include "Korvane/Views/Header/HeaderPalette.hpp"

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"

namespace korvane {

QPalette headerPalette() {
  QPalette palette;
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
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(255, 255, 255, 110));
  }
  return palette;
}

QIcon headerSymbol(const QString& name) {
  return SymbolIcon::icon(name, Qt::white);
}

QString segmentedStyleSheet() {
  return QStringLiteral(
      "QPushButton#segment { color: white; background: rgba(255,255,255,30); border: 1px solid "
      "rgba(255,255,255,64); padding: 3px 10px; }"
      "QPushButton#segment[segment='leading'] { border-top-left-radius: 6px; border-bottom-left-radius: 6px; "
      "}"
      "QPushButton#segment[segment='trailing'] { border-top-right-radius: 6px; border-bottom-right-radius: "
      "6px; }"
      "QPushButton#segment:checked { background: rgba(255,255,255,90); }"
      "QPushButton#segment:disabled { color: rgba(255,255,255,110); }");
}

QString headerButtonStyleSheet() {
  return QStringLiteral(
      "QToolButton { color: white; background: rgba(255,255,255,46); border: none; border-radius: 6px; "
      "padding: 3px 8px; }"
      "QToolButton:pressed { background: rgba(255,255,255,80); }");
}

QString startStopStyleSheet(StartStopTint tint) {
  const QString background = tint == StartStopTint::running ? warningColor().name(QColor::HexRgb)
                                                            : QStringLiteral("rgba(255,255,255,64)");
  return QStringLiteral(
             "QToolButton { color: white; background: %1; border: none; border-radius: 6px; padding: 4px "
             "10px; }"
             "QToolButton:disabled { color: rgba(255,255,255,110); }")
      .arg(background);
}

}  // namespace korvane
