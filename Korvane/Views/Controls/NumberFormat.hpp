#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace korvane {

enum class NumberKind { integer, floatingPoint };

// How the number fields show and read numbers: in the user's current locale (read on every call,
// so a change of locale is followed), without group separators. Typed group separators are
// refused rather than skipped, so "21.5" under a decimal comma is an error, never 215.
class NumberFormat {
 public:
  explicit NumberFormat(NumberKind kind) : kind_(kind) {}

  NumberKind kind() const { return kind_; }

  // The number as text. Floating-point numbers get the fewest digits that read back as exactly
  // the same number, so showing a number never rounds it. Integers are rounded to the nearest.
  QString text(double value) const;

  // The number a text holds, or none when it holds anything else, a fraction for an integer
  // format, or a number that is not finite.
  std::optional<double> parse(QStringView text) const;

 private:
  NumberKind kind_;
};

}  // namespace korvane
