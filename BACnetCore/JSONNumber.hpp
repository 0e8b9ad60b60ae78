#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace bacnet {

// Reads a JSON integer into an unsigned type, rejecting fractions, negative
// numbers and numbers that do not fit instead of silently wrapping them. A whole
// number written with a decimal point or an exponent (1234.0, 1.234e3) is the
// same integer: many JSON writers hold every number as a double.
template <typename T>
T readUnsignedJSON(const nlohmann::json& j) {
  static_assert(std::numeric_limits<T>::is_integer && !std::numeric_limits<T>::is_signed);
  if (j.is_number_float()) {
    const double number = j.get<double>();
    if (!std::isfinite(number) || std::trunc(number) != number) {
      throw nlohmann::json::type_error::create(302, "expected an unsigned integer, found " + j.dump(), &j);
    }
    // 2 to the power of the type's bits: the first whole number beyond it, exact as a double.
    if (number < 0 || number >= std::ldexp(1.0, std::numeric_limits<T>::digits)) {
      throw nlohmann::json::out_of_range::create(406, "number " + j.dump() + " is out of range", &j);
    }
    return static_cast<T>(number);
  }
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
