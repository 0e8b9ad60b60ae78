#pragma once

#include <QObject>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <vector>

#include "Korvane/Model/LogSegment.hpp"

namespace korvane {

// How much text the log keeps, in UTF-16 code units: past `maxCharacters` it is cut back to at most
// `trimTarget`, about a quarter at a time, so trimming runs rarely.
struct OutputLimits {
  qint64 maxCharacters = 2'000'000;
  qint64 trimTarget = 1'500'000;
};

// The log's storage: one text document with a colour and a font per run, shared by the views that
// show it. Every line ends with a line feed. Main thread only.
class OutputBuffer : public QObject {
  Q_OBJECT

 public:
  explicit OutputBuffer(OutputLimits limits = {}, QObject* parent = nullptr);

  void append(const LogLine& line);
  // Many lines in one edit: one trim check and one `appended()`.
  void append(const std::vector<LogLine>& lines);
  void clear();

  // The text as a saved log holds it: every line ended by "\n".
  QString plainText() const;
  // In UTF-16 code units, line feeds included.
  qint64 length() const;
  bool isEmpty() const { return length() == 0; }

  bool autoscroll() const { return autoscroll_; }
  void setAutoscroll(bool autoscroll) { autoscroll_ = autoscroll; }

  qint64 maxCharacters() const { return limits_.maxCharacters; }
  qint64 trimTarget() const { return limits_.trimTarget; }

  // The colour of each kind: every line takes them, the lines already written included. At first
  // the kinds' own colours in the appearance of the application's palette.
  const LogColours& colours() const { return colours_; }
  void setColours(const LogColours& colours);

  // The storage itself, for views to show without copying.
  QTextDocument* document() { return &document_; }

 signals:
  // After every append; views scroll to the end when `autoscroll()` is on.
  void appended();

 private:
  void insert(const LogLine& line);
  void trimIfNeeded();
  void makeFormats();
  void recolour();

  OutputLimits limits_;
  QTextDocument document_;
  QTextCursor cursor_;
  bool autoscroll_ = true;
  LogColours colours_;
  std::array<QTextCharFormat, logKindCount> formats_;
  QTextCharFormat lineEndFormat_;
  QTextBlockFormat blockFormat_;
};

}  // namespace korvane
