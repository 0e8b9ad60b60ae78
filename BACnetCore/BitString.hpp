#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <vector>

#include "BACnetCore/Bytes.hpp"

namespace bacnet {

// A BACnet bit string, bit 0 first; any length including none.
struct BitString {
  std::vector<bool> bits;

  // The content octets on the wire: the number of unused bits in the last
  // octet, then the bits, bit 0 in the most significant position. No bits give
  // the single octet 00.
  Bytes contentOctets() const;
  // The reverse; none when the content is empty, the unused count exceeds 7, or
  // a content of one octet announces unused bits.
  static std::optional<BitString> fromContent(std::span<const std::uint8_t> content);

  friend bool operator==(const BitString&, const BitString&) = default;
};

// Prints the bits as 0 and 1, bit 0 first, e.g. {1010}.
std::ostream& operator<<(std::ostream& os, const BitString& bits);

}  // namespace bacnet
