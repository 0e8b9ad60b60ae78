#include "Korvane/Views/TableControls.hpp"

#include <QLocale>
#include <cmath>

namespace korvane::TableControls {

QColor accentColor(const QPalette& palette) {
  return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor secondaryColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Text);
  color.setAlphaF(0.6f);
  return color;
}

QColor tertiaryColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Text);
  color.setAlphaF(0.35f);
  return color;
}

QColor warningColor() {
  return QColor(255, 149, 0);
}

QIcon symbol(const QString&, const QColor&) {
  return {};
}

NumberField::NumberField(NumberKind kind, const QString& placeholder, QWidget* parent)
    : QLineEdit(parent), kind_(kind) {
  setPlaceholderText(placeholder);
  connect(this, &QLineEdit::textEdited, this, &NumberField::userEdited);
  connect(this, &QLineEdit::returnPressed, this, &NumberField::revert);
}

void NumberField::setValue(double value) {
  value_ = value;
  if (!hasFocus()) revert();
}

void NumberField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  revert();
}

void NumberField::userEdited(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  bool ok = false;
  const double number = kind_ == NumberKind::integer ? static_cast<double>(locale.toLongLong(trimmed, &ok))
                                                     : locale.toDouble(trimmed, &ok);
  if (!ok || !std::isfinite(number) || number == value_) return;
  value_ = number;
  emit committed(number);
}

void NumberField::revert() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  setText(kind_ == NumberKind::integer ? locale.toString(static_cast<qlonglong>(std::llround(value_)))
                                       : locale.toString(value_, 'g', QLocale::FloatingPointShortest));
}

}  // namespace korvane::TableControls
