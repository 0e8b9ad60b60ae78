#pragma once

#include <QFrame>
#include <QPersistentModelIndex>

class QPlainTextEdit;

namespace korvane {

// The popup in which the user types the names of a multi-state object's states, one per line. Every
// change of the text is written to the object at once, through the table model's Unit cell; the
// text itself is never rewritten from what was stored, so the user's spaces and empty lines stay
// while the popup is open.
class StatesEditor : public QFrame {
  Q_OBJECT

 public:
  // `unitCell` is the row's Unit cell: it holds the stored names (edit role) and the names shown
  // when fewer than two are stored.
  explicit StatesEditor(const QModelIndex& unitCell, QWidget* parent = nullptr);

  QPlainTextEdit* textEdit() const { return edit_; }

 private:
  void textChanged();

  QPersistentModelIndex cell_;
  QPlainTextEdit* edit_;
};

}  // namespace korvane
