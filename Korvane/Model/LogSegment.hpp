#pragma once

#include <QColor>
#include <QFont>
#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

class QPalette;

namespace korvane {

// One run of a log line: its text and what it is, which decides its colour and font.
struct LogSegment {
  enum class Kind { text, timestamp, meta, request, response, warning, error, system };

  Kind kind = Kind::text;
  std::string text;  // UTF-8

  friend bool operator==(const LogSegment&, const LogSegment&) = default;
};

inline constexpr std::size_t logKindCount = static_cast<std::size_t>(LogSegment::Kind::system) + 1;

// One line of the log: its segments in order, their texts joined without separator.
using LogLine = std::vector<LogSegment>;

std::ostream& operator<<(std::ostream& out, LogSegment::Kind kind);
std::ostream& operator<<(std::ostream& out, const LogSegment& segment);

// Light text on a dark window or dark text on a light one.
enum class Appearance { light, dark };

// The appearance a palette shows, judged by its window colour.
Appearance appearanceOf(const QPalette& palette);

// The colour of a kind: label, secondary and tertiary label greys, blue, orange, red and teal, each in
// a light and a dark form.
QColor logColor(LogSegment::Kind kind, Appearance appearance);

// A colour for every kind, in the kinds' order.
using LogColours = std::array<QColor, logKindCount>;
// Every kind's own colour in one appearance. A scheme can put some of them too close to its
// background; the views hand the log colours moved to read on it.
LogColours logColours(Appearance appearance);

// The monospaced system font of the log, 12 points, regular: every kind but `system`, and line ends.
QFont logFont();
// The font of a kind: `logFont()`, or the same family at 11 points, medium, for `system`.
QFont logFont(LogSegment::Kind kind);

}  // namespace korvane
