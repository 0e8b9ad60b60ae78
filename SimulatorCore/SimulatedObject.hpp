#pragma once

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "SimulatorCore/ObjectKind.hpp"
#include "SimulatorCore/Simulation.hpp"
#include "SimulatorCore/UUID.hpp"

namespace simulator {

// One object the user composed: one row of the object table.
struct SimulatedObject {
  // The engineering unit "no-units": what a new object and a kind without units carry.
  static constexpr std::uint32_t noUnits = 95;

  UUID id = UUID::random();  // the row's identity; never sent on the network
  ObjectKind kind = ObjectKind::analogInput;
  std::uint32_t instance = 0;  // only the low 22 bits reach the object identifier
  std::string name;
  double value = 0;
  std::uint32_t units = noUnits;
  std::string description;
  std::vector<std::string> stateTexts;  // multi-state kinds only
  bool outOfService = false;
  double covIncrement = 0.1;
  Simulation simulation;

  bacnet::ObjectID objectID() const;

  // Fits a typed, generated or applied number to the kind: non-finite numbers become 0,
  // binary kinds 0 or 1, multi-state kinds a state number from 1 to the number of states.
  double normalize(double number) const;
  // The fitted number as the BACnet value the device serves for it.
  bacnet::BACnetValue bacnetValue(double number) const;

  // The state texts, or "State 1" to "State 3" when fewer than two are given.
  std::vector<std::string> effectiveStateTexts() const;
  // The number of effective state texts, and one of them (`number` from 1 to that count),
  // without copying the others.
  std::size_t stateCount() const;
  std::string_view effectiveStateText(std::size_t number) const;

  friend bool operator==(const SimulatedObject&, const SimulatedObject&) = default;
};

std::ostream& operator<<(std::ostream& out, const SimulatedObject& object);

void to_json(nlohmann::json& json, const SimulatedObject& object);
// Every key is required. Throws JSONReadError.
void from_json(const nlohmann::json& json, SimulatedObject& object);

}  // namespace simulator
