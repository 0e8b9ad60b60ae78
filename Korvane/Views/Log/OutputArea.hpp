#pragma once

#include <QWidget>

#include "Korvane/Model/OutputBuffer.hpp"

namespace korvane {

class LogFindBar;
class OutputTextView;

// The log panel: the log's text with a find bar under it that Ctrl+F opens.
class OutputArea : public QWidget {
  Q_OBJECT

 public:
  explicit OutputArea(OutputBuffer& buffer, QWidget* parent = nullptr);

  OutputTextView* textView() const { return textView_; }
  LogFindBar* findBar() const { return findBar_; }

 private:
  OutputTextView* textView_;
  LogFindBar* findBar_;
};

}  // namespace korvane
