#pragma once

#include <QLineEdit>

#include "Korvane/Views/Controls/NumberFormat.hpp"

namespace korvane {

// The one text field for numbers. Every keystroke that leaves a number in the field commits it at
// once (valueCommitted), so the rest of the window sees it while the user types. A text that is
// not a number commits nothing and shows a red mark at the trailing edge; Return or leaving the
// field shows the committed number again, which throws such a text away.
//
// Numbers set by the program (setValue) are shown, never committed back: only the user's edits
// emit valueCommitted. While the field has focus a number from the program does not overwrite what
// the user is typing; the field catches up on Return or when focus leaves.
class LiveNumberField : public QLineEdit {
  Q_OBJECT

 public:
  LiveNumberField(NumberKind kind, const QString& placeholder, QWidget* parent = nullptr);

  // The committed number, as last set by the program or by the user.
  double value() const { return value_; }
  void setValue(double value);

  // Whether the text the user left in the field is not a number.
  bool isInvalid() const { return invalid_; }

  const NumberFormat& format() const { return format_; }

  // The widest text the field is meant for ("4194302"): the field asks for room for it and one more
  // character beside the red mark, so a character typed wrong shows whole before the mark.
  void setWidestText(const QString& text);
  QSize sizeHint() const override;

 signals:
  void valueCommitted(double value);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void userEdited(const QString& text);
  void revert();
  void setInvalid(bool invalid);
  // Where the red mark lies: at the trailing edge, as high as a line of text.
  QRect markRect() const;
  // While the mark shows, the text keeps clear of it.
  void placeText();

  NumberFormat format_;
  QString widestText_;
  double value_ = 0;
  bool invalid_ = false;
  // The user is editing: the field has focus, or lost it only for a moment to a context menu or
  // another window and gets it back when that closes.
  bool editing_ = false;
};

}  // namespace korvane
