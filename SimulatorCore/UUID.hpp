#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace simulator {

// Identity of a table row. Written in upper case, read in either case.
struct UUID {
  std::array<std::uint8_t, 16> bytes{};

  // A fresh random (version 4) identifier.
  static UUID random();
  // The 36-character hyphenated form in either case; none for anything else.
  static std::optional<UUID> fromString(std::string_view text);

  std::string uuidString() const;

  friend bool operator==(const UUID&, const UUID&) = default;
  friend auto operator<=>(const UUID&, const UUID&) = default;
};

std::ostream& operator<<(std::ostream& out, const UUID& uuid);

}  // namespace simulator
