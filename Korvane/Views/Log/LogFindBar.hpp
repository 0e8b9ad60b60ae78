#pragma once

#include <QTextDocument>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace korvane {

// A search field under the log: it selects the next match while the user types, Return goes to the
// next match, Shift+Return to the previous one (both wrap around), Escape closes it. Plain text only.
class LogFindBar : public QWidget {
  Q_OBJECT

 public:
  explicit LogFindBar(QPlainTextEdit& view, QWidget* parent = nullptr);

  // Shows the bar and puts the keyboard focus in its field.
  void open();
  void dismiss();

  QLineEdit* field() const { return field_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Direction { forward, backward };

  void searchWhileTyping();
  void findNext(Direction direction);

  QPlainTextEdit& view_;
  QLineEdit* field_;
};

}  // namespace korvane
