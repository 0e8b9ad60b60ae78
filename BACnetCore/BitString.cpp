#include "BACnetCore/BitString.hpp"

#include <ostream>

namespace bacnet {

std::ostream& operator<<(std::ostream& os, const BitString& bits) {
  os << '{';
  for (bool bit : bits.bits) os << (bit ? '1' : '0');
  return os << '}';
}

}  // namespace bacnet
