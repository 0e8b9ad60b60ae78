/*
 * Gives each segment kind its look: a name for streams, a colour and a fixed-pitch font.
 * appearanceOf judges light or dark once from a palette, and logColor or logColours then map each
 * kind under that appearance. The fonts are the same in either appearance.
 */
#include "Korvane/Model/LogSegment.hpp"

#include <QFontDatabase>
#include <QPalette>
#include <ostream>

namespace korvane {

namespace {

using Kind = LogSegment::Kind;

constexpr int lineFontPoints = 12;
constexpr int systemFontPoints = 11;
// A window colour darker than the middle of the lightness scale means a dark appearance.
constexpr int darkWindowLightness = 128;

// The name the stream operators print; a value outside the enumerators falls through to "unknown".
std::string_view name(Kind kind) {
  switch (kind) {
    case Kind::text:
      return "text";
    case Kind::timestamp:
      return "timestamp";
    case Kind::meta:
      return "meta";
    case Kind::request:
      return "request";
    case Kind::response:
      return "response";
    case Kind::warning:
      return "warning";
    case Kind::error:
      return "error";
    case Kind::system:
      return "system";
  }
  return "unknown";
}

// The greys are the label colour at decreasing strength over the window, so they keep their
// rank on any background.
QColor label(Appearance appearance, int alpha) {
  // Black or white at the given alpha, so part of the window colour shows through; a higher alpha
  // makes a stronger grey.
  return appearance == Appearance::light ? QColor(0, 0, 0, alpha) : QColor(255, 255, 255, alpha);
}

QColor pick(Appearance appearance, QRgb light, QRgb dark) {
  return QColor::fromRgb(appearance == Appearance::light ? light : dark);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, LogSegment::Kind kind) {
  return out << name(kind);
}

std::ostream& operator<<(std::ostream& out, const LogSegment& segment) {
  return out << "LogSegment(" << segment.kind << ", \"" << segment.text << "\")";
}

Appearance appearanceOf(const QPalette& palette) {
  // Lightness runs from 0 to 255: a window at 30 gives dark, one at 200 gives light, and exactly
  // 128 counts as light.
  return palette.color(QPalette::Window).lightness() < darkWindowLightness ? Appearance::dark
                                                                           : Appearance::light;
}

QColor logColor(LogSegment::Kind kind, Appearance appearance) {
  switch (kind) {
    case Kind::text:
    case Kind::response:
      // Plain text and responses share the strongest grey, timestamps get the middle one and meta
      // the faintest.
      return label(appearance, 217);
    case Kind::timestamp:
      return label(appearance, 140);
    case Kind::meta:
      return label(appearance, 90);
    case Kind::request:
      return pick(appearance, 0x007AFF, 0x0A84FF);
    case Kind::warning:
      return pick(appearance, 0xE08600, 0xFF9F0A);
    case Kind::error:
      return pick(appearance, 0xFF3B30, 0xFF453A);
    case Kind::system:
      return pick(appearance, 0x2A9CB3, 0x40C8E0);
  }
  return label(appearance, 217);
}

LogColours logColours(Appearance appearance) {
  LogColours colours;
  for (std::size_t index = 0; index < colours.size(); ++index) {
    // The index is cast back to a Kind, so this relies on the enumerators running from 0 to system
    // without gaps, as logKindCount does.
    colours[index] = logColor(static_cast<LogSegment::Kind>(index), appearance);
  }
  return colours;
}

QFont logFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(lineFontPoints);
  font.setWeight(QFont::Normal);
  return font;
}

QFont logFont(LogSegment::Kind kind) {
  // Every kind but system shares the 12-point regular font; system lines use the same family,
  // smaller and heavier.
  if (kind != Kind::system) return logFont();
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(systemFontPoints);
  font.setWeight(QFont::Medium);
  return font;
}

}  // namespace korvane
