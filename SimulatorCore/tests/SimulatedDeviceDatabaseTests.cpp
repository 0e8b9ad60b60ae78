/*
 * Exercises SimulatedDevice as an object database: how a list of definitions becomes an object
 * list and per-object runtime state, how that state is commanded and set, and how update() carries
 * state across edits of the definitions. Each test builds a device from makeConfiguration() and
 * makeObject() definitions, drives it through writeProperty, setValue, setOutOfService,
 * clearPriorities and update, and reads back through state, runtime, definition and presentValue.
 * The second group checks takeStateChanges(), which reports every object's state on its first call
 * and afterwards only the objects whose state differs from what it last reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "SimulatorCore/tests/DeviceTestSupport.hpp"

namespace simulator::test {
namespace {

// Used both as a present value and as a COV increment, to check how definitions without a number
// are fitted.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(SimulatedDeviceDatabaseTest, FirstObjectOfAnIdentifierWinsAndListOrderIsKept) {
  SimulatedObject first = makeObject(ObjectKind::analogInput, 5, 1);
  first.name = "first";
  SimulatedObject second = makeObject(ObjectKind::analogInput, 5, 2);
  SimulatedObject wrapped = makeObject(ObjectKind::analogInput, 4194304 + 5, 3);  // same identifier
  const SimulatedDevice device(makeConfiguration(), {makeObject(ObjectKind::binaryValue, 9), first, second,
                                                     wrapped, makeObject(ObjectKind::analogValue, 1)});
  // The device object comes first and the rest keep the definitions' order; second and wrapped are
  // dropped because first already holds their identifier.
  EXPECT_EQ(device.objectList(), (std::vector<ObjectID>{id(8, 1234), id(5, 9), id(0, 5), id(2, 1)}));
  EXPECT_EQ(device.definition(id(0, 5))->name, "first");
  // The value comes from first (1), not from the later duplicate second (2).
  EXPECT_EQ(device.presentValue(id(0, 5)), 1);
  // One state per kept definition; the device object has none.
  EXPECT_EQ(device.states().size(), 3u);
  EXPECT_EQ(device.version(), "1.0");
  EXPECT_EQ(device.subscriptionCount(), 0u);
  EXPECT_EQ(device.communicationMode(), SimulatedDevice::Mode::enable);
}

TEST(SimulatedDeviceDatabaseTest, NewObjectsStartFromTheirDefinition) {
  struct Case {
    const char* what;
    SimulatedObject object;
    double base;
    double covIncrement;
  };
  auto withCOV = [](SimulatedObject object, double increment) {
    object.covIncrement = increment;
    return object;
  };
  // Expected starting base and increment per case: 0.7 on a binary object becomes 1, 7 on a
  // two-state multi-state object is lowered to its top state 2, and a not-a-number value starts at
  // 0. Cases without withCOV expect 0.1, while a negative or not-a-number increment starts at 0.
  const Case cases[] = {
      {"binary fitted up", makeObject(ObjectKind::binaryOutput, 1, 0.7), 1, 0.1},
      {"multi-state lowered", makeObject(ObjectKind::multiStateValue, 1, 7, {"a", "b"}), 2, 0.1},
      {"not-a-number", makeObject(ObjectKind::analogValue, 1, nan), 0, 0.1},
      {"negative increment", withCOV(makeObject(ObjectKind::analogInput, 1, -3.7), -1), -3.7, 0},
      {"increment not-a-number", withCOV(makeObject(ObjectKind::analogInput, 1, 2), nan), 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SimulatedDevice device(makeConfiguration(), {c.object});
    const auto* runtime = device.runtime(c.object.objectID());
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->base, c.base);
    EXPECT_EQ(runtime->covIncrement, c.covIncrement);
    // No definition carries commands, so each new object starts with the same empty slots as a
    // default Runtime.
    EXPECT_EQ(runtime->priorities, SimulatedDevice::Runtime{}.priorities);
  }
}

TEST(SimulatedDeviceDatabaseTest, StateFollowsTheFirstCommandedPriority) {
  SimulatedDevice device(makeConfiguration(), {makeObject(ObjectKind::analogOutput, 1, 30),
                                               makeObject(ObjectKind::analogInput, 2, 5)});
  const ObjectID ao = id(1, 1);
  // An ObjectState here holds the value, the commanding priority and the out-of-service flag; with
  // nothing commanded the value is the definition's 30.
  EXPECT_EQ(device.state(ao), (ObjectState{30, std::nullopt, false}));
  // A write without a priority lands in slot 16, so 16 is named as the source.
  ASSERT_EQ(device.writeProperty(write(ao, 85, {real(16)})), std::nullopt);
  EXPECT_EQ(device.state(ao), (ObjectState{16, 16, false}));
  // Slot 10 is numbered lower than 16 and takes over.
  ASSERT_EQ(device.writeProperty(write(ao, 85, {real(10)}, 10)), std::nullopt);
  EXPECT_EQ(device.state(ao), (ObjectState{10, 10, false}));
  // Only the flag changes; the input keeps its value 5 and has no commanding priority.
  device.setOutOfService(ServiceState::outOfService, id(0, 2));
  EXPECT_EQ(device.state(id(0, 2)), (ObjectState{5, std::nullopt, true}));
  EXPECT_EQ(device.states(), (std::unordered_map<ObjectID, ObjectState>{
                                 {ao, {10, 10, false}}, {id(0, 2), {5, std::nullopt, true}}}));
  // With every slot released the state falls back to the definition's 30.
  device.clearPriorities(ao);
  EXPECT_EQ(device.state(ao), (ObjectState{30, std::nullopt, false}));
  // No object has that identifier, and the device object has no present value.
  EXPECT_EQ(device.state(id(0, 3)), std::nullopt);
  EXPECT_EQ(device.presentValue(id(8, 1234)), std::nullopt);
}

TEST(SimulatedDeviceDatabaseTest, SetValueFitsAndCanRespectOutOfService) {
  SimulatedObject input = makeObject(ObjectKind::multiStateInput, 1, 1);
  input.outOfService = true;
  SimulatedDevice device(makeConfiguration(), {input});
  device.setValue(2.6, input.objectID(), ValueSource::simulation);
  EXPECT_EQ(device.presentValue(input.objectID()), 1);  // a simulation leaves an out-of-service object alone
  device.setValue(2.6, input.objectID(), ValueSource::user);
  // The user source applies despite the out-of-service flag, and 2.6 is fitted to the multi-state
  // range as 3.
  EXPECT_EQ(device.presentValue(input.objectID()), 3);
  device.setValue(nan, input.objectID(), ValueSource::user);
  // A not-a-number value is fitted to 1 on this multi-state object.
  EXPECT_EQ(device.presentValue(input.objectID()), 1);
  device.setValue(2, id(0, 77), ValueSource::user);  // outside the database: nothing happens
  EXPECT_EQ(device.states().size(), 1u);
}

// The edits a user makes while the device runs, each applied with update().
class UpdateTest : public ::testing::Test {
 protected:
  // Changes the first definition in place and hands the whole list to update(); objects keeps the
  // edited list, so edits build on each other.
  void edit(const std::function<void(SimulatedObject&)>& change) {
    change(objects[0]);
    device.update(makeConfiguration(), objects);
  }
  const SimulatedDevice::Runtime& runtime() { return *device.runtime(objects[0].objectID()); }

  std::vector<SimulatedObject> objects{makeObject(ObjectKind::analogValue, 1, 20),
                                       makeObject(ObjectKind::binaryValue, 2)};
  // Depends on objects being declared above it, since members are initialised in declaration
  // order.
  SimulatedDevice device{makeConfiguration(), objects};
  // Analog value 1, the first definition.
  const ObjectID av = id(2, 1);
};

TEST_F(UpdateTest, AClientWrittenOutOfServiceFlagSurvivesEditsOfOtherFields) {
  // Writing property 81 sets the runtime out-of-service flag.
  ASSERT_EQ(device.writeProperty(write(av, 81, {boolean(true)})), std::nullopt);
  // An edit that leaves the definition's outOfService unchanged does not touch the client's flag.
  edit([](SimulatedObject& o) { o.name = "renamed"; });
  EXPECT_TRUE(runtime().outOfService);
  edit([](SimulatedObject& o) { o.outOfService = true; });  // the user's switch wins
  EXPECT_TRUE(runtime().outOfService);
  ASSERT_EQ(device.writeProperty(write(av, 81, {boolean(false)})), std::nullopt);
  edit([](SimulatedObject& o) { o.units = 62; });
  EXPECT_FALSE(runtime().outOfService);  // the definition still says true, the client's false stays
  // The definition's flag moves from true to false, and that change replaces the client's value.
  edit([](SimulatedObject& o) { o.outOfService = false; });
  EXPECT_FALSE(runtime().outOfService);
  edit([](SimulatedObject& o) { o.outOfService = true; });
  EXPECT_TRUE(runtime().outOfService);
}

TEST_F(UpdateTest, AClientWrittenCOVIncrementSurvivesUntilTheUserChangesIt) {
  // A client write of property 22 sets the increment to 2.
  ASSERT_EQ(device.writeProperty(write(av, 22, {real(2)})), std::nullopt);
  edit([](SimulatedObject& o) { o.units = 62; });
  EXPECT_EQ(runtime().covIncrement, 2);
  // A change of the definition's increment replaces the client's 2.
  edit([](SimulatedObject& o) { o.covIncrement = 0.3; });
  EXPECT_EQ(runtime().covIncrement, 0.3);
  edit([](SimulatedObject& o) { o.covIncrement = -1; });
  // A negative increment from the definition is stored as 0, as for a new object.
  EXPECT_EQ(runtime().covIncrement, 0);
}

TEST_F(UpdateTest, PrioritiesAndValueSurviveEdits) {
  // A command of 42 at priority 8; setValue then moves the base beneath it to 25.
  ASSERT_EQ(device.writeProperty(write(av, 85, {real(42)}, 8)), std::nullopt);
  device.setValue(25, av, ValueSource::user);
  edit([](SimulatedObject& o) {
    o.name = "renamed";
    o.units = 98;
    o.value = 50;  // the definition's value only seeds a new object
  });
  // The command still decides the state, and the base keeps the user's 25 rather than the
  // definition's 50.
  EXPECT_EQ(device.state(av), (ObjectState{42, 8, false}));
  EXPECT_EQ(runtime().base, 25);
  EXPECT_EQ(device.definition(av)->name, "renamed");
}

TEST_F(UpdateTest, FewerStatesLowerAKeptValueButNotTheCommands) {
  // Replaces the first definition with a five-state multi-state value at 4, a new identifier that
  // runtime() now refers to.
  objects[0] = makeObject(ObjectKind::multiStateValue, 1, 4, {"a", "b", "c", "d", "e"});
  device.update(makeConfiguration(), objects);
  const ObjectID msv = objects[0].objectID();
  // Unsigned 5 is valid while the object has five states.
  ASSERT_EQ(device.writeProperty(write(msv, 85, {unsignedValue(5)}, 8)), std::nullopt);
  edit([](SimulatedObject& o) { o.stateTexts = {"Off", "On"}; });
  // The base 4 is lowered to the new top state 2, while slot 8 (index 7) keeps the command 5.
  EXPECT_EQ(runtime().base, 2);
  EXPECT_EQ(runtime().priorities[7], 5);
  EXPECT_EQ(device.readProperty(msv, PropertyID::presentValue, std::nullopt),
            ReadResult(Values{unsignedValue(2)}));  // served fitted to the two states
}

TEST_F(UpdateTest, RemovedObjectsLoseRuntimeAndSubscriptions) {
  objects.push_back(makeObject(ObjectKind::analogInput, 3));
  device.update(makeConfiguration(), objects);
  const Subscriber subscriber{{0x7F000001, 47808}, std::nullopt};
  // Each subscription raises subscriptionCount by one, so process identifiers run 1 to 4, with 2
  // and 4 on av.
  for (const ObjectID object : {id(0, 3), av, id(5, 2), av}) {
    const std::uint32_t process = device.subscriptionCount() + 1;
    ASSERT_EQ(device.subscribeCOV({process, object, false, 0}, subscriber, t0), std::nullopt);
  }
  // A command on av that removing the object must discard.
  ASSERT_EQ(device.writeProperty(write(av, 85, {real(1)}, 1)), std::nullopt);

  // Drops av, the first definition, and keeps binary value 2 and analog input 3.
  device.update(makeConfiguration(), {objects[1], objects[2]});
  std::vector<std::pair<std::uint32_t, ObjectID>> left;
  for (const auto& s : device.subscriptions()) left.emplace_back(s.processID, s.object);
  // Processes 2 and 4 were on av and go with it; the others keep their order.
  EXPECT_EQ(left, (std::vector<std::pair<std::uint32_t, ObjectID>>{{1, id(0, 3)}, {3, id(5, 2)}}));
  EXPECT_EQ(device.state(av), std::nullopt);

  device.update(makeConfiguration(), objects);  // back again: a new object, fresh from its definition
  // The definition's 20 with no command: the priority-1 command was not kept.
  EXPECT_EQ(device.state(av), (ObjectState{20, std::nullopt, false}));
}

}  // namespace
}  // namespace simulator::test

namespace simulator::test {
namespace {

using Changes = std::vector<std::pair<ObjectID, ObjectState>>;

// Orders by ObjectID so the comparisons do not depend on the order in which takeStateChanges
// reports objects.
Changes sorted(Changes changes) {
  std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return changes;
}

// The device gives each object's state once, and then only what changed since.
TEST(SimulatedDeviceChangesTest, GivesEachStateOnceAndThenOnlyWhatChanged) {
  const std::vector<SimulatedObject> objects{makeObject(ObjectKind::analogInput, 1, 5),
                                             makeObject(ObjectKind::analogOutput, 2, 10),
                                             makeObject(ObjectKind::binaryValue, 3, 1)};
  SimulatedDevice device(makeConfiguration(), objects);
  const ObjectID ai1 = id(ObjectKind::analogInput, 1), ao2 = id(ObjectKind::analogOutput, 2),
                 bv3 = id(ObjectKind::binaryValue, 3);
  // The first call reports every object with its starting state.
  EXPECT_EQ(sorted(device.takeStateChanges()), (Changes{{ai1, {5, std::nullopt, false}},
                                                        {ao2, {10, std::nullopt, false}},
                                                        {bv3, {1, std::nullopt, false}}}));
  // Nothing has changed since the first call, so the second is empty.
  EXPECT_EQ(device.takeStateChanges(), Changes{});

  // Operations that change nothing give nothing; a change and its undoing give nothing either.
  device.setValue(5, ai1, ValueSource::user);
  device.setOutOfService(ServiceState::inService, ao2);
  device.clearPriorities(ao2);
  EXPECT_EQ(device.takeStateChanges(), Changes{});
  device.setValue(6, ai1, ValueSource::user);
  device.setValue(5, ai1, ValueSource::user);
  EXPECT_EQ(device.takeStateChanges(), Changes{});

  ASSERT_EQ(device.writeProperty(write(ao2, 85, {real(42)}, 8)), std::nullopt);
  device.setOutOfService(ServiceState::outOfService, bv3);
  EXPECT_EQ(sorted(device.takeStateChanges()),
            (Changes{{ao2, {42, 8, false}}, {bv3, {1, std::nullopt, true}}}));
  ASSERT_EQ(device.reinitialize({bacnet::ReinitializeDevice::State::warmstart, std::nullopt}), std::nullopt);
  // The warm start releases ao2's command, so only ao2 is reported, back at 10; bv3 keeps its
  // out-of-service flag and is not reported.
  EXPECT_EQ(device.takeStateChanges(), (Changes{{ao2, {10, std::nullopt, false}}}));

  // An edit of one definition (same identifiers, same order) gives that object only, and
  // only when its state changed.
  auto edited = objects;
  edited[0].name = "renamed";
  device.update(makeConfiguration(), edited);
  // A rename leaves every state as it was.
  EXPECT_EQ(device.takeStateChanges(), Changes{});
  edited[0].outOfService = true;
  device.update(makeConfiguration(), edited);
  // Only ai1's flag changed, so only ai1 is reported.
  EXPECT_EQ(device.takeStateChanges(), (Changes{{ai1, {5, std::nullopt, true}}}));

  // An object that leaves is forgotten; one that joins, or comes back, is given.
  device.update(makeConfiguration(), {edited[0], edited[2]});
  EXPECT_EQ(device.takeStateChanges(), Changes{});
  device.update(makeConfiguration(), edited);
  // ao2 returns with its definition's state; ai1 and bv3 did not change and are not reported.
  EXPECT_EQ(device.takeStateChanges(), (Changes{{ao2, {10, std::nullopt, false}}}));
  // A change just before a reordering edit is still given.
  device.setValue(7, ai1, ValueSource::user);
  device.update(makeConfiguration(), {edited[2], edited[1], edited[0]});
  // The reordering reports nothing for ao2 and bv3.
  EXPECT_EQ(device.takeStateChanges(), (Changes{{ai1, {7, std::nullopt, true}}}));
}

}  // namespace
}  // namespace simulator::test
