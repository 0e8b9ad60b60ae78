/*
 * Converts a bit vector to and from BACnet content octets, which are an unused-bit count followed
 * by the bits packed most significant first; fromContent reverses contentOctets.
 */
#include "BACnetCore/BitString.hpp"

#include <ostream>

namespace bacnet {

Bytes BitString::contentOctets() const {
  Bytes content(1 + (bits.size() + 7) / 8, 0);
  // For example, 10 bits need 1 + 2 = 3 octets with (8 - 2) % 8 = 6 unused bits; 8 bits give 0
  // unused, not 8.
  content[0] = static_cast<std::uint8_t>((8 - bits.size() % 8) % 8);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) content[1 + i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  }
  return content;
}

std::optional<BitString> BitString::fromContent(std::span<const std::uint8_t> content) {
  if (content.empty() || content[0] > 7 || (content.size() == 1 && content[0] != 0)) return std::nullopt;
  BitString bitString;
  // For example, 3 octets with 6 unused give 8 * 2 - 6 = 10 bits; the checks above keep this from
  // going negative.
  bitString.bits.resize(8 * (content.size() - 1) - content[0]);
  for (std::size_t i = 0; i < bitString.bits.size(); ++i) {
    bitString.bits[i] = content[1 + i / 8] & (0x80 >> (i % 8));
  }
  return bitString;
}

std::ostream& operator<<(std::ostream& os, const BitString& bits) {
  os << '{';
  for (bool bit : bits.bits) os << (bit ? '1' : '0');
  return os << '}';
}

}  // namespace bacnet
