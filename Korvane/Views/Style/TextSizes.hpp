#pragma once

#include <QFont>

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

}  // namespace korvane
