/*
 * Turns a help text written in inline Markdown into formatted runs, and then into escaped rich
 * text or plain text. The bytes are first decoded as strict UTF-8. Parser then walks the decoded
 * string with one shared position; each opening marker recurses into parseUntil with the closer it
 * waits for and a style with one more flag set. append merges neighbouring runs of the same style.
 * A level that reaches the end without its closer fails the whole parse, and both public
 * converters then fall back to the text as written.
 */
#include "Korvane/Views/Help/InlineMarkdown.hpp"

#include <QStringDecoder>
#include <QUrl>

namespace korvane {

namespace {

bool isAsciiPunctuation(QChar c) {
  const char16_t u = c.unicode();
  // The four ranges cover the ASCII punctuation characters, the set that a backslash may escape.
  return (u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`') || (u >= '{' && u <= '~');
}

bool isPunctuation(QChar c) {
  // Unicode punctuation and symbols count as well when deciding whether a marker flanks a word.
  return isAsciiPunctuation(c) || c.isPunct() || c.isSymbol();
}

// Recursive descent over one text. Each level reads until its closing marker; an opening marker
// starts a deeper level, and a level that reaches the end of the text without its closer fails.
class Parser {
 public:
  explicit Parser(const QString& text) : text_(text) {}

  std::optional<std::vector<InlineRun>> parse() {
    std::vector<InlineRun> runs;
    if (!parseUntil(QString(), Style{}, runs)) return std::nullopt;
    return runs;
  }

 private:
  struct Style {
    bool strong = false;
    bool emphasis = false;
    bool inLink = false;
  };

  // Positions outside the text read as a space, so a marker at the very start or end counts as
  // next to white space.
  QChar at(qsizetype index) const { return index >= 0 && index < text_.size() ? text_[index] : QChar(u' '); }

  qsizetype runLength(qsizetype from, QChar marker) const {
    qsizetype end = from;
    while (end < text_.size() && text_[end] == marker) ++end;
    return end - from;
  }

  static void append(std::vector<InlineRun>& runs, const Style& style, const QString& text,
                     bool code = false) {
    if (text.isEmpty()) return;
    // The link is filled in later by readLink, once the label's runs are parsed.
    InlineRun run{text, style.strong, style.emphasis, code, QString()};
    if (!runs.empty()) {
      InlineRun& last = runs.back();
      // A run that already carries a link is never extended, so text after a link starts a new
      // run.
      if (last.strong == run.strong && last.emphasis == run.emphasis && last.code == run.code &&
          last.link.isEmpty()) {
        last.text += text;
        return;
      }
    }
    runs.push_back(std::move(run));
  }

  bool parseUntil(const QString& closer, const Style& style, std::vector<InlineRun>& runs) {
    while (pos_ < text_.size()) {
      const QChar c = text_[pos_];
      // Only a level whose closer is "]" (a link label itself) stops here; inside emphasis within
      // a label, a "]" is literal text.
      if (closer == u"]" && c == u']') {
        ++pos_;
        return true;
      }
      // An escaped character is appended as plain text in the current style, so "\*" yields "*"
      // and opens no emphasis. A backslash before anything else falls through to the last branch
      // and stays as written.
      if (c == u'\\' && pos_ + 1 < text_.size() && isAsciiPunctuation(text_[pos_ + 1])) {
        append(runs, style, QString(text_[pos_ + 1]));
        pos_ += 2;
      } else if (c == u'`') {
        if (!readCodeSpan(style, runs)) return false;
      } else if (c == u'[' && !style.inLink) {
        if (!readLink(style, runs)) return false;
      } else if (c == u'*' || c == u'_') {
        const auto outcome = readDelimiter(closer, style, runs);
        if (outcome == Delimiter::failed) return false;
        if (outcome == Delimiter::closed) return true;
      } else {
        append(runs, style, QString(c));
        ++pos_;
      }
    }
    // Reaching the end succeeds only for the outermost level, whose closer is empty.
    return closer.isEmpty();
  }

  bool readCodeSpan(const Style& style, std::vector<InlineRun>& runs) {
    const qsizetype length = runLength(pos_, u'`');
    // The closer must be a backtick run of exactly the opening length: for "``a`b``" the single
    // backtick is skipped, and the search goes on after it.
    for (qsizetype search = pos_ + length; search < text_.size();) {
      const qsizetype found = text_.indexOf(u'`', search);
      if (found < 0) break;
      const qsizetype closing = runLength(found, u'`');
      if (closing == length) {
        QString content = text_.mid(pos_ + length, found - pos_ - length);
        // One space is stripped from each end only when both ends have one and the content is not
        // all white space: "` a `" gives "a", while "`  `" keeps its two spaces.
        const bool padded = content.size() >= 2 && content.front() == u' ' && content.back() == u' ' &&
                            !content.trimmed().isEmpty();
        if (padded) content = content.mid(1, content.size() - 2);
        append(runs, style, content, true);
        pos_ = found + closing;
        return true;
      }
      search = found + closing;
    }
    return false;  // a code span that never closes
  }

