/*
 * Reads and edits simulated objects by id, so an edit always applies to whatever the model holds
 * under that id right now. write copies the object, lets the caller change the copy, and hands it
 * to the model only when it differs.
 */
#include "Korvane/Views/ObjectBinding.hpp"

#include <algorithm>

#include "BACnetCore/ObjectID.hpp"
#include "Korvane/Model/SimulatorModel.hpp"

namespace korvane::ObjectBinding {

simulator::SimulatedObject read(const SimulatorModel& model, const simulator::UUID& id) {
  if (const auto* object = model.object(id)) return *object;
  // An object with only its id set stands in for one the model no longer has.
  simulator::SimulatedObject fallback;
  fallback.id = id;
  return fallback;
}

void write(SimulatorModel& model, const simulator::UUID& id,
           const std::function<void(simulator::SimulatedObject&)>& change) {
  const auto* current = model.object(id);
  if (current == nullptr) return;
  simulator::SimulatedObject edited = *current;
  change(edited);
  if (edited == *current) return;
  model.replaceObject(edited);
}

// Typed numbers below zero become 0 (for example −5 gives 0), and numbers above the largest
// instance become that largest instance.
std::uint32_t clampInstance(std::int64_t typed) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(typed, 0, bacnet::ObjectID::maxInstance));
}

}  // namespace korvane::ObjectBinding
