#pragma once

#include <QPlainTextEdit>

#include "Korvane/Model/OutputBuffer.hpp"

namespace korvane {

// The log as the user reads it: the buffer's own document (appended lines appear without a copy),
// read-only but selectable, kept scrolled to the end after appends while the buffer's autoscroll is
// on. The buffer must outlive the view.
class OutputTextView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit OutputTextView(OutputBuffer& buffer, QWidget* parent = nullptr);

  OutputBuffer& buffer() const { return buffer_; }

 private:
  void followAppends();

  OutputBuffer& buffer_;
};

}  // namespace korvane
