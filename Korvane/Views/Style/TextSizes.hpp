#pragma once

#include <QFont>
#include <QFontDatabase>

// The few text sizes beside the body text, in one place.
namespace korvane {

// Captions: footers, hints and descriptions under a control, at 85 % of the body text.
inline constexpr qreal captionScale = 0.85;

inline qreal captionPointSize(const QFont& body) {
  return body.pointSizeF() * captionScale;
}
inline QFont captionFont(QFont body) {
  body.setPointSizeF(captionPointSize(body));
  return body;
}

// The desktop's monospaced font at the size of the body text, or `sizeDifference` points larger or
// smaller, as the platform's named text styles are. Widgets that show it take it again whenever
// their own font changes, so it follows a change of the desktop's font while the program runs.
inline QFont monospacedFont(const QFont& body, qreal sizeDifference = 0) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(body.pointSizeF() + sizeDifference);
  return font;
}

}  // namespace korvane
