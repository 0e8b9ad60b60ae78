/*
 * Fits numbers to an object row's kind and turns them into the BACnet value the device serves,
 * supplies the state texts a multi-state row effectively has, and prints the row and reads and
 * writes it as JSON. normalize is the one place that fits a number, and bacnetValue always goes
 * through it, so its casts see only in-range numbers for binary and multi-state kinds. Whenever
 * fewer than two state texts are stored, the three defaults stand in for stateCount,
 * effectiveStateText and effectiveStateTexts alike.
 */
#include "SimulatorCore/SimulatedObject.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "SimulatorCore/JSONReading.hpp"

namespace simulator {

namespace {
constexpr std::array<std::string_view, 3> defaultStateTexts = {"State 1", "State 2", "State 3"};
}  // namespace

bacnet::ObjectID SimulatedObject::objectID() const {
  return bacnet::ObjectID(objectType(kind), instance);
}

std::size_t SimulatedObject::stateCount() const {
  return stateTexts.size() >= 2 ? stateTexts.size() : defaultStateTexts.size();
}

std::string_view SimulatedObject::effectiveStateText(std::size_t number) const {
  // at() throws std::out_of_range for a number of 0 or above the count, because number - 1 then
  // falls outside the texts.
  if (stateTexts.size() >= 2) return stateTexts.at(number - 1);
  return defaultStateTexts.at(number - 1);
}

std::vector<std::string> SimulatedObject::effectiveStateTexts() const {
  if (stateTexts.size() >= 2) return stateTexts;
  return {defaultStateTexts.begin(), defaultStateTexts.end()};
}

double SimulatedObject::normalize(double number) const {
  if (!std::isfinite(number)) number = 0;  // then fitted like 0, so a multi-state kind gets state 1
  if (isBinary(kind)) return number >= 0.5 ? 1 : 0;
  if (isAnalog(kind)) return number;
  // Multi-state numbers round to the nearest state and are held between 1 and the count: with
  // three states, 2.5 gives 3, 7 gives 3 and -4 gives 1.
  return std::clamp(std::round(number), 1.0, static_cast<double>(stateCount()));
}

bacnet::BACnetValue SimulatedObject::bacnetValue(double number) const {
  const double fitted = normalize(number);
  if (isBinary(kind)) return bacnet::BACnetValue::makeEnumerated(static_cast<std::uint32_t>(fitted));
  // Analog numbers are narrowed to float, as a BACnet Real carries them.
  if (isAnalog(kind)) return bacnet::BACnetValue::makeReal(static_cast<float>(fitted));
  return bacnet::BACnetValue::makeUnsigned(static_cast<std::uint64_t>(fitted));
}

std::ostream& operator<<(std::ostream& out, const SimulatedObject& object) {
  // Prints the stored value as it is, not fitted to the kind.
  return out << object.kind << " " << object.instance << " \"" << object.name << "\" = " << object.value;
}

void to_json(nlohmann::json& json, const SimulatedObject& object) {
  // stateTexts is written as stored, so an empty list stays empty rather than becoming the
  // defaults.
  json = {{"id", object.id.uuidString()},        {"kind", jsonName(object.kind)},
          {"instance", object.instance},         {"name", object.name},
          {"value", finiteOrZero(object.value)}, {"units", object.units},
          {"description", object.description},   {"stateTexts", object.stateTexts},
          {"outOfService", object.outOfService}, {"covIncrement", finiteOrZero(object.covIncrement)},
          {"simulation", object.simulation}};
}

void from_json(const nlohmann::json& json, SimulatedObject& object) {
  namespace read = jsonread;
  read::object(json, "object");
  const auto id = UUID::fromString(read::field(json, "id", read::string));
  if (!id) read::fail("id", "expected a UUID");
  const auto kind = objectKindFromJSONName(read::field(json, "kind", read::string));
  if (!kind) read::fail("kind", "unknown object kind");
  // The row is built whole and assigned only at the end, so a read that throws leaves object as it
  // was.
  object = SimulatedObject{
      *id,
      *kind,
      // Any unsigned 32-bit number; its low 22 bits name the object, and of two objects named
      // alike the first counts.
      read::field(json, "instance", read::uint32),
      read::field(json, "name", read::string),
      read::field(json, "value", read::number),
      read::field(json, "units", read::uint32),
      read::field(json, "description", read::string),
      read::field(json, "stateTexts", read::strings),
      read::field(json, "outOfService", read::boolean),
      read::field(json, "covIncrement", read::number),
      read::field(
          json, "simulation",
          read::nested("simulation", [](const nlohmann::json& value) { return value.get<Simulation>(); })),
  };
}

}  // namespace simulator
