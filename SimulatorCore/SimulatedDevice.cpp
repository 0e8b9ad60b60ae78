/*
 * Holds a device's objects, each with its definition, its run-time state and its last reported
 * state, indexed by identifier. update adjusts records in place when the identifier list is
 * unchanged; otherwise it rebuilds the records and index and carries each surviving object's
 * runtime over. Setters change a runtime and call touch, which tells the subscriptions and queues
 * the record's position once. takeStateChanges then reports only states that differ from the last
 * report. stateOf takes the present value from the first filled priority slot for every kind but
 * inputs.
 */
#include "SimulatorCore/SimulatedDevice.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace simulator {

using bacnet::ObjectID;

namespace {

// A COV increment from a definition: never negative, and not-a-number counts as 0.
double definedCOVIncrement(double increment) {
  // E.g. -1 gives 0, and not-a-number gives 0 because every comparison with it is false.
  return increment > 0 ? increment : 0;
}

SimulatedDevice::Runtime freshRuntime(const SimulatedObject& object) {
  SimulatedDevice::Runtime runtime;
  runtime.base = object.normalize(object.value);
  runtime.outOfService = object.outOfService;
  runtime.covIncrement = definedCOVIncrement(object.covIncrement);
  return runtime;
}

// A surviving object keeps what clients and the engine gave it; a field of the definition
// wins only when the user changed that field.
SimulatedDevice::Runtime carriedRuntime(const SimulatedDevice::Runtime& previous,
                                        const SimulatedObject& before, const SimulatedObject& after) {
  SimulatedDevice::Runtime runtime = previous;
  // The kept base value is normalized under the new definition rather than replaced by the
  // definition's value.
  runtime.base = after.normalize(previous.base);
  // E.g. a client took the object out of service and the user left that field alone: it stays out
  // of service.
  if (after.outOfService != before.outOfService) runtime.outOfService = after.outOfService;
  if (after.covIncrement != before.covIncrement)
    runtime.covIncrement = definedCOVIncrement(after.covIncrement);
  return runtime;
}

}  // namespace

SimulatedDevice::SimulatedDevice(DeviceConfiguration configuration, std::vector<SimulatedObject> objects) {
  update(std::move(configuration), std::move(objects));
}

void SimulatedDevice::update(DeviceConfiguration configuration, std::vector<SimulatedObject> objects) {
  configuration_ = std::move(configuration);
  // Any difference in count, order or identity of identifiers forces a rebuild.
  const bool sameIdentifiers = objects.size() == records_.size() &&
                               std::equal(objects.begin(), objects.end(), records_.begin(),
                                          [](const SimulatedObject& object, const Record& record) {
                                            return object.objectID() == record.id;
                                          });
  if (sameIdentifiers) {
    updateInPlace(objects);
  } else {
    rebuild(objects);
  }
}

// The usual edit: the same identifiers in the same order (so no duplicates either), some
// definitions changed. Only those are replaced; the index stays as it is.
void SimulatedDevice::updateInPlace(std::vector<SimulatedObject>& objects) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    Record& record = records_[i];
    if (objects[i] == record.definition) continue;
    const Runtime runtime = carriedRuntime(record.runtime, record.definition, objects[i]);
    record.definition = std::move(objects[i]);
    // A definition change that leaves the runtime equal neither touches the record nor tells the
    // subscriptions.
    if (runtime == record.runtime) continue;
    record.runtime = runtime;
    touch(record);
  }
}

void SimulatedDevice::rebuild(std::vector<SimulatedObject>& objects) {
  std::vector<Record> records;
  std::unordered_map<ObjectID, std::size_t> index;
  records.reserve(objects.size());
  index.reserve(objects.size());
  for (SimulatedObject& object : objects) {
    const ObjectID id = object.objectID();
    if (!index.try_emplace(id, records.size()).second) continue;  // the first of an identifier wins
    // find still searches the old index and records, which are replaced only after the loop.
    Record* previous = find(id);
    if (!previous) {
      // New objects are reported, and may be due for a subscription made before they left.
      Runtime runtime = freshRuntime(object);
      // With reported empty, the first takeStateChanges after this always reports the object.
      records.push_back({id, std::move(object), runtime, std::nullopt, true});
      continue;
    }
    const Runtime runtime = carriedRuntime(previous->runtime, previous->definition, object);
    // A record touched but not yet reported stays touched, so its pending change survives the move
    // to a new position.
    const bool changed = previous->touched || runtime != previous->runtime;
    records.push_back({id, std::move(object), runtime, std::move(previous->reported), changed});
  }
  records_ = std::move(records);
  index_ = std::move(index);
  touched_.clear();
  // touched_ holds positions, which the rebuild changed, so it is refilled from the marks.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].touched) touched_.push_back(i);
  }
  if (!touched_.empty()) subscriptions_.objectChanged();
  // keepObjects is given a test of whether an identifier is still in the new index.
  subscriptions_.keepObjects([this](ObjectID id) { return index_.contains(id); });
}

