/*
 * Turns hexadecimal text into octets for tests, pairing digits high then low and throwing on any
 * other non-blank character or on a last digit left without a partner.
 */
#pragma once

#include <cctype>
#include <stdexcept>
#include <string_view>

#include "BACnetCore/Bytes.hpp"

namespace bacnet::test {

// Octets from hexadecimal text such as "0C 00 80"; blanks are ignored.
inline Bytes hex(std::string_view text) {
  Bytes bytes;
  // Negative while no high digit waits for its partner.
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("not hexadecimal");
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
    if (high < 0) {
      high = digit;
    } else {
      // "0C" gives 0 << 4 | 12, the octet 12.
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hexadecimal digits");
  return bytes;
}

}  // namespace bacnet::test
