#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace bacnet {

// Decimal text of a number (shortest round-trip form for floating point) without the C library's locale,
// which a desktop application switches to the user's (grouping, separators).
template <typename Number>
std::string decimal(Number value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// At least `width` digits, padded with leading zeros.
inline std::string zeroPadded(std::uint64_t value, std::size_t width) {
  std::string digits = decimal(value);
  return digits.size() >= width ? digits : std::string(width - digits.size(), '0') + digits;
}

}  // namespace bacnet
