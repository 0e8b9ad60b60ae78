// The editing rules of the object list, on the list alone: no model, engine, timer or folder.

#include <gtest/gtest.h>

#include <limits>

#include "Korvane/Model/ObjectList.hpp"
#include "Korvane/Model/tests/TestObjects.hpp"

namespace korvane {
namespace {

using simulator::DeviceConfiguration;
using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::Simulation;

using testing::object;

// The same device is given as old and new, so only the object lists can raise the revision. When
// revisedDevice finds nothing to raise, the device's own revision comes back.
std::uint32_t revisionAfter(const DeviceConfiguration& device, const std::vector<SimulatedObject>& before,
                            const std::vector<SimulatedObject>& after) {
  return ObjectList::revisedDevice(device, before, device, after).value_or(device).databaseRevision;
}

TEST(ObjectList, AddingToAnEmptyListGivesTheDefaultsAndRaisesTheRevision) {
  ObjectList list;
  const auto id = list.add(ObjectKind::analogInput);
  ASSERT_EQ(list.size(), 1u);
  const auto& added = list.objects()[0];
  EXPECT_EQ(added.id, id);
  // A new object is named by its kind's abbreviation and its number. It gets units 95, a change
  // increment of 0.1 and no simulation.
  EXPECT_EQ(added.name, "AI 1");
  EXPECT_EQ(added.instance, 1u);
  EXPECT_EQ(added.value, 0);
  EXPECT_EQ(added.units, 95u);
  EXPECT_EQ(added.covIncrement, 0.1);
  EXPECT_EQ(added.simulation, Simulation{});
  EXPECT_FALSE(added.outOfService);
  EXPECT_TRUE(added.description.empty());
  EXPECT_TRUE(added.stateTexts.empty());
  DeviceConfiguration device;
  device.databaseRevision = 4;
  // Adding an object to the served list raises the revision from 4 to 5.
  EXPECT_EQ(revisionAfter(device, {}, list.objects()), 5u);

  list.add(ObjectKind::multiStateValue);
  EXPECT_EQ(list.objects()[1].name, "MSV 1");
  EXPECT_EQ(list.objects()[1].value, 1) << "multi-state objects start at state 1";
}

TEST(ObjectList, NextFreeInstanceFillsGapsPerKind) {
  const ObjectList list({object(ObjectKind::analogInput, 1), object(ObjectKind::analogInput, 2),
                         object(ObjectKind::analogInput, 4), object(ObjectKind::binaryValue, 1)});
  // Numbers are counted per kind, and the lowest unused one is given: analog inputs 1, 2 and 4
  // leave 3, and a kind with no objects starts at 1.
  EXPECT_EQ(list.nextFreeInstance(ObjectKind::analogInput), 3u);
  EXPECT_EQ(list.nextFreeInstance(ObjectKind::binaryValue), 2u);
  EXPECT_EQ(list.nextFreeInstance(ObjectKind::analogValue), 1u);
  // Leaving out the only binary value frees its number 1.
  EXPECT_EQ(list.nextFreeInstance(ObjectKind::binaryValue, list.objects()[3].id), 1u)
      << "leaving the object out";
}

TEST(ObjectList, AddingAfterAMultiStateObjectCopiesItsKindStatesAndUnits) {
  auto mode = object(ObjectKind::multiStateValue, 1, "Mode");
  mode.stateTexts = {"Off", "Comfort", "Night"};
  mode.units = 98;
  ObjectList list({object(ObjectKind::analogInput, 1), mode, object(ObjectKind::analogInput, 2)});
  // Adding next to a multi-state object puts the new object right after it, at index 2. It takes
  // that object's kind, states and units instead of the kind asked for, and the next free
  // multi-state number, 2.
  const auto id = list.add(ObjectKind::analogInput, mode.id);
  ASSERT_EQ(list.size(), 4u);
  const auto& added = list.objects()[2];
  EXPECT_EQ(added.id, id);
  EXPECT_EQ(added.kind, ObjectKind::multiStateValue);
  EXPECT_EQ(added.instance, 2u);
  EXPECT_EQ(added.stateTexts, mode.stateTexts);
  EXPECT_EQ(added.units, 98u);
  EXPECT_EQ(added.value, 1);

  list.add(ObjectKind::binaryInput, simulator::UUID::random());
  EXPECT_EQ(list.objects().back().kind, ObjectKind::binaryInput) << "an unknown id appends the asked kind";
}

TEST(ObjectList, DuplicateInsertsACopyWithTheNextFreeNumberRightAfterIt) {
  ObjectList list(
      {object(ObjectKind::analogInput, 1, "Supply air temperature"), object(ObjectKind::analogInput, 2)});
  const auto original = list.objects()[0];
  // Duplicating an unknown id returns false and inserts nothing, so the size stays 3.
  EXPECT_TRUE(list.duplicate(original.id));
  EXPECT_FALSE(list.duplicate(simulator::UUID::random()));
  ASSERT_EQ(list.size(), 3u);
  const auto& copy = list.objects()[1];
  EXPECT_NE(copy.id, original.id);
  // Numbers 1 and 2 are taken, so the copy takes 3, though it sits at index 1.
  EXPECT_EQ(copy.instance, 3u);
  EXPECT_EQ(copy.name, "Supply air temperature");
}

TEST(ObjectList, ChangingTheKindFitsValueUnitsAndSimulation) {
  struct Case {
    const char* name;
    ObjectKind from;
    double value;
    Simulation::Kind simulation;
    ObjectKind to;
    double expectedValue;
    std::uint32_t expectedUnits;
    Simulation::Kind expectedSimulation;
  };
  // Going from analog to binary gives 1 for 21.7; analog to multi-state gives 3, and binary 0 to
  // multi-state gives 1. Units fall back to 95 and the simulation to none, except between two
  // analog kinds, where both are kept. A random simulation is kept across kinds.
  const Case cases[] = {
      {"analog to binary", ObjectKind::analogValue, 21.7, Simulation::Kind::sine, ObjectKind::binaryValue, 1,
       95, Simulation::Kind::none},
      {"analog to multi-state", ObjectKind::analogValue, 21.7, Simulation::Kind::sine,
       ObjectKind::multiStateValue, 3, 95, Simulation::Kind::none},
      {"binary 0 to multi-state", ObjectKind::binaryOutput, 0, Simulation::Kind::none,
       ObjectKind::multiStateOutput, 1, 95, Simulation::Kind::none},
      {"random stays", ObjectKind::analogInput, 5, Simulation::Kind::random, ObjectKind::binaryInput, 1, 95,
       Simulation::Kind::random},
      {"analog to analog keeps units", ObjectKind::analogInput, 5, Simulation::Kind::ramp,
       ObjectKind::analogValue, 5, 62, Simulation::Kind::ramp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = object(c.from, 1);
    o.value = c.value;
    o.units = 62;
    o.simulation.kind = c.simulation;
    ObjectList list({o});
    EXPECT_TRUE(list.changeKind(o.id, c.to));
    const auto& changed = list.objects()[0];
    EXPECT_EQ(changed.kind, c.to);
    EXPECT_EQ(changed.value, c.expectedValue);
    EXPECT_EQ(changed.units, c.expectedUnits);
    EXPECT_EQ(changed.simulation.kind, c.expectedSimulation);
    EXPECT_EQ(changed.name, o.name);
    // Asking for the kind the object already has returns false.
    EXPECT_FALSE(list.changeKind(o.id, c.to)) << "the same kind again changes nothing";
  }
  ObjectList list({object(ObjectKind::analogInput, 5), object(ObjectKind::analogValue, 5),
                   object(ObjectKind::analogInput, 7)});
  // Analog input 5 to binary input: 5 is free there, so it stays. Analog input 7 to analog value:
  // 7 is also free and stays.
  list.changeKind(list.objects()[0].id, ObjectKind::binaryInput);
  EXPECT_EQ(list.objects()[0].instance, 5u) << "a number free in the new kind stays";
  list.changeKind(list.objects()[2].id, ObjectKind::analogValue);
  EXPECT_EQ(list.objects()[2].instance, 7u);
  // Analog value 5 exists already, so the moved object takes the lowest free analog value number,
  // 1.
  list.changeKind(list.objects()[0].id, ObjectKind::analogValue);
  EXPECT_EQ(list.objects()[0].instance, 1u) << "taken in the new kind: the next free one";
  EXPECT_EQ(list.firstIndex(bacnet::ObjectID(bacnet::ObjectType::analogValue, 1)), 0u)
      << "the identifiers follow the change";
}

TEST(ObjectList, SetValueFitsTheNumberToTheKind) {
  ObjectList list({object(ObjectKind::binaryValue, 1), object(ObjectKind::analogValue, 1)});
  // For a binary object, 0.7 becomes 1; the fitted value is both returned and stored.
  EXPECT_EQ(list.setValue(list.objects()[0].id, 0.7), 1);
  EXPECT_EQ(list.objects()[0].value, 1);
  // Infinity is stored as 0 on an analog object. An unknown id returns false and changes no
  // object.
  list.setValue(list.objects()[1].id, std::numeric_limits<double>::infinity());
  EXPECT_EQ(list.objects()[1].value, 0);
  EXPECT_FALSE(list.setValue(simulator::UUID::random(), 5));
  EXPECT_EQ(list.objects()[1].value, 0);
}

TEST(ObjectList, ConflictsAreTheLaterObjectsOfAnIdentifier) {
  ObjectList list({object(ObjectKind::analogInput, 1), object(ObjectKind::analogInput, 1),
                   object(ObjectKind::analogInput, 1), object(ObjectKind::analogValue, 1)});
  // Three analog inputs numbered 1 and one analog value 1: the first analog input is served, and
  // only the two after it conflict. The analog value has a different identifier.
  EXPECT_EQ(list.conflictingObjectIDs(),
            (std::set<simulator::UUID>{list.objects()[1].id, list.objects()[2].id}));
  const auto third = list.objects()[2].id;
  // Removing the first two leaves the third as the only analog input 1, so nothing conflicts and
  // it is found at index 0.
  list.remove({list.objects()[0].id, list.objects()[1].id});
  EXPECT_TRUE(list.conflictingObjectIDs().empty());
  EXPECT_EQ(list.firstIndex(bacnet::ObjectID(bacnet::ObjectType::analogInput, 1)), 0u);
  EXPECT_EQ(list.objects()[0].id, third) << "the later object is served now";
}

TEST(ObjectList, OutOfServiceGoesToTheFirstObjectOfTheIdentifier) {
  ObjectList list({object(ObjectKind::binaryInput, 1), object(ObjectKind::binaryInput, 1)});
  const bacnet::ObjectID id(bacnet::ObjectType::binaryInput, 1);
  // The flag goes only to the first object with the identifier. The call returns false when the
  // flag is already set, or when no object has the identifier.
  EXPECT_TRUE(list.setOutOfService(id, true));
  EXPECT_TRUE(list.objects()[0].outOfService);
  EXPECT_FALSE(list.objects()[1].outOfService);
  EXPECT_FALSE(list.setOutOfService(id, true)) << "already set";
  EXPECT_FALSE(list.setOutOfService(bacnet::ObjectID(bacnet::ObjectType::binaryValue, 1), true));
}

TEST(ObjectList, RevisionRisesOnlyWhenTheServedListChanges) {
  DeviceConfiguration device;
  device.name = "Device";
  device.databaseRevision = 10;
  const std::vector<SimulatedObject> objects{object(ObjectKind::analogInput, 1)};
  struct Case {
    const char* name;
    void (*change)(DeviceConfiguration&, std::vector<SimulatedObject>&);
    bool raises;
  };
  // Location, units, value and the out-of-service flag leave the revision alone. Device name and
  // number, object name and number, and a new object raise it. A second object with an existing
  // identifier does not, since only the first one of an identifier is served.
  const Case cases[] = {
      {"device location", [](auto& d, auto&) { d.location = "Elsewhere"; }, false},
      {"object units", [](auto&, auto& o) { o[0].units = 62; }, false},
      {"object value and flag", [](auto&, auto& o) { o[0].value = 3, o[0].outOfService = true; }, false},
      {"device name", [](auto& d, auto&) { d.name = "Renamed"; }, true},
      {"device instance", [](auto& d, auto&) { d.instance = 77; }, true},
      {"object name", [](auto&, auto& o) { o[0].name = "Renamed object"; }, true},
      {"object number", [](auto&, auto& o) { o[0].instance = 2; }, true},
      {"object added", [](auto&, auto& o) { o.push_back(object(ObjectKind::binaryValue, 1)); }, true},
      {"a duplicate identifier added", [](auto&, auto& o) { o.push_back(o[0]); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto changedDevice = device;
    auto changedObjects = objects;
    c.change(changedDevice, changedObjects);
    const auto revised = ObjectList::revisedDevice(device, objects, changedDevice, changedObjects);
    EXPECT_EQ(revised.has_value(), c.raises);
    if (revised) {
      auto expected = changedDevice;
      // A raise gives back the new device with revision 10 + 1 = 11.
      expected.databaseRevision = 11;
      EXPECT_EQ(*revised, expected) << "only the revision differs from the new device";
    }
  }
  // The largest 32-bit revision plus one wraps to 0 when every object is removed.
  device.databaseRevision = 4294967295u;
  EXPECT_EQ(revisionAfter(device, objects, {}), 0u) << "the revision wraps";
}

}  // namespace
}  // namespace korvane
