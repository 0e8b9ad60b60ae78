#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <sstream>

#include "Korvane/Model/OutputBuffer.hpp"

namespace korvane {
namespace {

using Kind = LogSegment::Kind;

LogLine textLine(qint64 length, char fill = 'x') {
  return {{Kind::text, std::string(static_cast<std::size_t>(length), fill)}};
}

// Lines of 9 characters and a line feed: a buffer of n lines holds 10 n units.
void fillWithTenUnitLines(OutputBuffer& buffer, int count) {
  std::vector<LogLine> lines;
  for (int i = 0; i < count; ++i) lines.push_back(textLine(9, static_cast<char>('a' + i % 26)));
  buffer.append(lines);
}

TEST(OutputBuffer, PlainTextIsEveryLineEndedByALineFeed) {
  OutputBuffer buffer;
  EXPECT_TRUE(buffer.isEmpty());
  EXPECT_EQ(buffer.plainText(), "");

  buffer.append(
      LogLine{{Kind::timestamp, "12:00:00.000  "}, {Kind::request, "\u2190 "}, {Kind::meta, "a\u00A0b "}});
  buffer.append(std::vector<LogLine>{{{Kind::system, "--- Stopped ---"}}, {}, {{Kind::text, "\u270E AV 1"}}});
  EXPECT_EQ(buffer.plainText(),
            QString::fromUtf8("12:00:00.000  \u2190 a\u00A0b \n--- Stopped ---\n\n\u270E AV 1\n"));
  EXPECT_EQ(buffer.length(), buffer.plainText().size());
  EXPECT_FALSE(buffer.isEmpty());

  buffer.clear();
  EXPECT_TRUE(buffer.isEmpty());
  EXPECT_FALSE(buffer.document()->isUndoRedoEnabled());
  EXPECT_EQ(buffer.plainText(), "");
  buffer.append(LogLine{{Kind::text, "after clearing"}});
  EXPECT_EQ(buffer.plainText().toStdString(), "after clearing\n");
}

TEST(OutputBuffer, EachRunTakesTheLookOfItsKind) {
  OutputBuffer buffer;
  buffer.setColours(logColours(Appearance::dark));
  buffer.append(LogLine{{Kind::request, "req"}, {Kind::system, "sys"}});
  const QTextBlock block = buffer.document()->firstBlock();
  const auto formats = block.textFormats();
  ASSERT_EQ(formats.size(), 2);
  EXPECT_EQ(formats[0].format.foreground().color(), logColor(Kind::request, Appearance::dark));
  EXPECT_EQ(formats[0].format.font().pointSize(), 12);
  EXPECT_EQ(formats[1].format.foreground().color(), logColor(Kind::system, Appearance::dark));
  EXPECT_EQ(formats[1].format.font().pointSize(), 11);
  EXPECT_EQ(formats[1].format.font().weight(), QFont::Medium);
  EXPECT_FALSE(buffer.document()->isUndoRedoEnabled());
}

TEST(OutputBuffer, EveryLineFollowsAChangeOfColoursOldLinesIncluded) {
  // One run of every kind; its text names the kind, so each run can be checked for its own colour.
  LogLine everyKind;
  for (const Kind kind : {Kind::timestamp, Kind::request, Kind::text, Kind::meta, Kind::response,
                          Kind::warning, Kind::error, Kind::system}) {
    std::ostringstream name;
    name << kind;
    everyKind.push_back({kind, name.str() + " "});
  }
  const auto expectEveryRunIn = [&](OutputBuffer& buffer, const LogColours& colours) {
    int runs = 0;
    for (QTextBlock block = buffer.document()->begin(); block.isValid(); block = block.next()) {
      for (const auto& run : block.textFormats()) {
        const std::string text = block.text().mid(run.start, run.length).toStdString();
        const auto kind = std::find_if(everyKind.begin(), everyKind.end(),
                                       [&](const LogSegment& segment) { return segment.text == text; });
        ASSERT_NE(kind, everyKind.end()) << "one run per segment: \"" << text << "\"";
        EXPECT_EQ(run.format.foreground().color(), colours[static_cast<std::size_t>(kind->kind)]) << text;
        EXPECT_EQ(run.format.font(), logFont(kind->kind)) << text;
        ++runs;
      }
    }
    EXPECT_EQ(runs, 2 * static_cast<int>(everyKind.size()));
  };

  // A scheme of the same appearance moves a few colours only: those lines follow too.
  LogColours greyScheme = logColours(Appearance::light);
  greyScheme[static_cast<std::size_t>(Kind::request)] = QColor(0, 72, 150);
  greyScheme[static_cast<std::size_t>(Kind::meta)] = QColor(60, 60, 60);

  OutputBuffer buffer;
  buffer.setColours(logColours(Appearance::light));
  buffer.append(everyKind);
  buffer.append(std::vector<LogLine>{everyKind, {}});
  buffer.setColours(logColours(Appearance::dark));
  expectEveryRunIn(buffer, logColours(Appearance::dark));
  buffer.setColours(logColours(Appearance::light));
  expectEveryRunIn(buffer, logColours(Appearance::light));
  buffer.setColours(greyScheme);
  expectEveryRunIn(buffer, greyScheme);
  EXPECT_EQ(buffer.plainText().count(QLatin1Char('\n')), 3) << "recolouring changes no text";
}

TEST(OutputBuffer, OneNotificationPerAppendAndPerBatch) {
  OutputBuffer buffer;
  int appended = 0;
  QObject::connect(&buffer, &OutputBuffer::appended, [&] { ++appended; });
  buffer.append(textLine(3));
  fillWithTenUnitLines(buffer, 100);
  buffer.append(std::vector<LogLine>{});
  EXPECT_EQ(appended, 2);
  EXPECT_EQ(buffer.length(), 4 + 1000);
}

struct TrimCase {
  const char* name;
  int lines;         // ten-unit lines already in a buffer limited to 100, trimmed to 60
  qint64 appended;   // length of the line then appended, line feed excluded
  QString expected;  // the start of the text kept
  qint64 length;     // the length kept
};

void PrintTo(const TrimCase& c, std::ostream* out) {
  *out << c.name;
}

class OutputBufferTrimming : public ::testing::TestWithParam<TrimCase> {};

TEST_P(OutputBufferTrimming, KeepsAtMostTheTargetFromALineStart) {
  const TrimCase& c = GetParam();
  OutputBuffer buffer({.maxCharacters = 100, .trimTarget = 60});
  fillWithTenUnitLines(buffer, c.lines);
  buffer.append(textLine(c.appended, 'z'));
  EXPECT_EQ(buffer.length(), c.length);
  EXPECT_TRUE(buffer.plainText().startsWith(c.expected)) << buffer.plainText().toStdString();
  EXPECT_TRUE(buffer.plainText().endsWith(QStringLiteral("z\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputBufferTrimming,
    ::testing::Values(
        // 90 + 10 = exactly the limit: nothing goes.
        TrimCase{"atTheLimit", 9, 9, "aaaaaaaaa\n", 100},
        // 90 + 11 = 101: t = 41, inside the fifth line; it goes up to its line feed (position 49).
        TrimCase{"oneUnitOver", 9, 10, "fffffffff\n", 51},
        // t falls on a line feed (t = 49): that line feed is the first at or after t.
        TrimCase{"cutOnALineFeed", 9, 18, "fffffffff\n", 59},
        // The newest line alone is longer than the target: it is cut at t, never emptied.
        TrimCase{"newestLineLongerThanTarget", 5, 70, "zzzz", 60},
        // No line at all before a long line: exactly the first t units go.
        TrimCase{"singleLongLine", 0, 150, "zzzz", 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputBuffer, DoesNotLeaveHalfACharacterAtTheStart) {
  OutputBuffer buffer({.maxCharacters = 10, .trimTarget = 6});
  // "x" and five G clefs (two units each) and a line feed: 12 units, t = 6 falls between two halves.
  std::string clefs;
  for (int i = 0; i < 5; ++i) clefs += "\U0001D11E";
  buffer.append(LogLine{{Kind::text, "x" + clefs}});
  EXPECT_EQ(buffer.plainText().toStdString(), "\U0001D11E\U0001D11E\n");
}

TEST(OutputBuffer, RealLimitsTrimAQuarterFromALineStart) {
  OutputBuffer buffer;
  ASSERT_EQ(buffer.maxCharacters(), 2'000'000);
  ASSERT_EQ(buffer.trimTarget(), 1'500'000);
  // 19,999 lines of 100 units, then one of 100: exactly 2,000,000, kept whole.
  std::vector<LogLine> lines(19'999, textLine(99));
  buffer.append(lines);
  buffer.append(textLine(99, 'y'));
  EXPECT_EQ(buffer.length(), 2'000'000);

  buffer.append(textLine(0));
  EXPECT_LE(buffer.length(), 1'500'000);
  EXPECT_EQ(buffer.length(), 1'500'000 - 99);  // t = 500,001 lies inside line 5,001; it goes up to its end
  EXPECT_TRUE(buffer.plainText().startsWith(QString(99, 'x') + '\n'));
  EXPECT_TRUE(buffer.plainText().endsWith(QString(99, 'y') + "\n\n"));
}

}  // namespace
}  // namespace korvane