void SimulatedDevice::touch(Record& record) {
  // Subscriptions are told of every change, even when the record is already queued.
  subscriptions_.objectChanged();
  if (record.touched) return;
  record.touched = true;
  // The position is the record's offset in records_, valid until the next rebuild.
  touched_.push_back(static_cast<std::size_t>(&record - records_.data()));
}

std::vector<std::pair<ObjectID, ObjectState>> SimulatedDevice::takeStateChanges() {
  std::vector<std::pair<ObjectID, ObjectState>> changes;
  for (const std::size_t position : touched_) {
    Record& record = records_[position];
    record.touched = false;
    const ObjectState state = stateOf(record);
    // A change undone before this call, e.g. a value going from 5 to 7 and back to 5, is not
    // reported.
    if (record.reported == state) continue;
    record.reported = state;
    changes.emplace_back(record.id, state);
  }
  touched_.clear();
  return changes;
}

const SimulatedDevice::Record* SimulatedDevice::find(ObjectID id) const {
  const auto found = index_.find(id);
  return found == index_.end() ? nullptr : &records_[found->second];
}

SimulatedDevice::Record* SimulatedDevice::find(ObjectID id) {
  // Reuses the const lookup and takes const off its result.
  return const_cast<Record*>(std::as_const(*this).find(id));
}

std::vector<ObjectID> SimulatedDevice::objectList() const {
  // The device's own identifier comes first, then the objects in definition order.
  std::vector<ObjectID> list{deviceID()};
  list.reserve(records_.size() + 1);
  for (const Record& record : records_) list.push_back(record.id);
  return list;
}

const SimulatedObject* SimulatedDevice::definition(ObjectID id) const {
  const Record* record = find(id);
  return record ? &record->definition : nullptr;
}

const SimulatedDevice::Runtime* SimulatedDevice::runtime(ObjectID id) const {
  const Record* record = find(id);
  return record ? &record->runtime : nullptr;
}

ObjectState SimulatedDevice::stateOf(const Record& record) {
  const Runtime& runtime = record.runtime;
  ObjectState state{runtime.base, std::nullopt, runtime.outOfService};
  // Inputs report their base value with no active priority.
  if (isInput(record.definition.kind)) return state;
  // Slot 0 holds priority 1 and the first filled slot wins: with slots for priorities 8 and 16
  // filled, the value and activePriority come from 8.
  const auto slot = std::find_if(runtime.priorities.begin(), runtime.priorities.end(),
                                 [](const std::optional<double>& value) { return value.has_value(); });
  // With every slot empty, the base value is reported.
  if (slot == runtime.priorities.end()) return state;
  state.presentValue = **slot;
  state.activePriority = static_cast<std::uint8_t>(slot - runtime.priorities.begin() + 1);
  return state;
}

std::optional<double> SimulatedDevice::presentValue(ObjectID id) const {
  const Record* record = find(id);
  if (!record) return std::nullopt;
  return stateOf(*record).presentValue;
}

std::optional<ObjectState> SimulatedDevice::state(ObjectID id) const {
  const Record* record = find(id);
  if (!record) return std::nullopt;
  return stateOf(*record);
}

std::unordered_map<ObjectID, ObjectState> SimulatedDevice::states() const {
  std::unordered_map<ObjectID, ObjectState> result;
  result.reserve(records_.size());
  for (const Record& record : records_) result.emplace(record.id, stateOf(record));
  return result;
}

void SimulatedDevice::setValue(double value, ObjectID id, ValueSource source) {
  Record* record = find(id);
  // Simulation values are ignored for objects out of service; user values are always applied.
  if (!record || (source == ValueSource::simulation && record->runtime.outOfService)) return;
  // The value is normalized before the comparison, so one that normalizes to the current base
  // touches nothing.
  const double previous = std::exchange(record->runtime.base, record->definition.normalize(value));
  if (record->runtime.base != previous) touch(*record);
}

void SimulatedDevice::setOutOfService(ServiceState state, ObjectID id) {
  const bool outOfService = state == ServiceState::outOfService;
  Record* record = find(id);
  if (!record || record->runtime.outOfService == outOfService) return;
  record->runtime.outOfService = outOfService;
  touch(*record);
}

void SimulatedDevice::clearPriorities(ObjectID id) {
  Record* record = find(id);
  // A default Runtime's priorities are all empty, so an object with no slot set is not touched.
  if (!record || record->runtime.priorities == Runtime{}.priorities) return;
  record->runtime.priorities = {};
  touch(*record);
}

}  // namespace simulator
