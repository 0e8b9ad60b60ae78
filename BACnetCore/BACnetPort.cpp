#include "BACnetCore/BACnetPort.hpp"

#include <charconv>

#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet::BACnetPort {
namespace {

std::string normalized(std::string_view text) {
  std::string result(trimmedSpacesAndTabs(text));
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// The whole text as one number in the base, without sign; none when anything is left over or it
// does not fit (so arbitrarily long digit strings never wrap around).
std::optional<std::uint32_t> number(std::string_view digits, int base) {
  std::uint32_t value = 0;
  const auto end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
  if (digits.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> port(std::optional<std::uint32_t> value) {
  if (!value || *value == 0 || *value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

}  // namespace

std::optional<std::uint16_t> parse(std::string_view text) {
  const std::string upper = normalized(text);
  const std::string_view t = upper;
  if (t.size() == 4 && t.starts_with("BAC")) return port(number(t, 16));
  if (t.starts_with("0X")) {
    std::string_view digits = t.substr(2);
    // A minus sign reads only before zero, and zero is no port.
    if (digits.starts_with('-')) return std::nullopt;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    return port(number(digits, 16));
  }
  return port(number(t, 10));
}

std::optional<std::string> name(std::uint16_t port) {
  if (!range.contains(port)) return std::nullopt;
  // The name is the port itself in hexadecimal.
  const std::uint8_t octets[] = {static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port)};
  return hexString(octets, "");
}

std::optional<std::string> alternateText(std::string_view text) {
  const auto port = parse(text);
  if (!port) return std::nullopt;
  if (normalized(text).starts_with("BAC")) return decimal(*port);
  return name(*port);
}

}  // namespace bacnet::BACnetPort
