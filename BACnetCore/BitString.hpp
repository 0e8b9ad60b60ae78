#pragma once

#include <iosfwd>
#include <vector>

namespace bacnet {

// A BACnet bit string, bit 0 first; any length including none.
struct BitString {
  std::vector<bool> bits;

  friend bool operator==(const BitString&, const BitString&) = default;
};

// Prints the bits as 0 and 1, bit 0 first, e.g. {1010}.
std::ostream& operator<<(std::ostream& os, const BitString& bits);

}  // namespace bacnet
