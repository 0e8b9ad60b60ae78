/*
 * Implements the object table as a vector in table order plus firstIndex_, a map from each packed
 * identifier to the position of its first holder. Edits that can move objects or change what
 * objectID() gives end with rebuildIndex, so the map never points at a stale position. Lookups by
 * id scan the vector and take the first match; lookups by identifier go through the map. New
 * numbers come from nextFreeInstance, which looks only at objects of the same kind.
 */
#include "Korvane/Model/ObjectList.hpp"

#include <algorithm>
#include <unordered_set>

#include "BACnetCore/BACnetNames.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::UUID;

ObjectList::ObjectList(std::vector<SimulatedObject> objects) : objects_(std::move(objects)) {
  rebuildIndex();
}

void ObjectList::rebuildIndex() {
  firstIndex_.clear();
  firstIndex_.reserve(objects_.size());
  for (std::size_t i = 0; i < objects_.size(); ++i)
    firstIndex_.try_emplace(objects_[i].objectID().packed(), i);
}

std::vector<SimulatedObject>::iterator ObjectList::find(const UUID& id) {
  return std::find_if(objects_.begin(), objects_.end(), [&](const SimulatedObject& o) { return o.id == id; });
}

const SimulatedObject* ObjectList::object(const UUID& id) const {
  const auto found =
      std::find_if(objects_.begin(), objects_.end(), [&](const SimulatedObject& o) { return o.id == id; });
  return found == objects_.end() ? nullptr : &*found;
}

std::optional<std::size_t> ObjectList::firstIndex(bacnet::ObjectID id) const {
  const auto found = firstIndex_.find(id.packed());
  if (found == firstIndex_.end()) return std::nullopt;
  return found->second;
}

std::uint32_t ObjectList::nextFreeInstance(ObjectKind kind, std::optional<UUID> leavingOut) const {
  std::unordered_set<std::uint32_t> used;
  for (const auto& object : objects_) {
    if (object.kind == kind && (!leavingOut || object.id != *leavingOut)) used.insert(object.instance);
  }
  // Numbers are tried upward from 1; with used = {1, 2, 4} the result is 3. The object whose id is
  // leavingOut is not counted as using its number.
  for (std::uint32_t n = 1; n <= bacnet::ObjectID::maxInstance; ++n) {
    if (!used.contains(n)) return n;
  }
  // Reached only when every number up to maxInstance is used, so the 1 returned then repeats an
  // existing number.
  return 1;
}

std::set<UUID> ObjectList::conflictingObjectIDs() const {
  std::set<UUID> conflicting;
  std::unordered_set<std::uint32_t> seen;
  for (const auto& object : objects_) {
    // insert reports false for an identifier already seen, so the first holder is never flagged
    // and every later one is: A, A, A flags the second and third.
    if (!seen.insert(object.objectID().packed()).second) conflicting.insert(object.id);
  }
  return conflicting;
}

SimulatedObject ObjectList::newObject(ObjectKind kind, std::uint32_t instance) {
  SimulatedObject object;
  object.kind = kind;
  object.instance = instance;
  object.name = l10n::Table::numbered(
      bacnet::BACnetNames::objectTypeShortName(simulator::objectType(kind).rawValue), instance);
  object.value = simulator::isMultiState(kind) ? 1 : 0;
  object.units = simulator::SimulatedObject::noUnits;
  return object;
}

UUID ObjectList::add(ObjectKind kind, std::optional<UUID> after) {
  // A template is used only when `after` names an existing object; an unknown id falls back to
  // appending an object of `kind`.
  auto templateObject = after ? find(*after) : objects_.end();
  const bool hasTemplate = templateObject != objects_.end();
  const ObjectKind newKind = hasTemplate ? templateObject->kind : kind;
  SimulatedObject added = newObject(newKind, nextFreeInstance(newKind));
  if (hasTemplate) {
    added.units = templateObject->units;
    if (simulator::isMultiState(newKind)) added.stateTexts = templateObject->stateTexts;
  }
  const UUID id = added.id;
  if (hasTemplate) {
    // templateObject is still valid here because the vector has not changed since find returned
    // it.
    objects_.insert(templateObject + 1, std::move(added));
  } else {
    objects_.push_back(std::move(added));
  }
  rebuildIndex();
  return id;
}