  // "[label](target)"; anything else starting with "[" is a literal bracket.
  bool readLink(const Style& style, std::vector<InlineRun>& runs) {
    const qsizetype start = pos_;
    ++pos_;
    std::vector<InlineRun> label;
    Style labelStyle = style;
    labelStyle.inLink = true;
    // The label must close and be followed straight away by "("; the target runs to the first ")"
    // after it.
    if (parseUntil(QStringLiteral("]"), labelStyle, label) && at(pos_) == u'(') {
      const qsizetype close = text_.indexOf(u')', pos_ + 1);
      const QString target = close < 0 ? QString() : text_.mid(pos_ + 1, close - pos_ - 1);
      const bool validTarget = close >= 0 && !target.contains(u' ') && !target.contains(u'\t') &&
                               !target.contains(u'\n') && !target.contains(u'(');
      // An empty label, as in "[]()", produces no runs and so no link.
      if (validTarget && !label.empty()) {
        for (auto& run : label) run.link = target;
        runs.insert(runs.end(), label.begin(), label.end());
        pos_ = close + 1;
        return true;
      }
    }
    // On any failure only the "[" becomes literal and parsing resumes right after it, so the label
    // is read again as ordinary text. The runs gathered in label are dropped.
    pos_ = start + 1;
    append(runs, style, QStringLiteral("["));
    return true;
  }

  enum class Delimiter { literal, opened, closed, failed };

  Delimiter readDelimiter(const QString& closer, const Style& style, std::vector<InlineRun>& runs) {
    const QChar marker = text_[pos_];
    const qsizetype length = runLength(pos_, marker);
    const QChar before = at(pos_ - 1);
    const QChar after = at(pos_ + length);
    // In "a *b* c", the first "*" has a space before it and "b" after it, so it is left-flanking
    // only; the second is right-flanking only.
    const bool leftFlanking =
        !after.isSpace() && (!isPunctuation(after) || before.isSpace() || isPunctuation(before));
    const bool rightFlanking =
        !before.isSpace() && (!isPunctuation(before) || after.isSpace() || isPunctuation(after));
    const bool underscore = marker == u'_';
    // An underscore between letters can neither open nor close: in "snake_case" the "_" is both
    // left- and right-flanking with letters on both sides, so both tests fail and it stays
    // literal.
    const bool canOpen =
        underscore ? leftFlanking && (!rightFlanking || isPunctuation(before)) : leftFlanking;
    const bool canClose =
        underscore ? rightFlanking && (!leftFlanking || isPunctuation(after)) : rightFlanking;
    const QString delimiter = text_.mid(pos_, length);

    // A closer must equal the opener in marker and length, so "*" cannot close "_" emphasis. A run
    // of three or more markers fails both length tests and is always literal.
    if (length <= 2 && canClose && delimiter == closer) {
      pos_ += length;
      return Delimiter::closed;
    }
    if (length <= 2 && canOpen) {
      pos_ += length;
      Style inner = style;
      (length == 2 ? inner.strong : inner.emphasis) = true;
      // The same delimiter string becomes the inner level's closer, so "**" waits for "**".
      return parseUntil(delimiter, inner, runs) ? Delimiter::opened : Delimiter::failed;
    }
    append(runs, style, delimiter);
    pos_ += length;
    return Delimiter::literal;
  }

  const QString& text_;
  qsizetype pos_ = 0;
};

std::optional<QString> decodeUtf8(std::string_view text) {
  // hasError is checked after decoding, so any malformed byte sequence makes the result none
  // instead of yielding replacement characters.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (decoder.hasError()) return std::nullopt;
  return decoded;
}

bool isSafeLink(const QString& target) {
  // The scheme is compared in lower case, so "HTTPS:" passes; a relative target has no scheme and
  // fails.
  const QString scheme = QUrl(target).scheme().toLower();
  return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

QString escaped(const QString& text) {
  // Line breaks become <br/> only after escaping, so the inserted tags are not escaped themselves.
  return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>"));
}

QString preserved(const QString& html) {
  // pre-wrap keeps runs of spaces as written while still letting lines wrap.
  return QStringLiteral("<span style=\"white-space: pre-wrap;\">") + html + QStringLiteral("</span>");
}

}  // namespace

std::optional<std::vector<InlineRun>> parseInlineMarkdown(std::string_view text) {
  const auto decoded = decodeUtf8(text);
  if (!decoded) return std::nullopt;
  return Parser(*decoded).parse();
}

QString inlineMarkdownHtml(std::string_view text) {
  const auto runs = parseInlineMarkdown(text);
  // The fallback text is escaped as well, so unparsed markers cannot become markup.
  if (!runs) return preserved(escaped(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
  QString html;
  for (const auto& run : *runs) {
    QString piece = escaped(run.text);
    // The wrapping order puts code innermost, then italic, then bold, and the link outermost, e.g.
    // <b><i>x</i></b>.
    if (run.code) piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
    if (run.emphasis) piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
    if (run.strong) piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
    // A target with any other scheme keeps its formatted label but gets no anchor.
    if (!run.link.isEmpty() && isSafeLink(run.link))
      piece = QStringLiteral("<a href=\"") + run.link.toHtmlEscaped() + QStringLiteral("\">") + piece +
              QStringLiteral("</a>");
    html += piece;
  }
  return preserved(html);
}

QString inlineMarkdownPlainText(std::string_view text) {
  const auto runs = parseInlineMarkdown(text);
  if (!runs) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString plain;
  for (const auto& run : *runs) plain += run.text;
  return plain;
}

}  // namespace korvane
