#pragma once

#include <optional>
#include <type_traits>

namespace bacnet {

// The number behind a protocol enumeration.
template <typename E>
requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> rawValue(E value) {
  return static_cast<std::underlying_type_t<E>>(value);
}

// The case among `cases` with this number; none for a number that has no case, so that a received
// number never turns into an enumeration value without a name.
template <typename E, std::size_t N>
constexpr std::optional<E> caseWithRawValue(const E (&cases)[N], std::underlying_type_t<E> raw) {
  for (const E c : cases) {
    if (rawValue(c) == raw) return c;
  }
  return std::nullopt;
}

}  // namespace bacnet
