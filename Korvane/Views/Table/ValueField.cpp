#include "Korvane/Views/Table/ValueField.hpp"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

ValueField::ValueField(std::function<void(double)> onSet, QWidget* parent)
    : QLineEdit(parent), onSet_(std::move(onSet)) {
  setPlaceholderText(QStringLiteral("0"));
  setFrame(false);
  updateLook();
}

void ValueField::showValue(double value) {
  value_ = value;
  if (!hasFocus()) setText(QString::fromStdString(ObjectCellRules::valueText(value)));
}

void ValueField::setLocked(ValueLock lock) {
  lock_ = lock;
  setReadOnly(lock.locked());
  updateLook();
}

void ValueField::commitText() {
  if (lock_.locked()) return;
  const auto number = ObjectCellRules::parseNumber(text().toStdString());
  if (!number) {
    setInvalid(true);
    return;
  }
  setInvalid(false);
  onSet_(*number);
  setText(QString::fromStdString(ObjectCellRules::valueText(*number)));
}

void ValueField::commitOnFocusLoss() {
  const QString shown = QString::fromStdString(ObjectCellRules::valueText(value_));
  if (!lock_.locked() && text() != shown) {
    if (const auto number = ObjectCellRules::parseNumber(text().toStdString())) onSet_(*number);
  }
  setInvalid(false);
  setText(QString::fromStdString(ObjectCellRules::valueText(value_)));
}

void ValueField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  commitOnFocusLoss();
}

void ValueField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    commitText();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// A desktop theme that changes the appearance while the program runs hands every widget the new
// palette as its own, which takes away the red or the accent of the text: they are put back, the
// accent in the new appearance's shade.
void ValueField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !updatingLook_) updateLook();
}

void ValueField::setInvalid(bool invalid) {
  invalid_ = invalid;
  updateLook();
}

void ValueField::updateLook() {
  QPalette look = palette();
  // The scheme's own text colour, not the one this field gave itself last.
  look.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
  // The red of a number that did not read, moved just far enough that it reads on the row.
  const QColor color = invalid_         ? readableOnBackdrop(QColor(Qt::red), look)
                       : lock_.locked() ? readableAccentColor(look)
                                        : look.color(QPalette::Text);
  // The placeholder reads as every secondary caption does.
  look.setColor(QPalette::PlaceholderText, captionTextColor(look, CaptionGround::base));
  look.setColor(QPalette::Text, color);
  updatingLook_ = true;
  setPalette(look);
  updatingLook_ = false;
  if (invalid_) {
    setToolTip(QString::fromStdString(l10n::Table::invalidNumber()));
  } else if (lock_.simulated) {
    setToolTip(QString::fromStdString(l10n::Table::simulatedValueHelp()));
  } else {
    setToolTip(QString::fromStdString(l10n::Table::valueHelp()));
  }
}

}  // namespace korvane
