#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BACnetCore/HexNumber.hpp"

namespace bacnet {

// Octets as uppercase hexadecimal pairs, e.g. "0A 0B" (or "0A0B" with an empty separator).
inline std::string hexString(std::span<const std::uint8_t> octets, std::string_view separator = " ") {
  std::string text;
  for (const auto octet : octets) {
    if (!text.empty()) text += separator;
    text += hexDigits[octet >> 4];
    text += hexDigits[octet & 0xF];
  }
  return text;
}

// The names of the set bits among the first ones that have a name, in bit order, joined by ", ";
// `none` when no named bit is set.
template <typename Names>
std::string setBitNames(const std::vector<bool>& bits, const Names& names, std::string_view none) {
  std::string text;
  for (std::size_t bit = 0; bit < bits.size() && bit < std::size(names); ++bit) {
    if (!bits[bit]) continue;
    if (!text.empty()) text += ", ";
    text += names[bit];
  }
  return text.empty() ? std::string(none) : text;
}

// Typed addresses and ports lose surrounding spaces and tabs only: a line break left in a pasted
// text keeps it invalid rather than being silently accepted.
inline std::string_view trimmedSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace bacnet
