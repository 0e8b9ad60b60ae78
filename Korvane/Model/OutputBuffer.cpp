#include "Korvane/Model/OutputBuffer.hpp"

#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>

namespace korvane {

namespace {

constexpr QChar paragraphSeparator(QChar::ParagraphSeparator);
// Each run keeps what it is, so a change of colours can give it its colour again.
constexpr int kindProperty = QTextFormat::UserProperty;

}  // namespace

OutputBuffer::OutputBuffer(OutputLimits limits, QObject* parent)
    : QObject(parent),
      limits_(limits),
      cursor_(&document_),
      colours_(logColours(appearanceOf(QGuiApplication::palette()))) {
  document_.setUndoRedoEnabled(false);
  document_.setDefaultFont(logFont());
  makeFormats();
}

void OutputBuffer::setColours(const LogColours& colours) {
  if (colours == colours_) return;
  colours_ = colours;
  makeFormats();
  recolour();
}

void OutputBuffer::recolour() {
  struct Run {
    int start = 0;
    int end = 0;
    std::size_t kind = 0;
  };
  // The runs are collected first: giving one its format may merge it with its neighbour.
  std::vector<Run> runs;
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextFragment run = fragment.fragment();
      const QVariant kind = run.charFormat().property(kindProperty);
      if (!kind.isValid()) continue;
      const auto index = static_cast<std::size_t>(kind.toInt());
      if (index >= formats_.size()) continue;
      const int start = run.position();
      const int end = start + run.length();
      if (!runs.empty() && runs.back().end == start && runs.back().kind == index) {
        runs.back().end = end;
      } else {
        runs.push_back({start, end, index});
      }
    }
  }
  if (runs.empty()) return;
  QTextCursor cursor(&document_);
  cursor.beginEditBlock();
  for (const Run& run : runs) {
    cursor.setPosition(run.start);
    cursor.setPosition(run.end, QTextCursor::KeepAnchor);
    cursor.setCharFormat(formats_[run.kind]);
  }
  cursor.endEditBlock();
}

void OutputBuffer::makeFormats() {
  for (std::size_t index = 0; index < formats_.size(); ++index) {
    const auto kind = static_cast<LogSegment::Kind>(index);
    QTextCharFormat format;
    format.setFont(logFont(kind));
    format.setForeground(colours_[index]);
    format.setProperty(kindProperty, static_cast<int>(index));
    formats_[index] = format;
  }
  lineEndFormat_ = formats_[static_cast<std::size_t>(LogSegment::Kind::text)];
}

void OutputBuffer::append(const LogLine& line) {
  cursor_.beginEditBlock();
  insert(line);
  trimIfNeeded();
  cursor_.endEditBlock();
  emit appended();
}

void OutputBuffer::append(const std::vector<LogLine>& lines) {
  if (lines.empty()) return;
  cursor_.beginEditBlock();
  for (const LogLine& line : lines) insert(line);
  trimIfNeeded();
  cursor_.endEditBlock();
  emit appended();
}

void OutputBuffer::insert(const LogLine& line) {
  cursor_.movePosition(QTextCursor::End);
  for (const LogSegment& segment : line) {
    if (segment.text.empty()) continue;
    cursor_.insertText(QString::fromUtf8(segment.text.data(), static_cast<qsizetype>(segment.text.size())),
                       formats_[static_cast<std::size_t>(segment.kind)]);
  }
  // A new block is the document's line feed; inserting it directly skips scanning the text for one.
  cursor_.insertBlock(blockFormat_, lineEndFormat_);
}

// With L the length and t = L - trimTarget, everything up to and including the first line feed at or
// after t goes, so the log starts at a line. The line feed that ends the newest line does not count:
// cutting there would empty the log, newest line included, whenever that line alone is longer than
// trimTarget; such a line is cut at t instead and keeps its end.
void OutputBuffer::trimIfNeeded() {
  const qint64 total = length();
  if (total <= limits_.maxCharacters) return;
  const int cut = static_cast<int>(total - limits_.trimTarget);
  if (cut <= 0) return;

  int end = cut;
  const QTextBlock block = document_.findBlock(cut);
  const int lineFeed = block.position() + block.length() - 1;
  if (lineFeed < total - 1) {
    end = lineFeed + 1;
  } else if (document_.characterAt(end).isLowSurrogate()) {
    ++end;  // never leave half a character at the start
  }

  QTextCursor head(&document_);
  head.setPosition(end, QTextCursor::KeepAnchor);
  head.removeSelectedText();
}

void OutputBuffer::clear() {
  document_.clear();
  cursor_ = QTextCursor(&document_);
}

QString OutputBuffer::plainText() const {
  QString text = document_.toRawText();
  text.replace(paragraphSeparator, QLatin1Char('\n'));
  return text;
}

qint64 OutputBuffer::length() const {
  return document_.characterCount() - 1;
}

}  // namespace korvane
