#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace bacnet {

// Reads an unsigned integer of type T from JSON, refusing fractions, negatives and values beyond
// T instead of letting them wrap into a different address, port or number.
template <std::unsigned_integral T>
T jsonUnsigned(const nlohmann::json& j) {
  if (!j.is_number_integer()) {
    throw nlohmann::json::type_error::create(
        302, "expected an unsigned integer, got " + std::string(j.type_name()), &j);
  }
  if (!j.is_number_unsigned() || j.get<std::uint64_t>() > std::numeric_limits<T>::max()) {
    throw nlohmann::json::out_of_range::create(406, "number out of range: " + j.dump(), &j);
  }
  return static_cast<T>(j.get<std::uint64_t>());
}

}  // namespace bacnet
