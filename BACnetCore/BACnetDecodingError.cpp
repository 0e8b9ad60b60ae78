/*
 * Names each error kind by its what() text and streams a bare kind by wrapping it in an error.
 */
#include "BACnetCore/BACnetDecodingError.hpp"

#include <ostream>

namespace bacnet {

const char* BACnetDecodingError::what() const noexcept {
  return kind_ == Kind::truncated ? "truncated" : "malformed";
}

std::ostream& operator<<(std::ostream& os, BACnetDecodingError::Kind kind) {
  return os << BACnetDecodingError(kind).what();
}

}  // namespace bacnet
