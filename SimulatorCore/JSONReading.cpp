/*
 * Turns JSON text into a document and reads its fields strictly, with every problem thrown as a
 * JSONReadError that names the key at fault. parseJSON maps the library's exceptions onto that
 * error, and each jsonread reader checks the value's JSON type before converting it, so a wrong
 * type never reaches the library's own conversions.
 */
#include "SimulatorCore/JSONReading.hpp"

#include <cmath>
#include <string>

#include "BACnetCore/JSONNumber.hpp"

namespace simulator {

nlohmann::json parseJSON(std::string_view text) {
  // The parser's own message quotes the text it last read, which may be part of a
  // plain password from an older file; only the position is passed on.
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    // This catch must stay before the base json::exception one, since parse_error derives from it;
    // in the other order every syntax error would be reported as a number out of range.
    throw JSONReadError("not valid JSON (at byte " + std::to_string(error.byte) + ")");
  } catch (const nlohmann::json::exception&) {
    throw JSONReadError("not valid JSON (a number out of range)");
  }
}

namespace jsonread {

using nlohmann::json;

void fail(std::string_view key, std::string_view problem) {
  throw JSONReadError("\"" + std::string(key) + "\": " + std::string(problem));
}

const json& object(const json& value, std::string_view what) {
  if (!value.is_object()) fail(what, "expected an object");
  return value;
}

const json* member(const json& object, std::string_view key) {
  const auto found = object.find(key);
  // An explicit JSON null counts as absent, so {"description": null} gives optionalField's
  // fallback instead of failing the string check.
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

const json& required(const json& object, std::string_view key) {
  const json* value = member(object, key);
  if (value == nullptr) fail(key, "missing");
  return *value;
}

std::string string(const json& value, std::string_view key) {
  if (!value.is_string()) fail(key, "expected a string");
  return value.get<std::string>();
}

bool boolean(const json& value, std::string_view key) {
  if (!value.is_boolean()) fail(key, "expected true or false");
  return value.get<bool>();
}

double number(const json& value, std::string_view key) {
  if (!value.is_number()) fail(key, "expected a number");
  const double result = value.get<double>();
  if (!std::isfinite(result)) fail(key, "expected a finite number");
  return result;
}

std::uint32_t uint32(const json& value, std::string_view key) {
  try {
    return bacnet::readUnsignedJSON<std::uint32_t>(value);
  } catch (const json::exception&) {
    // Whatever the library throws is replaced by this message naming the key; fail never returns,
    // so control never falls off the end of the function.
    fail(key, "expected an integer from 0 to 4294967295");
  }
}

std::vector<std::string> strings(const json& value, std::string_view key) {
  if (!value.is_array()) fail(key, "expected an array of strings");
  std::vector<std::string> result;
  result.reserve(value.size());
  for (const json& element : value) result.push_back(string(element, key));
  return result;
}

}  // namespace jsonread

double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0;
}

}  // namespace simulator
