/*
 * Adds a find field that searches the log view given at construction. Typing searches from the
 * start of the current match. Return and Shift+Return are caught by the event filter and call
 * findNext, which wraps to the other end once when the plain search runs out. The bar starts
 * hidden; dismiss hides it and returns the focus to the view.
 */
#include "Korvane/Views/Log/LogFindBar.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace korvane {

LogFindBar::LogFindBar(QPlainTextEdit& view, QWidget* parent)
    : QWidget(parent), view_(view), field_(new QLineEdit(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(field_);
  field_->setClearButtonEnabled(true);
  // The filter sees Return and Escape before the line edit handles them.
  field_->installEventFilter(this);
  // textEdited fires only for user edits, so setting the text in code starts no search.
  connect(field_, &QLineEdit::textEdited, this, &LogFindBar::searchWhileTyping);
  hide();
}

void LogFindBar::open() {
  show();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

void LogFindBar::dismiss() {
  hide();
  view_.setFocus(Qt::OtherFocusReason);
}

bool LogFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      findNext(key->modifiers().testFlag(Qt::ShiftModifier) ? Direction::backward : Direction::forward);
      return true;
    case Qt::Key_Escape:
      dismiss();
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

// Each keystroke searches again from the start of the current match, so a longer text keeps the
// match where it is as long as it still fits there.
void LogFindBar::searchWhileTyping() {
  QTextCursor cursor = view_.textCursor();
  // Collapsing the cursor to the selection start lets "ab" still match where "a" was found.
  cursor.setPosition(cursor.selectionStart());
  view_.setTextCursor(cursor);
  if (field_->text().isEmpty()) return;
  findNext(Direction::forward);
}

void LogFindBar::findNext(Direction direction) {
  const QString text = field_->text();
  if (text.isEmpty()) return;
  const QTextDocument::FindFlags flags =
      direction == Direction::backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (view_.find(text, flags)) return;

  const QTextCursor before = view_.textCursor();
  QTextCursor wrapped = before;
  wrapped.movePosition(direction == Direction::backward ? QTextCursor::End : QTextCursor::Start);
  view_.setTextCursor(wrapped);
  // When the other end has no match either, the cursor goes back to where it was.
  if (!view_.find(text, flags)) view_.setTextCursor(before);
}

}  // namespace korvane
