#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "BACnetCore/ObjectID.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

// The user's objects in table order and the rules of editing them: the defaults of a new object,
// the next free number, add after, duplicate, delete, change kind, set a value, the objects whose
// identifier an earlier one already has, and the revision rule of the device that serves them.
// A value: it knows no engine, thread, display or folder; the model edits a copy and assigns it.
class ObjectList {
 public:
  ObjectList() = default;
  explicit ObjectList(std::vector<simulator::SimulatedObject> objects);

  const std::vector<simulator::SimulatedObject>& objects() const { return objects_; }
  std::size_t size() const { return objects_.size(); }

  // The first object with the id, if any.
  const simulator::SimulatedObject* object(const simulator::UUID& id) const;
  // The position of the first object with the identifier: the one the device serves.
  std::optional<std::size_t> firstIndex(bacnet::ObjectID id) const;
  // The smallest number from 1 that no object of the kind has (leaving one object out); 1 when
  // every number is taken.
  std::uint32_t nextFreeInstance(simulator::ObjectKind kind,
                                 std::optional<simulator::UUID> leavingOut = std::nullopt) const;
  // The objects whose identifier an earlier object already has; the first of each never is.
  std::set<simulator::UUID> conflictingObjectIDs() const;

  // A new object of the kind with the given number and every other field at its default.
  static simulator::SimulatedObject newObject(simulator::ObjectKind kind, std::uint32_t instance);

  // Adds a new object right after the first object with the id `after`, taking that object's kind,
  // units and (multi-state) state texts; without it, an object of `kind` at the end. Its id.
  simulator::UUID add(simulator::ObjectKind kind, std::optional<simulator::UUID> after = std::nullopt);
  // A copy of the first object with the id, with a new id and the next free number, right after it.
  // False when no object has the id.
  bool duplicate(const simulator::UUID& id);
  void remove(const std::set<simulator::UUID>& ids);
  // The kind changes; number, value, units and simulation are fitted to it. False when nothing
  // changed (no such object, or it has the kind already).
  bool changeKind(const simulator::UUID& id, simulator::ObjectKind kind);
  // The value fitted to the object's kind, stored and returned; none when no object has the id.
  std::optional<double> setValue(const simulator::UUID& id, double value);
  // Replaces the first object with the same id; false when none has it.
  bool replace(const simulator::SimulatedObject& object);
  // The out-of-service flag of the first object of an identifier; false when there is none or it
  // has the flag already.
  bool setOutOfService(bacnet::ObjectID id, bool outOfService);

  // The revision rule: the device after a change from the old pair to the new, its database
  // revision raised by one (4294967295 is followed by 0) when the object list it serves changed;
  // none when that list stayed as it was.
  static std::optional<simulator::DeviceConfiguration> revisedDevice(
      const simulator::DeviceConfiguration& oldDevice,
      const std::vector<simulator::SimulatedObject>& oldObjects, const simulator::DeviceConfiguration& device,
      const std::vector<simulator::SimulatedObject>& objects);

 private:
  std::vector<simulator::SimulatedObject>::iterator find(const simulator::UUID& id);
  void rebuildIndex();

  std::vector<simulator::SimulatedObject> objects_;
  // The first object of each identifier, by packed identifier.
  std::unordered_map<std::uint32_t, std::size_t> firstIndex_;
};

}  // namespace korvane
