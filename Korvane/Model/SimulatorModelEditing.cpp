// Editing the object list and the change rule that follows every change of the device or the list.

#include <unordered_set>

#include "BACnetCore/BACnetNames.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::UUID;

namespace {

constexpr std::uint32_t noUnits = 95;

SimulatedObject newObject(ObjectKind kind, std::uint32_t instance) {
  SimulatedObject object;
  object.kind = kind;
  object.instance = instance;
  object.name = l10n::Table::numbered(
      bacnet::BACnetNames::objectTypeShortName(simulator::objectType(kind).rawValue), instance);
  object.value = simulator::isMultiState(kind) ? 1 : 0;
  object.units = noUnits;
  return object;
}

std::vector<SimulatedObject>::iterator findObject(std::vector<SimulatedObject>& objects, const UUID& id) {
  return std::find_if(objects.begin(), objects.end(), [&](const SimulatedObject& o) { return o.id == id; });
}

}  // namespace

void SimulatorModel::rebuildFirstObjectIndex() {
  firstObjectIndex_.clear();
  firstObjectIndex_.reserve(objects_.size());
  for (std::size_t i = 0; i < objects_.size(); ++i)
    firstObjectIndex_.try_emplace(objects_[i].objectID().packed(), i);
}

const SimulatedObject* SimulatorModel::object(const UUID& id) const {
  const auto found =
      std::find_if(objects_.begin(), objects_.end(), [&](const SimulatedObject& o) { return o.id == id; });
  return found == objects_.end() ? nullptr : &*found;
}

std::uint32_t SimulatorModel::nextFreeInstance(ObjectKind kind, std::optional<UUID> leavingOut) const {
  std::unordered_set<std::uint32_t> used;
  for (const auto& object : objects_) {
    if (object.kind == kind && (!leavingOut || object.id != *leavingOut)) used.insert(object.instance);
  }
  for (std::uint32_t n = 1; n <= bacnet::ObjectID::maxInstance; ++n) {
    if (!used.contains(n)) return n;
  }
  return 1;
}

UUID SimulatorModel::addObject(ObjectKind kind, std::optional<UUID> after) {
  requireMainThread();
  auto objects = objects_;
  auto templateObject = after ? findObject(objects, *after) : objects.end();
  const bool hasTemplate = templateObject != objects.end();
  const ObjectKind newKind = hasTemplate ? templateObject->kind : kind;
  SimulatedObject added = newObject(newKind, nextFreeInstance(newKind));
  if (hasTemplate) {
    added.units = templateObject->units;
    if (simulator::isMultiState(newKind)) added.stateTexts = templateObject->stateTexts;
  }
  const UUID id = added.id;
  if (hasTemplate) {
    objects.insert(templateObject + 1, std::move(added));
  } else {
    objects.push_back(std::move(added));
  }
  setObjects(std::move(objects));
  return id;
}

void SimulatorModel::duplicateObjects(const std::vector<UUID>& ids) {
  requireMainThread();
  for (const auto& id : ids) {
    auto objects = objects_;
    auto original = findObject(objects, id);
    if (original == objects.end()) continue;
    SimulatedObject copy = *original;
    copy.id = UUID::random();
    copy.instance = nextFreeInstance(copy.kind);
    objects.insert(original + 1, std::move(copy));
    setObjects(std::move(objects));
  }
}

void SimulatorModel::deleteObjects(const std::set<UUID>& ids) {
  requireMainThread();
  auto objects = objects_;
  std::erase_if(objects, [&](const SimulatedObject& o) { return ids.contains(o.id); });
  setObjects(std::move(objects));
}

void SimulatorModel::changeKind(const UUID& id, ObjectKind kind) {
  requireMainThread();
  auto objects = objects_;
  auto found = findObject(objects, id);
  if (found == objects.end() || found->kind == kind) return;
  SimulatedObject& changed = *found;
  // The object keeps its number when no other object of the new kind has it.
  const bool taken = std::any_of(objects.begin(), objects.end(), [&](const SimulatedObject& other) {
    return other.id != id && other.kind == kind && other.instance == changed.instance;
  });
  if (taken) changed.instance = nextFreeInstance(kind, id);
  changed.kind = kind;
  const double value = simulator::isMultiState(kind) ? std::max(1.0, changed.value) : changed.value;
  changed.value = changed.normalize(value);
  if (!simulator::isAnalog(kind)) {
    changed.units = noUnits;
    using Kind = simulator::Simulation::Kind;
    const Kind simulation = changed.simulation.kind;
    if (simulation == Kind::counter || simulation == Kind::ramp || simulation == Kind::sine) {
      changed.simulation = simulator::Simulation{};
    }
  }
  setObjects(std::move(objects));
}

void SimulatorModel::setValue(const UUID& id, double value) {
  requireMainThread();
  auto objects = objects_;
  auto found = findObject(objects, id);
  if (found == objects.end()) return;
  const double fitted = found->normalize(value);
  found->value = fitted;
  const bacnet::ObjectID objectID = found->objectID();
  setObjects(std::move(objects));
  if (isRunning()) engine_->apply({{objectID, fitted}}, simulator::SimulatorEngine::ValueSource::user);
}

double SimulatorModel::displayValue(const SimulatedObject& object) const {
  if (const auto found = live_.find(object.objectID()); found != live_.end())
    return found->second.presentValue;
  return object.normalize(object.value);
}

std::optional<std::uint8_t> SimulatorModel::livePriority(const SimulatedObject& object) const {
  const auto found = live_.find(object.objectID());
  return found == live_.end() ? std::nullopt : found->second.activePriority;
}

std::set<UUID> SimulatorModel::conflictingObjectIDs() const {
  std::set<UUID> conflicting;
  std::unordered_set<std::uint32_t> seen;
  for (const auto& object : objects_) {
    if (!seen.insert(object.objectID().packed()).second) conflicting.insert(object.id);
  }
  return conflicting;
}

// The change rule.

void SimulatorModel::deviceDidChange(const simulator::DeviceConfiguration& previous) {
  if (device_ == previous) return;
  if (raisingRevision_) return;
  raiseDatabaseRevisionIfNeeded(previous, objects_);
}

void SimulatorModel::objectsDidChange(const std::vector<SimulatedObject>& previous) {
  if (objects_ == previous) return;
  if (raisingRevision_) return;
  if (isRunning() && !applyingReport_) {
    // The flags the user changed are awaited back from the engine before its reports count again.
    std::unordered_map<std::uint32_t, bool> before;
    for (const auto& object : previous) before.try_emplace(object.objectID().packed(), object.outOfService);
    for (const auto& [packed, index] : firstObjectIndex_) {
      const auto old = before.find(packed);
      const bool flag = objects_[index].outOfService;
      if (old != before.end() && old->second != flag) awaitedOutOfService_[packed] = flag;
    }
  }
  raiseDatabaseRevisionIfNeeded(device_, previous);
}

void SimulatorModel::raiseDatabaseRevisionIfNeeded(const simulator::DeviceConfiguration& oldDevice,
                                                   const std::vector<SimulatedObject>& oldObjects) {
  if (simulator::DeviceConfiguration::objectListChanged(oldDevice, oldObjects, device_, objects_)) {
    auto raised = device_;
    ++raised.databaseRevision;  // unsigned: 4294967295 is followed by 0
    raisingRevision_ = true;
    setDevice(std::move(raised));
    raisingRevision_ = false;
  }
  if (isRunning()) engine_->update(device_, objects_);
  scheduleAutosave();
}

}  // namespace korvane
