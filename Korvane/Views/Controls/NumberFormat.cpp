/*
 * Writes and reads numbers with a fresh user locale on each call. Group separators are left out
 * when writing and refused when reading.
 */
#include "Korvane/Views/Controls/NumberFormat.hpp"

#include <QLocale>
#include <cmath>

namespace korvane {
namespace {

// Beyond these magnitudes plain notation gets long; the exponent form reads back just as exactly.
constexpr double plainNotationLimit = 1e15;
// Zero, and magnitudes from 1e-6 up to below 1e15, are written in fixed notation; anything else
// uses 'g'. For example, 2.5e-7 is written in exponent form.
constexpr double plainNotationSmallest = 1e-6;

QLocale userLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

}  // namespace

QString NumberFormat::text(double value) const {
  const QLocale locale = userLocale();
  // llround sends halves away from zero, so 2.5 shows as 3 and -2.5 as -3.
  if (kind_ == NumberKind::integer) return locale.toString(static_cast<qlonglong>(std::llround(value)));
  const double magnitude = std::abs(value);
  const bool plain = value == 0 || (magnitude >= plainNotationSmallest && magnitude < plainNotationLimit);
  return locale.toString(value, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
}

std::optional<double> NumberFormat::parse(QStringView text) const {
  const QLocale locale = userLocale();
  bool ok = false;
  if (kind_ == NumberKind::integer) {
    // toLongLong refuses a decimal separator, so "3.0" in an integer field gives no number.
    const qlonglong number = locale.toLongLong(text, &ok);
    if (!ok) return std::nullopt;
    return static_cast<double>(number);
  }
  const double number = locale.toDouble(text, &ok);
  // A text that reads as infinity or NaN is refused, like one that does not read at all.
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace korvane
