#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <ostream>
#include <vector>

namespace korvane::testing {

// The colours of desktop colour schemes that users pick, as their scheme files give them: grey
// and tinted grounds where the program's own colours come close to the background.
struct DesktopScheme {
  const char* name;
  QColor window, windowText, base, text, button, buttonText, highlight, highlightedText;

  QPalette palette() const {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, windowText);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, buttonText);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    return palette;
  }
};

inline void PrintTo(const DesktopScheme& scheme, std::ostream* out) {
  *out << scheme.name;
}

// The usual light and dark, and six schemes a desktop's colour settings offer: "airy" (white
// windows, grey text grounds), "darker", "simple", "sand" (a pale yellow), "dusk" (a mid grey with
// black text, just dark enough to count as a dark appearance, so the teal is the lighter one) and
// "waves" (a dark navy with dim grey text).
inline const DesktopScheme desktopSchemes[] = {
    {"Light", QColor(0xefefef), Qt::black, Qt::white, Qt::black, QColor(0xefefef), Qt::black,
     QColor(0x308cc6), Qt::white},
    {"Airy", Qt::white, Qt::black, QColor(0xc8c8c8), Qt::black, QColor(0xdcdcdc), QColor(0x0a0a0a),
     QColor(0x0986d3), QColor(0x0a0a0a)},
    {"Darker", QColor(0x222020), Qt::white, QColor(0x3d3d3d), Qt::white, QColor(0x424245), Qt::white,
     QColor(0x12608a), QColor(0xf9f9f9)},
    {"Simple", QColor(0xefebe7), Qt::black, Qt::white, Qt::black, QColor(0xefebe7), Qt::black,
     QColor(0x308cc6), Qt::white},
    {"Sand", QColor(0xffffdc), Qt::black, QColor(0xffffdc), Qt::black, QColor(0xffffdc), Qt::black,
     QColor(0x5f5b5d), QColor(0xf9f9f9)},
    {"Dark", QColor(0x2a2e32), QColor(0xfcfcfc), QColor(0x1b1e20), QColor(0xfcfcfc), QColor(0x31363b),
     QColor(0xfcfcfc), QColor(0x3daee9), QColor(0xfcfcfc)},
    {"Dusk", QColor(0x7f7f7f), Qt::black, QColor(0x7f7f7f), Qt::black, QColor(0x7f7f7f), Qt::black,
     QColor(0x308cc6), Qt::white},
    {"Waves", QColor(0x010b2c), QColor(0xb0b0b0), QColor(0x010b2c), QColor(0xb0b0b0), QColor(0x010b2c),
     QColor(0xb0b0b0), QColor(0x302f2e), QColor(0xb0b0b0)},
};

// A change of the desktop's colour scheme while the program runs, as a desktop theme makes it: the
// application's palette changes, the theme's own style sheet is set, and every widget polishes
// itself again and is handed the new palette as its own (so it no longer inherits its parent's).
// The theme goes through the list of widgets it took before it began without looking again, so a
// widget deleted on the way would be handed the change after its end: that is a failure here.
inline void switchSchemeLive(const QPalette& scheme, const QString& themeStyleSheet = {}) {
  QApplication::setPalette(scheme);
  qApp->setStyleSheet(themeStyleSheet);
  std::vector<QPointer<QWidget>> widgets;
  for (QWidget* widget : QApplication::allWidgets()) widgets.emplace_back(widget);
  for (const QPointer<QWidget>& widget : widgets) {
    if (widget.isNull()) {
      ADD_FAILURE() << "a widget was deleted while the theme went through the widgets";
      continue;
    }
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(widget, &themeChange);
    if (!widget.isNull()) widget->setPalette(scheme);
  }
  QApplication::processEvents();
}

}  // namespace korvane::testing
