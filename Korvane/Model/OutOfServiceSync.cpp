/*
 * Implements the out-of-service bookkeeping with two maps keyed by packed identifier:
 * definitionFlags_ holds the flag each engine definition carries, awaited_ the user writes the
 * engine has not reported back yet. started seeds the first map from the engine's initial list and
 * empties the second; stopped empties both. definitions, userWrites and report then keep both maps
 * current as the stored list changes and reports arrive.
 */
#include "Korvane/Model/OutOfServiceSync.hpp"

#include <unordered_set>

namespace korvane {

using simulator::SimulatedObject;

namespace {

std::unordered_map<std::uint32_t, bool> firstFlags(const std::vector<SimulatedObject>& objects) {
  std::unordered_map<std::uint32_t, bool> flags;
  flags.reserve(objects.size());
  // try_emplace keeps the first object's flag for each identifier, so duplicates later in the list
  // never override it.
  for (const auto& object : objects) flags.try_emplace(object.objectID().packed(), object.outOfService);
  return flags;
}

}  // namespace

void OutOfServiceSync::started(const std::vector<SimulatedObject>& objects) {
  definitionFlags_ = firstFlags(objects);
  awaited_.clear();
}

void OutOfServiceSync::stopped() {
  definitionFlags_.clear();
  awaited_.clear();
}

std::vector<SimulatedObject> OutOfServiceSync::definitions(std::vector<SimulatedObject> objects) {
  std::unordered_set<std::uint32_t> present;
  present.reserve(objects.size());
  for (auto& object : objects) {
    const std::uint32_t packed = object.objectID().packed();
    present.insert(packed);
    // A new identifier's definition seeds the engine's flag; duplicates follow the first.
    object.outOfService = definitionFlags_.try_emplace(packed, object.outOfService).first->second;
  }
  // An identifier that left is new to the engine when it comes back.
  std::erase_if(definitionFlags_, [&](const auto& entry) { return !present.contains(entry.first); });
  // A write still awaited for an identifier that left the list is dropped with it.
  std::erase_if(awaited_, [&](const auto& entry) { return !present.contains(entry.first); });
  return objects;
}

std::vector<OutOfServiceSync::Write> OutOfServiceSync::userWrites(
    const std::vector<SimulatedObject>& previous, const std::vector<SimulatedObject>& current) {
  const auto before = firstFlags(previous);
  std::vector<Write> writes;
  std::unordered_set<std::uint32_t> seen;
  for (const auto& object : current) {
    const std::uint32_t packed = object.objectID().packed();
    // Only the first object of an identifier is compared; later duplicates are skipped.
    if (!seen.insert(packed).second) continue;
    const auto old = before.find(packed);
    // An identifier new to the list brings its flag in its definition.
    if (old == before.end() || old->second == object.outOfService) continue;
    writes.push_back({object.objectID(), object.outOfService});
    // From here on, report ignores engine reports for this identifier until one carries this flag.
    awaited_[packed] = object.outOfService;
  }
  return writes;
}

std::optional<bool> OutOfServiceSync::report(bacnet::ObjectID object, bool reported, bool stored) {
  if (const auto awaited = awaited_.find(object.packed()); awaited != awaited_.end()) {
    // A report equal to the awaited flag shows the engine has the write and ends the wait; any
    // report while waiting leaves the stored flag alone. With true awaited, a false report is
    // ignored and waiting goes on; a true one ends it.
    if (awaited->second == reported) awaited_.erase(awaited);
    return std::nullopt;
  }
  if (reported == stored) return std::nullopt;
  return reported;
}

}  // namespace korvane
