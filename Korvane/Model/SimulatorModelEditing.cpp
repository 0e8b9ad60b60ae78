// Editing the object list (the rules are the list's own) and the change rule that follows every
// change of the device or the list.

#include "Korvane/Model/SimulatorModel.hpp"

namespace korvane {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::UUID;

const SimulatedObject* SimulatorModel::object(const UUID& id) const {
  return list_.object(id);
}

std::uint32_t SimulatorModel::nextFreeInstance(ObjectKind kind, std::optional<UUID> leavingOut) const {
  return list_.nextFreeInstance(kind, leavingOut);
}

std::set<UUID> SimulatorModel::conflictingObjectIDs() const {
  return list_.conflictingObjectIDs();
}

// Edits a copy, so the list changes only by one whole assignment and list_ is untouched until
// then.
UUID SimulatorModel::addObject(ObjectKind kind, std::optional<UUID> after) {
  requireMainThread();
  ObjectList edited = list_;
  const UUID id = edited.add(kind, after);
  assignList(std::move(edited));
  return id;
}

void SimulatorModel::duplicateObjects(const std::vector<UUID>& ids) {
  requireMainThread();
  // One assignment per copy, so each copy takes the next free number after the one before.
  for (const auto& id : ids) {
    ObjectList edited = list_;
    // An id the list cannot duplicate assigns nothing, and the loop goes on to the next id.
    if (edited.duplicate(id)) assignList(std::move(edited));
  }
}

void SimulatorModel::deleteObjects(const std::set<UUID>& ids) {
  requireMainThread();
  ObjectList edited = list_;
  edited.remove(ids);
  assignList(std::move(edited));
}

void SimulatorModel::changeKind(const UUID& id, ObjectKind kind) {
  requireMainThread();
  ObjectList edited = list_;
  // Only a kind change the list accepted is assigned.
  if (edited.changeKind(id, kind)) assignList(std::move(edited));
}

void SimulatorModel::setValue(const UUID& id, double value) {
  requireMainThread();
  ObjectList edited = list_;
  // The value as the list stored it for the object; none when no object has the id, and then
  // nothing changes.
  const auto stored = edited.setValue(id, value);
  if (!stored) return;
  const double fitted = *stored;
  // Read before the move, since edited is no longer usable after assignList takes it.
  const bacnet::ObjectID objectID = edited.object(id)->objectID();
  assignList(std::move(edited));
  // While running, the stored value also reaches the engine as a user write, after the list is
  // assigned.
  if (isRunning()) engine_->apply({{objectID, fitted}}, simulator::SimulatorEngine::ValueSource::user);
}

double SimulatorModel::displayValue(const SimulatedObject& object) const {
  // The engine's live present value wins while there is one for this object identifier; otherwise
  // the stored value, normalized by the object.
  if (const auto found = live_.find(object.objectID()); found != live_.end())
    return found->second.presentValue;
  return object.normalize(object.value);
}

std::optional<std::uint8_t> SimulatorModel::livePriority(const SimulatedObject& object) const {
  const auto found = live_.find(object.objectID());
  // The live active priority, or none when there is no live entry for the object.
  return found == live_.end() ? std::nullopt : found->second.activePriority;
}

// The change rule.

void SimulatorModel::deviceDidChange(const simulator::DeviceConfiguration& previous) {
  // An assignment that changed nothing starts nothing. The raisingRevision_ guard stops the
  // setDevice made inside raiseDatabaseRevisionIfNeeded from re-entering the rule.
  if (device_ == previous) return;
  if (raisingRevision_) return;
  raiseDatabaseRevisionIfNeeded(previous, objects());
}

void SimulatorModel::objectsDidChange(const std::vector<SimulatedObject>& previous) {
  if (objects() == previous) return;
  if (raisingRevision_) return;
  // While stopped, no engine is told anything; only the revision and the autosave follow.
  if (!isRunning()) {
    raiseDatabaseRevisionIfNeeded(device_, previous);
    return;
  }
  // A flag copied from the engine's report is already the engine's: nothing goes back to it.
  if (applyingReport_) {
    // With unchanged, the engine is updated only if the revision rose, never for the copied flags.
    raiseDatabaseRevisionIfNeeded(device_, previous, EngineDefinitions::unchanged);
    return;
  }
  // The user's flag changes are found by comparing the previous objects with the current ones,
  // before the revision raise sets the device.
  const auto writes = outOfService_.userWrites(previous, objects());
  raiseDatabaseRevisionIfNeeded(device_, previous);
  using ServiceState = simulator::SimulatorEngine::ServiceState;
  for (const auto& write : writes) {
    // Each flag change goes to the engine after raiseDatabaseRevisionIfNeeded has updated its
    // definitions.
    engine_->setOutOfService(write.outOfService ? ServiceState::outOfService : ServiceState::inService,
                             write.object);
  }
}

void SimulatorModel::raiseDatabaseRevisionIfNeeded(const simulator::DeviceConfiguration& oldDevice,
                                                   const std::vector<SimulatedObject>& oldObjects,
                                                   EngineDefinitions definitions) {
  // A new device when this change calls for a higher database revision, none otherwise.
  auto revised = ObjectList::revisedDevice(oldDevice, oldObjects, device_, objects());
  const bool raised = revised.has_value();
  if (revised) {
    // The flag makes the deviceDidChange that this setDevice causes return at once.
    raisingRevision_ = true;
    setDevice(std::move(*revised));
    raisingRevision_ = false;
  }
  // The engine gets the current device and definitions when the revision rose or the caller says
  // definitions changed.
  if (isRunning() && (raised || definitions == EngineDefinitions::changed))
    engine_->update(device_, outOfService_.definitions(objects()));
  // Every path through here schedules an autosave, raised or not.
  scheduleAutosave();
}

}  // namespace korvane
