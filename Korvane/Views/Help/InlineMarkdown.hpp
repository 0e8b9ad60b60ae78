#pragma once

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// One stretch of text with the same inline formatting.
struct InlineRun {
  QString text;
  bool strong = false;
  bool emphasis = false;
  bool code = false;
  QString link;  // target of a link; empty when the run is not a link

  bool operator==(const InlineRun&) const = default;
};

// Inline Markdown as the help pages use it: emphasis (*a*, _a_), strong emphasis (**a**, __a__),
// code spans (`a`) and links ([a](https://...)). Block syntax (headings, lists) is not
// interpreted; white space and line breaks stay as written. A backslash before ASCII punctuation
// makes it literal. A marker that opens but never closes (or text that is not UTF-8) is an error:
// the result is none rather than a half-formatted text.
std::optional<std::vector<InlineRun>> parseInlineMarkdown(std::string_view text);

// Rich text for a label: the parsed runs, every text escaped, so nothing in a help text can become
// markup of its own. A text that does not parse is shown as written, without formatting. Links
// are kept only for http, https and mailto targets; others show their label as plain text.
QString inlineMarkdownHtml(std::string_view text);

// The text without its markers, as a screen reader should say it; the text as written when it
// does not parse.
QString inlineMarkdownPlainText(std::string_view text);

}  // namespace korvane
