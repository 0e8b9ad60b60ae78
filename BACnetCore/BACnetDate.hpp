#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace bacnet {

// A BACnet date. 255 in a field means "unspecified"; no other value is checked,
// so the special month and day codes pass through as numbers.
struct BACnetDate {
  std::uint8_t year = 0;  // years after 1900
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t weekday = 0;

  friend bool operator==(const BACnetDate&, const BACnetDate&) = default;

  // YYYY-MM-DD, unspecified fields as asterisks; the weekday is not shown.
  std::string description() const;
};

// A BACnet time of day; 255 in a field means "unspecified".
struct BACnetTime {
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t hundredths = 0;

  friend bool operator==(const BACnetTime&, const BACnetTime&) = default;

  // HH:MM:SS, plus .hh when the hundredths are neither 0 nor unspecified.
  std::string description() const;
};

std::ostream& operator<<(std::ostream& os, const BACnetDate& date);
std::ostream& operator<<(std::ostream& os, const BACnetTime& time);

}  // namespace bacnet