bool ObjectList::duplicate(const UUID& id) {
  const auto original = find(id);
  if (original == objects_.end()) return false;
  SimulatedObject copy = *original;
  // A fresh id keeps id lookups from reaching the copy instead of the original; the next free
  // number keeps it off its kind's used numbers unless all are taken.
  copy.id = UUID::random();
  copy.instance = nextFreeInstance(copy.kind);
  objects_.insert(original + 1, std::move(copy));
  rebuildIndex();
  return true;
}

void ObjectList::remove(const std::set<UUID>& ids) {
  // The index is rebuilt only when at least one object went; ids that match nothing are ignored.
  if (std::erase_if(objects_, [&](const SimulatedObject& o) { return ids.contains(o.id); }) > 0)
    rebuildIndex();
}

bool ObjectList::changeKind(const UUID& id, ObjectKind kind) {
  const auto found = find(id);
  if (found == objects_.end() || found->kind == kind) return false;
  SimulatedObject& changed = *found;
  // The object keeps its number when no other object of the new kind has it.
  const bool taken = std::any_of(objects_.begin(), objects_.end(), [&](const SimulatedObject& other) {
    return other.id != id && other.kind == kind && other.instance == changed.instance;
  });
  // nextFreeInstance leaves this object out, so its current number is not counted as used by
  // itself.
  if (taken) changed.instance = nextFreeInstance(kind, id);
  changed.kind = kind;
  // Multi-state values are raised to at least 1 before normalize fits them to the new kind: a
  // value of 0 becomes 1.
  const double value = simulator::isMultiState(kind) ? std::max(1.0, changed.value) : changed.value;
  changed.value = changed.normalize(value);
  // Non-analog kinds lose their units, and a counter, ramp or sine simulation is replaced by a
  // default Simulation.
  if (!simulator::isAnalog(kind)) {
    changed.units = simulator::SimulatedObject::noUnits;
    using Kind = simulator::Simulation::Kind;
    const Kind simulation = changed.simulation.kind;
    if (simulation == Kind::counter || simulation == Kind::ramp || simulation == Kind::sine) {
      changed.simulation = simulator::Simulation{};
    }
  }
  rebuildIndex();
  return true;
}

std::optional<double> ObjectList::setValue(const UUID& id, double value) {
  const auto found = find(id);
  if (found == objects_.end()) return std::nullopt;
  // Only the value changes, so the identifier index stays as it is.
  found->value = found->normalize(value);
  return found->value;
}

bool ObjectList::replace(const SimulatedObject& object) {
  const auto found = find(object.id);
  if (found == objects_.end()) return false;
  *found = object;
  // The replacement may carry another kind or number, so the index is rebuilt.
  rebuildIndex();
  return true;
}

bool ObjectList::setOutOfService(bacnet::ObjectID id, bool outOfService) {
  // Goes through firstIndex, so only the first holder of the identifier gets the flag; later
  // duplicates keep theirs.
  const auto index = firstIndex(id);
  if (!index || objects_[*index].outOfService == outOfService) return false;
  objects_[*index].outOfService = outOfService;
  return true;
}

std::optional<simulator::DeviceConfiguration> ObjectList::revisedDevice(
    const simulator::DeviceConfiguration& oldDevice, const std::vector<SimulatedObject>& oldObjects,
    const simulator::DeviceConfiguration& device, const std::vector<SimulatedObject>& objects) {
  if (!simulator::DeviceConfiguration::objectListChanged(oldDevice, oldObjects, device, objects))
    return std::nullopt;
  auto raised = device;
  ++raised.databaseRevision;  // unsigned: 4294967295 is followed by 0
  return raised;
}

}  // namespace korvane
