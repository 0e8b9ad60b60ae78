#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// The one error of reading a definition from JSON: a missing key, a wrong JSON type, a
// number out of range or not finite, an unknown kind. The message names the key and
// is fit to show to the user; it never holds a password.
class JSONReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses JSON text; a syntax error or a number beyond the double range is a JSONReadError.
nlohmann::json parseJSON(std::string_view text);

// Strict field readers shared by the definition types. nlohmann's own `get<>` narrows
// integers silently and accepts what we must refuse, so numbers are checked here.
namespace jsonread {

// The value must be a JSON object; `what` names it in the error.
const nlohmann::json& object(const nlohmann::json& value, std::string_view what);

// The member under `key`, or null when it is absent or JSON null.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);
// The member under `key`; absent or null is an error.
const nlohmann::json& required(const nlohmann::json& object, std::string_view key);

std::string string(const nlohmann::json& value, std::string_view key);
bool boolean(const nlohmann::json& value, std::string_view key);
// A finite number.
double number(const nlohmann::json& value, std::string_view key);
// An integer from 0 to 4294967295, in any JSON notation (5, 5.0, 0.5e1); a fraction is refused.
std::uint32_t uint32(const nlohmann::json& value, std::string_view key);
std::vector<std::string> strings(const nlohmann::json& value, std::string_view key);

[[noreturn]] void fail(std::string_view key, std::string_view problem);

// A required member read with `read(value, key)`.
template <typename Read>
auto field(const nlohmann::json& object, std::string_view key, Read read) {
  return read(required(object, key), key);
}

// Prefixes the error of reading a nested object with the key that holds it.
template <typename Read>
auto nested(std::string_view key, Read read) {
  return [key, read](const nlohmann::json& value, std::string_view) {
    try {
      return read(value);
    } catch (const JSONReadError& error) {
      throw JSONReadError("in \"" + std::string(key) + "\", " + error.what());
    }
  };
}

// An optional member read with `read(value, key)`; absent or null gives the fallback.
template <typename Read, typename T>
T optionalField(const nlohmann::json& object, std::string_view key, Read read, T fallback) {
  const nlohmann::json* value = member(object, key);
  return value != nullptr ? T(read(*value, key)) : fallback;
}

}  // namespace jsonread

// Non-finite numbers have no JSON form (the writer would put null, which no reader
// takes back); they are written as 0, as the value fitting treats them.
double finiteOrZero(double value);

}  // namespace simulator
