#include "SimulatorCore/SimulatedDevice.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace simulator {

using bacnet::ObjectID;

namespace {

// A COV increment from a definition: never negative, and not-a-number counts as 0.
double definedCOVIncrement(double increment) {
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
  runtime.base = after.normalize(previous.base);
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
  std::vector<Record> records;
  std::unordered_map<ObjectID, std::size_t> index;
  records.reserve(objects.size());
  index.reserve(objects.size());
  for (SimulatedObject& object : objects) {
    const ObjectID id = object.objectID();
    if (!index.try_emplace(id, records.size()).second) continue;  // the first of an identifier wins
    const Record* previous = find(id);
    Runtime runtime =
        previous ? carriedRuntime(previous->runtime, previous->definition, object) : freshRuntime(object);
    records.push_back({id, std::move(object), runtime});
  }
  records_ = std::move(records);
  index_ = std::move(index);
  std::erase_if(subscriptions_, [this](const Subscription& s) { return !index_.contains(s.object); });
}

const SimulatedDevice::Record* SimulatedDevice::find(ObjectID id) const {
  const auto found = index_.find(id);
  return found == index_.end() ? nullptr : &records_[found->second];
}

SimulatedDevice::Record* SimulatedDevice::find(ObjectID id) {
  return const_cast<Record*>(std::as_const(*this).find(id));
}

std::vector<ObjectID> SimulatedDevice::objectList() const {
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
  if (isInput(record.definition.kind)) return state;
  const auto slot = std::find_if(runtime.priorities.begin(), runtime.priorities.end(),
                                 [](const std::optional<double>& value) { return value.has_value(); });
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

void SimulatedDevice::setValue(double value, ObjectID id, bool respectingOutOfService) {
  Record* record = find(id);
  if (!record || (respectingOutOfService && record->runtime.outOfService)) return;
  record->runtime.base = record->definition.normalize(value);
}

void SimulatedDevice::setOutOfService(bool outOfService, ObjectID id) {
  if (Record* record = find(id)) record->runtime.outOfService = outOfService;
}

void SimulatedDevice::clearPriorities(ObjectID id) {
  if (Record* record = find(id)) record->runtime.priorities = {};
}

}  // namespace simulator
