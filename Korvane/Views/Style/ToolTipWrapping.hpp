#pragma once

#include <QFont>
#include <QObject>

namespace korvane {

// The widest a tooltip gets, its frame included: about sixty characters of its font, a measure
// that reads without the eye losing the line.
int readableToolTipWidth(const QFont& font);

// Wraps every tooltip of the application that is wider than the readable width between its words,
// whoever shows it (a widget's own tooltip, an item view's, a header's): installed on the
// application, it fits the desktop's tooltip label each time it takes a text. Left alone, the
// label wraps plain text only where it would be wider than the screen.
class ToolTipWrapping : public QObject {
  Q_OBJECT

 public:
  explicit ToolTipWrapping(QObject* parent = nullptr);
  ~ToolTipWrapping() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace korvane
