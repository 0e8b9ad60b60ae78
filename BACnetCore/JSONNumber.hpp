#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace bacnet {

// Reads a JSON integer into an unsigned type, rejecting fractions, negative
// numbers and numbers that do not fit instead of silently wrapping them.
template <typename T>
T readUnsignedJSON(const nlohmann::json& j) {
  if (!j.is_number_integer()) {
    throw nlohmann::json::type_error::create(
        302, "expected an unsigned integer, found " + std::string(j.type_name()), &j);
  }
  const bool negative = !j.is_number_unsigned() && j.get<std::int64_t>() < 0;
  if (negative || j.get<std::uint64_t>() > std::numeric_limits<T>::max()) {
    throw nlohmann::json::out_of_range::create(406, "number " + j.dump() + " is out of range", &j);
  }
  return static_cast<T>(j.get<std::uint64_t>());
}

}  // namespace bacnet
