#include "Korvane/Views/Controls/LiveNumberField.hpp"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextColour.hpp"

namespace korvane {
namespace {

constexpr int markInset = 2;
const QColor markColor(255, 59, 48);

// Spaces and tabs around a number are allowed while typing; line breaks are not.
QStringView trimmedOfSpaces(QStringView text) {
  auto isSpace = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (!text.isEmpty() && isSpace(text.front())) text = text.sliced(1);
  while (!text.isEmpty() && isSpace(text.back())) text.chop(1);
  return text;
}

}  // namespace

LiveNumberField::LiveNumberField(NumberKind kind, const QString& placeholder, QWidget* parent)
    : QLineEdit(parent), format_(kind) {
  setPlaceholderText(placeholder);
  keepPlaceholderColour(*this);
  setText(format_.text(value_));
  // textEdited comes only from the user; setText from the program never commits.
  connect(this, &QLineEdit::textEdited, this, &LiveNumberField::userEdited);
  connect(this, &QLineEdit::returnPressed, this, &LiveNumberField::revert);
}

void LiveNumberField::setValue(double value) {
  value_ = value;
  if (!editing_) setText(format_.text(value_));
}

void LiveNumberField::userEdited(const QString& text) {
  const QStringView trimmed = trimmedOfSpaces(text);
  if (trimmed.isEmpty()) {
    setInvalid(false);
    return;
  }
  const std::optional<double> number = format_.parse(trimmed);
  setInvalid(!number);
  if (!number || *number == value_) return;
  value_ = *number;
  emit valueCommitted(value_);
}

void LiveNumberField::revert() {
  setInvalid(false);
  setText(format_.text(value_));
}

void LiveNumberField::setInvalid(bool invalid) {
  if (invalid_ == invalid) return;
  invalid_ = invalid;
  placeText();
  update();
}

QRect LiveNumberField::markRect() const {
  const int side = std::min(height() - 2 * markInset, fontMetrics().height());
  const int x = layoutDirection() == Qt::RightToLeft ? markInset : width() - markInset - side;
  return {x, (height() - side) / 2, side, side};
}

void LiveNumberField::placeText() {
  const int room = invalid_ ? markInset + markRect().width() : 0;
  const QMargins margins =
      layoutDirection() == Qt::RightToLeft ? QMargins(room, 0, 0, 0) : QMargins(0, 0, room, 0);
  if (textMargins() != margins) setTextMargins(margins);
}

void LiveNumberField::setWidestText(const QString& text) {
  widestText_ = text;
  updateGeometry();
}

QSize LiveNumberField::sizeHint() const {
  const QSize hint = QLineEdit::sizeHint();
  if (widestText_.isEmpty()) return hint;
  // The text, one more character and the mark at its largest (a line high), within the plain line
  // edit's inner margin of 2 on either side, inside the style's frame.
  constexpr int innerMargin = 2;
  const int content = fontMetrics().horizontalAdvance(widestText_ + QLatin1Char('0')) + markInset +
                      fontMetrics().height() + 2 * innerMargin;
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QSize framed =
      style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(content, hint.height()), this);
  return {std::max(framed.width(), minimumWidth()), hint.height()};
}

void LiveNumberField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  editing_ = true;
}

void LiveNumberField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A context menu (to paste) or a switch to another window does not end the edit.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  editing_ = false;
  revert();
}

void LiveNumberField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::LocaleChange && !editing_) setText(format_.text(value_));
  if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) placeText();
}

void LiveNumberField::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  placeText();  // the mark is as high as the field allows
}

void LiveNumberField::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!invalid_) return;
  QPainter painter(this);
  SymbolIcon::icon(QStringLiteral("exclamationmark.circle.fill"), markColor).paint(&painter, markRect());
}

}  // namespace korvane
