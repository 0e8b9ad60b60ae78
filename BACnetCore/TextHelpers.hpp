#pragma once

#include <string_view>

namespace bacnet {

inline constexpr char upperHexDigits[] = "0123456789ABCDEF";

// Typed addresses and ports lose surrounding spaces and tabs only: a line break left in a pasted
// text keeps it invalid rather than being silently accepted.
inline std::string_view trimmedSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace bacnet
