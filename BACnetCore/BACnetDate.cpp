#include "BACnetCore/BACnetDate.hpp"

#include <ostream>

#include "BACnetCore/NumberText.hpp"

namespace bacnet {

namespace {

constexpr std::uint8_t unspecified = 255;

std::string field(std::uint64_t value, bool isUnspecified, std::size_t width) {
  return isUnspecified ? std::string(width, '*') : zeroPadded(value, width);
}

std::string twoDigits(std::uint8_t value) {
  return field(value, value == unspecified, 2);
}

}  // namespace

std::string BACnetDate::description() const {
  return field(1900u + year, year == unspecified, 4) + '-' + twoDigits(month) + '-' + twoDigits(day);
}

std::string BACnetTime::description() const {
  std::string text = twoDigits(hour) + ':' + twoDigits(minute) + ':' + twoDigits(second);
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
