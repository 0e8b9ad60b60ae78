#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

class SimulatorModel;

// The Priority column: the active command priority of a commanded object, which a click releases.
namespace PriorityCell {

// The priority a client commands the object at, while running.
std::optional<std::uint8_t> activePriority(const SimulatorModel& model,
                                           const simulator::SimulatedObject& object);
// Empties every priority slot of the object in the running device. The cell turns back into the
// dash when the engine reports the new state, not at the click. Nothing while stopped.
void releasePriorities(SimulatorModel& model, const simulator::SimulatedObject& object);

}  // namespace PriorityCell

}  // namespace korvane
