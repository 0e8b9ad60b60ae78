/*
 * Checks how CSVTable::csvText writes rows of strings as text and how CSVTable::usesSemicolon
 * picks the separator. Single cells go through oneCell, so each case compares only one cell's
 * encoding, in both separator modes. The locale test sets LC_ALL through ScopedEnv, one case at a
 * time, and then checks that the process's own locale never moved.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BACnetCore/CSVTable.hpp"

namespace bacnet {
namespace {

// The three octets that csvText writes before every table, as the RowsAndLineEnds expectations
// show.
constexpr std::string_view bom = "\xEF\xBB\xBF";

std::string oneCell(const std::string& cell, bool semicolon) {
  const auto text = CSVTable::csvText({{cell}}, semicolon);
  // Drops the prefix in front and the two-character row end behind. For "21.5" in semicolon mode
  // the text is the prefix, then "21,5", then "\r\n", which leaves "21,5"; an empty cell leaves
  // "".
  return text.substr(bom.size(), text.size() - bom.size() - 2);
}

TEST(CSVTable, CellRules) {
  struct Case {
    std::string cell, comma, semicolon;
  };
  // A minus sign and 400 digits still count as a number, so the cell gets no apostrophe despite
  // its leading '-'.
  const std::string huge = "-" + std::string(400, '9');
  // Read across the table: a number has its point turned into a comma only in semicolon mode. Any
  // other cell that starts with -, +, =, @, a tab or a carriage return gets a leading apostrophe.
  // A cell holding the active separator, a quote or a line break is wrapped in quotes, with inner
  // quotes doubled, so "=SUM(A1,B1)" is both marked and quoted in comma mode but only marked in
  // semicolon mode.
  const Case cases[] = {{"", "", ""},
                        {"123", "123", "123"},
                        {"-5", "-5", "-5"},
                        {"-1.5", "-1.5", "-1,5"},
                        {"21.5", "21.5", "21,5"},
                        {".5", ".5", ",5"},
                        {huge, huge, huge},
                        {"-", "'-", "'-"},
                        {"--5", "'--5", "'--5"},
                        {"-x", "'-x", "'-x"},
                        {"-1-1", "'-1-1", "'-1-1"},
                        {".", ".", "."},
                        {"1e5", "1e5", "1e5"},
                        {"1.2.3", "1.2.3", "1.2.3"},
                        {"+5", "'+5", "'+5"},
                        {"=SUM(A1)", "'=SUM(A1)", "'=SUM(A1)"},
                        {"@x", "'@x", "'@x"},
                        {"\tx", "'\tx", "'\tx"},
                        {"\r=1", "\"'\r=1\"", "\"'\r=1\""},
                        {"=SUM(A1,B1)", "\"'=SUM(A1,B1)\"", "'=SUM(A1,B1)"},
                        {"1,5", "\"1,5\"", "1,5"},
                        {"a;b", "a;b", "\"a;b\""},
                        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
                        {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
                        {"a = b", "a = b", "a = b"},
                        {"21,5 \u00B0C", "\"21,5 \u00B0C\"", "21,5 \u00B0C"}};
  for (const auto& c : cases) {
    EXPECT_EQ(oneCell(c.cell, false), c.comma) << "cell '" << c.cell << "'";
    EXPECT_EQ(oneCell(c.cell, true), c.semicolon) << "cell '" << c.cell << "'";
  }
}

TEST(CSVTable, RowsAndLineEnds) {
  // Even an empty table yields the prefix and one line end.
  EXPECT_EQ(CSVTable::csvText({}, false), "\xEF\xBB\xBF\r\n");
  // Every row ends in "\r\n", and a row with no cells or with one empty cell gives a blank line.
  EXPECT_EQ(CSVTable::csvText({{"a", "", "b"}, {""}, {}, {"c"}}, false),
            "\xEF\xBB\xBF"
            "a,,b\r\n\r\n\r\nc\r\n");
  EXPECT_EQ(CSVTable::csvText({{"Name", "Value"}, {"Room", "21.5"}, {"x"}}, true),
            "\xEF\xBB\xBF"
            "Name;Value\r\nRoom;21,5\r\nx\r\n");
}

// Sets one environment variable for the life of the object.
class ScopedEnv {
 public:
  // Saves any current value before overwriting it. The name is kept only as a pointer, so it must
  // outlive the object, as the string literals here do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CSVTable, SeparatorFollowsTheUsersLocaleWithoutSwitchingTheProcess) {
  // Copied at once, since a later setlocale call may overwrite the string that this call returns.
  const std::string processLocale = std::setlocale(LC_ALL, nullptr);
  const std::string processPoint = std::localeconv()->decimal_point;
  const struct {
    const char* locale;
    bool semicolon;
  } cases[] = {{"de_DE.UTF-8", true}, {"en_US.UTF-8", false}, {"C", false}, {"xx_XX.none", false}};
  for (const auto& c : cases) {
    // Declared inside the loop body, so each case's LC_ALL is undone before the next one is set.
    const ScopedEnv env("LC_ALL", c.locale);
    EXPECT_EQ(CSVTable::usesSemicolon(), c.semicolon) << c.locale;
  }
  // usesSemicolon has to read the user's locale without changing the process locale or its decimal
  // point.
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), processLocale);
  EXPECT_EQ(std::localeconv()->decimal_point, processPoint);
}

}  // namespace
}  // namespace bacnet
