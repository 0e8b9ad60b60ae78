/*
 * Checks how inline Markdown in help topic text is split into formatted runs by
 * parseInlineMarkdown and turned into HTML by inlineMarkdownHtml. A table of parser cases compares
 * each run's text and its strong, emphasis, code and link fields, and nullopt stands for a text
 * the parser refuses. The HTML tests load the output into a QTextDocument and read back its plain
 * text, bold weight and anchors. The checks are therefore on what a rich-text label shows, not on
 * the HTML string itself.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <optional>
#include <string>
#include <vector>

#include "Korvane/Views/Help/InlineMarkdown.hpp"

namespace {

using korvane::inlineMarkdownHtml;
using korvane::InlineRun;
using korvane::parseInlineMarkdown;

// Builders for expected runs. The brace order follows InlineRun's fields as this file fills them:
// text, strong, emphasis, code, link target. An empty target means the run is not a link.
InlineRun plain(const char* text) {
  return {QString::fromUtf8(text), false, false, false, {}};
}
InlineRun strong(const char* text) {
  return {QString::fromUtf8(text), true, false, false, {}};
}
InlineRun emphasis(const char* text) {
  return {QString::fromUtf8(text), false, true, false, {}};
}
InlineRun code(const char* text) {
  return {QString::fromUtf8(text), false, false, true, {}};
}
InlineRun link(const char* text, const char* target) {
  return {QString::fromUtf8(text), false, false, false, QString::fromUtf8(target)};
}

// One parser case; expected holds the runs in order, or nothing when the whole text must be
// refused.
struct ParseCase {
  const char* title;
  std::string text;
  std::optional<std::vector<InlineRun>> expected;  // none: the text is shown as written
};

// Nested markers set both flags on one run, as "of" inside strong shows. Each of these makes the
// parse fail: an unclosed marker, a strong opened with two stars and closed with one, an unclosed
// backquote, and a byte that is not valid UTF-8. Stars between spaces, underscores inside a word
// and brackets without a following target stay plain text.
const std::vector<ParseCase> kParseCases = {
    {"strong button name",
     "Click **Start** (Ctrl+R).",
     {{plain("Click "), strong("Start"), plain(" (Ctrl+R).")}}},
    {"code span with an address", "ask `127.0.0.1:47809`", {{plain("ask "), code("127.0.0.1:47809")}}},
    {"emphasis with stars and underscores", "*a* and _b_", {{emphasis("a"), plain(" and "), emphasis("b")}}},
    {"strong with underscores", "__on__", {{strong("on")}}},
    {"emphasis inside strong",
     "**out *of* service**",
     {{strong("out "), {QStringLiteral("of"), true, true, false, {}}, strong(" service")}}},
    {"markers inside a code span stay literal", "`**not bold**`", {{code("**not bold**")}}},
    {"code span with double backquotes", "``a`b``", {{code("a`b")}}},
    {"link",
     "see [the site](https://example.com/x)",
     {{plain("see "), link("the site", "https://example.com/x")}}},
    {"bracket without a target stays", "[1] and [x] (y)", {{plain("[1] and [x] (y)")}}},
    {"backslash escapes a marker", "2 \\* 3 \\*\\* 4", {{plain("2 * 3 ** 4")}}},
    {"stars between spaces are not markers", "2 * 3 * 4", {{plain("2 * 3 * 4")}}},
    {"underscore inside a word is not a marker", "cov_increment_value", {{plain("cov_increment_value")}}},
    {"block syntax is kept as written", "# Title\n- item\n1. first", {{plain("# Title\n- item\n1. first")}}},
    {"line breaks and spaces stay", "a  b\nc", {{plain("a  b\nc")}}},
    {"unclosed strong fails", "**Start", std::nullopt},
    {"strong closed by a single star fails", "**Start* now", std::nullopt},
    {"unclosed code span fails", "a `b", std::nullopt},
    {"text that is not UTF-8 fails", std::string("a \xff b"), std::nullopt},
};

TEST(InlineMarkdown, ParsesInlineSyntaxAndRefusesUnclosedMarkers) {
  for (const auto& testCase : kParseCases) {
    SCOPED_TRACE(testCase.title);
    const auto runs = parseInlineMarkdown(testCase.text);
    // Failure and success must agree before any run is compared, and the size check keeps the
    // index loop inside both lists.
    ASSERT_EQ(runs.has_value(), testCase.expected.has_value());
    if (!runs) continue;
    ASSERT_EQ(runs->size(), testCase.expected->size());
    for (std::size_t i = 0; i < runs->size(); ++i) {
      const auto& got = (*runs)[i];
      const auto& want = (*testCase.expected)[i];
      EXPECT_EQ(got.text, want.text) << "run " << i;
      EXPECT_EQ(got.strong, want.strong) << "run " << i;
      EXPECT_EQ(got.emphasis, want.emphasis) << "run " << i;
      EXPECT_EQ(got.code, want.code) << "run " << i;
      EXPECT_EQ(got.link, want.link) << "run " << i;
    }
  }
}

// What a label shows for the rich text: its plain text, and whether any fragment is bold.
struct Shown {
  // Plain text of the whole document, newlines between blocks included.
  QString text;
  // True once any fragment's weight reaches QFont::Bold.
  bool anyBold = false;
  bool anyAnchor = false;
};

// Renders through QTextDocument::setHtml, then walks every block and every fragment inside it,
// ORing the flags so that a single bold or linked fragment is enough.
Shown shown(const std::string& markdown) {
  QTextDocument document;
  document.setHtml(inlineMarkdownHtml(markdown));
  Shown result{document.toPlainText()};
  for (auto block = document.begin(); block != document.end(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const auto format = it.fragment().charFormat();
      result.anyBold |= format.fontWeight() >= QFont::Bold;
      result.anyAnchor |= format.isAnchor();
    }
  }
  return result;
}

TEST(InlineMarkdown, TopicTextNeverBecomesMarkup) {
  // Raw HTML in the topic text must show literally: the expected text is the input with only the
  // two pairs of stars removed.
  const auto html = shown("<b>bold?</b> & <a href=\"x\">link</a> <img src=x> **real**");
  EXPECT_EQ(html.text, QStringLiteral("<b>bold?</b> & <a href=\"x\">link</a> <img src=x> real"));
  EXPECT_TRUE(html.anyBold);  // only from the Markdown
  EXPECT_FALSE(html.anyAnchor);

  // The unclosed strong makes the parse fail, so the whole text, tags included, shows as written
  // and nothing is bold.
  const auto malformed = shown("**<i>x</i>");
  EXPECT_EQ(malformed.text, QStringLiteral("**<i>x</i>"));
  EXPECT_FALSE(malformed.anyBold);
}

TEST(InlineMarkdown, MalformedTextIsShownAsWrittenWithoutFormatting) {
  const auto unclosed = shown("Press **Start and `go");
  EXPECT_EQ(unclosed.text, QStringLiteral("Press **Start and `go"));
  EXPECT_FALSE(unclosed.anyBold);
}

// Only https and mailto targets become anchors; a javascript target keeps its link text "click" as
// plain text, and a file target gets no anchor either.
TEST(InlineMarkdown, LinksOnlyForWebAndMailTargets) {
  EXPECT_TRUE(shown("[site](https://example.com)").anyAnchor);
  EXPECT_TRUE(shown("[mail](mailto:a@example.com)").anyAnchor);
  const auto script = shown("[click](javascript:alert)");
  EXPECT_FALSE(script.anyAnchor);
  EXPECT_EQ(script.text, QStringLiteral("click"));
  EXPECT_FALSE(shown("[file](file:///etc/passwd)").anyAnchor);
}

TEST(InlineMarkdown, KeepsLineBreaksAndRunsOfSpaces) {
  // HTML would collapse the two spaces and the newline; the shown text must keep both exactly.
  EXPECT_EQ(shown("a  b\nc").text, QStringLiteral("a  b\nc"));
}

}  // namespace
