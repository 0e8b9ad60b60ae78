#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bacnet {

// The UDP port notation of the user interface and the project: decimal, "0x" hexadecimal,
// or "BAC0" to "BACF" for the sixteen ports 0xBAC0 to 0xBACF.
namespace BACnetPort {

struct Range {
  std::uint16_t lowerBound;
  std::uint16_t upperBound;
  constexpr bool contains(std::uint16_t port) const { return port >= lowerBound && port <= upperBound; }
};

inline constexpr std::uint16_t standard = 0xBAC0;
inline constexpr Range range{0xBAC0, 0xBACF};

std::optional<std::uint16_t> parse(std::string_view text);
// "BAC0" to "BACF" for a port in `range`, none otherwise.
std::optional<std::string> name(std::uint16_t port);
// The same port in the other notation, for the readout beside what the user typed.
std::optional<std::string> alternateText(std::string_view text);

}  // namespace BACnetPort
}  // namespace bacnet
