/*
 * Compares two dotted version texts by number. versionParts splits each text into signed 64-bit
 * parts, and isVersion compares the two lists part by part from the left.
 */
#include "Korvane/Model/VersionNumber.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace korvane {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::int64_t partValue(std::string_view part) {
  std::string_view digits = part;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // A lone sign, or any non-digit such as the "b" in "2b", makes the whole part 0.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return 0;
  // from_chars takes a leading minus but not a plus; the minus stays so the smallest value fits.
  std::string_view number = part.front() == '+' ? digits : part;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A value beyond 64 bits gives result_out_of_range, and the part counts as 0.
  if (error != std::errc{} || end != number.data() + number.size()) return 0;
  return value;
}

std::vector<std::int64_t> versionParts(std::string_view version) {
  std::vector<std::int64_t> parts;
  while (!version.empty()) {
    const auto dot = version.find('.');
    const auto part = version.substr(0, dot);
    // Empty parts are skipped, so "1..2" gives {1, 2} and a trailing dot adds nothing.
    if (!part.empty()) parts.push_back(partValue(part));
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

bool isVersion(std::string_view candidate, std::string_view installed) {
  const auto newer = versionParts(candidate);
  const auto older = versionParts(installed);
  const auto length = std::max(newer.size(), older.size());
  for (std::size_t index = 0; index < length; ++index) {
    // The shorter list is padded with zeros: 1.2.0 against 1.2 compares 0 with 0.
    const std::int64_t left = index < newer.size() ? newer[index] : 0;
    const std::int64_t right = index < older.size() ? older[index] : 0;
    // The first differing part decides: in 1.10 against 1.2, 10 > 2 gives true.
    if (left != right) return left > right;
  }
  // Equal versions are not newer.
  return false;
}

}  // namespace korvane
