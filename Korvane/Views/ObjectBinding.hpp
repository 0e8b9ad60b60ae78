#pragma once

#include <cstdint>
#include <functional>

#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

class SimulatorModel;

// Every edit in the object table reaches the model through the row's object id, never through the
// copy the row was drawn from, so an edit made while the list changes lands on the right object.
namespace ObjectBinding {

// The object with the id, or a default object when the row is being removed.
simulator::SimulatedObject read(const SimulatorModel& model, const simulator::UUID& id);

// Applies `change` to the object with the id and stores the list, which runs the model's change
// rule; nothing when no object has the id or the change leaves the object as it was.
void write(SimulatorModel& model, const simulator::UUID& id,
           const std::function<void(simulator::SimulatedObject&)>& change);

// The instance a number typed into the No. column stores: the full 22-bit range.
std::uint32_t clampInstance(std::int64_t typed);

}  // namespace ObjectBinding

}  // namespace korvane
