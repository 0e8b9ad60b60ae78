#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bacnet {

// The digits of every hexadecimal text the system writes: numbers, octets, raw frames.
inline constexpr std::string_view hexDigits = "0123456789ABCDEF";

// A number as uppercase hexadecimal digits, at least `width` of them ("%0*X" without the C library).
inline std::string hexNumber(std::uint64_t value, std::size_t width) {
  std::string digits;
  do {
    digits.insert(digits.begin(), hexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0 || digits.size() < width);
  return digits;
}

}  // namespace bacnet
