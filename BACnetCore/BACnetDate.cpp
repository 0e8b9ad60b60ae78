/*
 * Formats a BACnetDate as year-month-day and a BACnetTime as hours:minutes:seconds, building both
 * from ValueFormatter::paddedNumber, and streams each through its description.
 */
#include "BACnetCore/BACnetDate.hpp"

#include <ostream>

#include "BACnetCore/ValueFormatter.hpp"

namespace bacnet {

namespace {

// Marks an unspecified field; here it only keeps a hundredths of 255 from adding a fraction.
constexpr std::uint8_t unspecified = 255;

std::string twoDigits(std::uint8_t value) {
  return ValueFormatter::paddedNumber(value, 2);
}

}  // namespace

std::string BACnetDate::description() const {
  return ValueFormatter::paddedNumber(year, 4, 1900) + '-' + twoDigits(month) + '-' + twoDigits(day);
}

std::string BACnetTime::description() const {
  std::string text = twoDigits(hour) + ':' + twoDigits(minute) + ':' + twoDigits(second);
  // Example: hundredths 0 or 255 leave only HH:MM:SS; any other value appends a dot and two
  // digits.
  if (hundredths != 0 && hundredths != unspecified) text += '.' + twoDigits(hundredths);
  return text;
}

std::ostream& operator<<(std::ostream& os, const BACnetDate& date) {
  return os << date.description();
}
std::ostream& operator<<(std::ostream& os, const BACnetTime& time) {
  return os << time.description();
}

}  // namespace bacnet
