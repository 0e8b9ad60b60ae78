/*
 * Backs the Priority column. The active priority is the model's live priority, and a release
 * clears the engine's priority slots only while the model runs.
 */
#include "Korvane/Views/PriorityCell.hpp"

#include "Korvane/Model/SimulatorModel.hpp"

namespace korvane::PriorityCell {

std::optional<std::uint8_t> activePriority(const SimulatorModel& model,
                                           const simulator::SimulatedObject& object) {
  return model.livePriority(object);
}

void releasePriorities(SimulatorModel& model, const simulator::SimulatedObject& object) {
  if (!model.isRunning()) return;
  model.engine().clearPriorities(object.objectID());
}

}  // namespace korvane::PriorityCell
