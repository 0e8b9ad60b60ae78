#pragma once

#include <optional>
#include <variant>

#include "BACnetCore/BACnetDecodingError.hpp"

namespace bacnet {

// What a decoder gave: the value, or the kind of error it threw. Lets a table of cases hold
// both outcomes and compare them in one EXPECT_EQ.
template <typename Value, typename Decode>
std::variant<Value, BACnetDecodingError::Kind> decodingResult(Decode&& decode) {
  try {
    return decode();
  } catch (const BACnetDecodingError& error) {
    return error.kind();
  }
}

}  // namespace bacnet
