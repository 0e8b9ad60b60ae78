/*
 * Parses and formats the numbers of the Value column and drives the analog number field. lockOf
 * decides whether a running simulation or a live command priority holds the value. ValueField
 * takes that lock, shows model values through showValue, and sends accepted numbers through its
 * onSet callback on Return or when the field loses focus. Both paths parse with parseNumber and
 * redisplay with valueText, so the field shows every number in the same single-precision form.
 */
#include "Korvane/Views/ValueCell.hpp"

#include <locale.h>

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/ValueFormatter.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/TableControls.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace ValueCell {

// A simulation locks only while the model runs, so a stopped simulator leaves a simulated object
// editable unless a live priority commands it.
Lock lockOf(const SimulatorModel& model, const simulator::SimulatedObject& object) {
  return {.simulated = object.simulation.kind != simulator::Simulation::Kind::none && model.isRunning(),
          .commanded = model.livePriority(object).has_value()};
}

namespace {

// The blanks trimmed from both ends: space, tab, the no-break spaces and the Unicode space
// separators.
bool isTrimmedSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200A') || c == U'\u202F' ||
         c == U'\u205F' || c == U'\u3000' || c == U'\u1680';
}

// Created once and kept for the whole process, so strtod_l reads "." as the decimal point whatever
// the user's locale is.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  QString trimmed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  while (!trimmed.isEmpty() && isTrimmedSpace(trimmed.front().unicode())) trimmed.remove(0, 1);
  while (!trimmed.isEmpty() && isTrimmedSpace(trimmed.back().unicode())) trimmed.chop(1);
  // "3,5" parses as 3.5, but "1,000.5" becomes "1.000.5": strtod stops after "1.000" and the text
  // is rejected.
  trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::string bytes = trimmed.toStdString();
  if (bytes.empty()) return std::nullopt;
  char* end = nullptr;
  const double number = strtod_l(bytes.c_str(), &end, cLocale());
  // The whole text must be consumed, so "12abc" is rejected; "1e999" overflows to infinity and
  // "nan" is not finite, so both are rejected as well.
  if (end != bytes.c_str() + bytes.size() || !std::isfinite(number)) return std::nullopt;
  return number;
}

std::string valueText(double value) {
  // Narrowing to float first makes the text show what a single-precision real holds, not the full
  // double.
  return bacnet::ValueFormatter::describe(bacnet::BACnetValue::makeReal(static_cast<float>(value)));
}

std::string stateChoiceLabel(int number, const std::string& name) {
  return std::to_string(number) + " · " + name;
}

std::optional<int> selectedState(const simulator::SimulatedObject& object, double value) {
  const int count = static_cast<int>(object.effectiveStateTexts().size());
  // States are numbered from 1. With 3 state texts, values from 1 up to 3.99 select a state, and
  // 2.7 truncates to 2; 0, 4 and NaN select none.
  if (!std::isfinite(value) || value < 1 || value >= count + 1) return std::nullopt;
  return static_cast<int>(std::trunc(value));
}

}  // namespace ValueCell

ValueField::ValueField(std::function<void(double)> onSet, QWidget* parent)
    : QLineEdit(parent), onSet_(std::move(onSet)) {
  setPlaceholderText(QStringLiteral("0"));
  setFrame(false);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(mono);
  updateLook();
}

void ValueField::showValue(double value) {
  value_ = value;
  // value_ still updates while the field has the focus, so leaving the field later shows the
  // newest value.
  if (!hasFocus()) setText(QString::fromStdString(ValueCell::valueText(value)));
}

void ValueField::setLocked(ValueCell::Lock lock) {
  lock_ = lock;
  // commitText checks the lock as well, because it can be called directly and not only from a key
  // event.
  setReadOnly(lock.locked());
  updateLook();
}

void ValueField::commitText() {
  if (lock_.locked()) return;
  const auto number = ValueCell::parseNumber(text().toStdString());
  if (!number) {
    setInvalid(true);
    return;
  }
  setInvalid(false);
  onSet_(*number);
  // The field shows the parsed number in formatted form, so typing "3,50" leaves the valueText of
  // 3.5 in the field.
  setText(QString::fromStdString(ValueCell::valueText(*number)));
}

void ValueField::commitOnFocusLoss() {
  const QString shown = QString::fromStdString(ValueCell::valueText(value_));
  // Only a changed text is sent. Comparing it with the formatted current value stops an untouched
  // field from sending its own value back. A text that does not parse is dropped here without
  // turning the field red.
  if (!lock_.locked() && text() != shown) {
    if (const auto number = ValueCell::parseNumber(text().toStdString())) onSet_(*number);
  }
  setInvalid(false);
  // The field always ends up showing value_, so a dropped edit reverts to the model's value.
  setText(QString::fromStdString(ValueCell::valueText(value_)));
}

void ValueField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  commitOnFocusLoss();
}

void ValueField::keyPressEvent(QKeyEvent* event) {
  // Both Return keys commit, and the accepted event goes no further.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    commitText();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void ValueField::setInvalid(bool invalid) {
  invalid_ = invalid;
  updateLook();
}

void ValueField::updateLook() {
  QPalette look = palette();
  // Red for an invalid text wins over the lock colour. The unlocked colour comes from the
  // application palette because earlier calls have already overwritten Text in look.
  const QColor color = invalid_         ? QColor(Qt::red)
                       : lock_.locked() ? TableControls::accentColor(look)
                                        : QApplication::palette().color(QPalette::Text);
  look.setColor(QPalette::Text, color);
  setPalette(look);
  if (invalid_) {
    setToolTip(QString::fromStdString(l10n::Table::invalidNumber()));
  } else if (lock_.simulated) {
    setToolTip(QString::fromStdString(l10n::Table::simulatedValueHelp()));
  } else {
    setToolTip(QString::fromStdString(l10n::Table::valueHelp()));
  }
}

}  // namespace korvane
