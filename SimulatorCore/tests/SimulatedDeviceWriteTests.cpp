/*
 * Checks how SimulatedDevice takes writes: convertWrittenValue's mapping from a BACnetValue to a
 * number for each kind of object, the order in which writeProperty reports errors, how commands
 * fill and release priority slots, and how out-of-service inputs and the COV increment take
 * values. The last tests cover communicationControl's password rules and what reinitialize resets.
 * Each test drives a fresh fixture device and reads results back through state, runtime and
 * readProperty.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "SimulatorCore/tests/DeviceTestSupport.hpp"

namespace simulator::test {
namespace {

using Mode = SimulatedDevice::Mode;
using Conversion = std::variant<double, RequestFailure>;

constexpr float nanf = std::numeric_limits<float>::quiet_NaN();
constexpr float inff = std::numeric_limits<float>::infinity();

TEST(ConvertWrittenValueTest, EveryRowOfTheTable) {
  const SimulatedObject analog = makeObject(ObjectKind::analogValue, 1);
  const SimulatedObject binary = makeObject(ObjectKind::binaryOutput, 1);
  // A two-state multi-state value, and a multi-state input without texts, which has three default
  // states.
  const SimulatedObject twoStates = makeObject(ObjectKind::multiStateValue, 1, 1, {"Off", "On"});
  const SimulatedObject defaultStates = makeObject(ObjectKind::multiStateInput, 1);
  // Named for the two failures the table expects.
  const RequestFailure outOfRange = error(2, 37), wrongType = error(2, 9);
  struct Case {
    BACnetValue value;
    Conversion analog, binary, multiState, multiStateDefault;
  };
  // Results per row for analog, binary, two-state and default-state objects: analog takes only
  // finite reals, binary only enumerated 0 and 1, multi-state only unsigned values from 1 to its
  // state count. A large unsigned such as 1 << 40 is also out of range, and every other value type
  // is the wrong type.
  const Case cases[] = {
      {real(-3.5f), -3.5, wrongType, wrongType, wrongType},
      {real(nanf), outOfRange, wrongType, wrongType, wrongType},
      {real(-inff), outOfRange, wrongType, wrongType, wrongType},
      {enumerated(0), wrongType, 0.0, wrongType, wrongType},
      {enumerated(1), wrongType, 1.0, wrongType, wrongType},
      {enumerated(2), wrongType, outOfRange, wrongType, wrongType},
      {unsignedValue(0), wrongType, wrongType, outOfRange, outOfRange},
      {unsignedValue(2), wrongType, wrongType, 2.0, 2.0},
      {unsignedValue(3), wrongType, wrongType, outOfRange, 3.0},
      {unsignedValue(4), wrongType, wrongType, outOfRange, outOfRange},
      {unsignedValue(1ull << 40), wrongType, wrongType, outOfRange, outOfRange},
      {null(), wrongType, wrongType, wrongType, wrongType},
      {boolean(true), wrongType, wrongType, wrongType, wrongType},
      {BACnetValue::makeSigned(1), wrongType, wrongType, wrongType, wrongType},
      {BACnetValue::makeDouble(1), wrongType, wrongType, wrongType, wrongType},
      {text("1"), wrongType, wrongType, wrongType, wrongType},
  };
  for (const Case& c : cases) {
    std::ostringstream what;
    // Streams the value so that a failing row names it.
    what << c.value;
    SCOPED_TRACE(what.str());
    EXPECT_EQ(SimulatedDevice::convertWrittenValue(c.value, analog), c.analog);
    EXPECT_EQ(SimulatedDevice::convertWrittenValue(c.value, binary), c.binary);
    EXPECT_EQ(SimulatedDevice::convertWrittenValue(c.value, twoStates), c.multiState);
    EXPECT_EQ(SimulatedDevice::convertWrittenValue(c.value, defaultStates), c.multiStateDefault);
  }
}

class WriteTest : public ::testing::Test {
 protected:
  // Analog output 1 at 30, analog input 2 at 5, binary value 3, and a two-state multi-state value
  // 4 at 1.
  SimulatedDevice device{
      makeConfiguration(1234),
      {makeObject(ObjectKind::analogOutput, 1, 30), makeObject(ObjectKind::analogInput, 2, 5),
       makeObject(ObjectKind::binaryValue, 3), makeObject(ObjectKind::multiStateValue, 4, 1, {"Off", "On"})}};
  const ObjectID ao = id(1, 1), ai = id(0, 2), bv = id(5, 3), msv = id(19, 4), deviceID = id(8, 1234);
};

TEST_F(WriteTest, ErrorsComeInTheirOrderAndChangeNothing) {
  struct Case {
    const char* what;
    bacnet::WriteRequest request;
    RequestFailure expected;
  };
  // Where a request breaks two rules, the row shows which check comes first: object before
  // property, property before index, index and element writes before the value count, value count
  // before type, and an in-service input before type.
  const Case cases[] = {
      {"unknown object before unknown property", write(id(1, 9), 9999, {}, std::nullopt, 1), error(1, 31)},
      {"device of another instance", write(id(8, 1235), 58, {text("x")}), error(1, 31)},
      {"property not in the list before the index", write(bv, 84, {}, std::nullopt, 1), error(2, 32)},
      {"cov-increment of a binary object", write(bv, 22, {real(1)}), error(2, 32)},
      {"relinquish-default of an input", write(ai, 104, {real(1)}), error(2, 32)},
      {"device present-value", write(deviceID, 85, {real(1)}), error(2, 32)},
      {"device location", write(deviceID, 58, {text("Hall")}), error(2, 40)},
      {"device property with index and no value", write(deviceID, 77, {}, std::nullopt, 1), error(2, 40)},
      {"index before the value count", write(ao, 87, {}, std::nullopt, 8), error(2, 40)},
      {"priority-array element", write(ao, 87, {real(1)}, std::nullopt, 8), error(2, 40)},
      {"present-value element", write(ao, 85, {real(1)}, 8, 1), error(2, 40)},
      {"two values", write(ao, 85, {real(1), real(2)}), error(2, 9)},
      {"no value", write(ao, 85, {}), error(2, 9)},
      {"input in service, even with a wrong type", write(ai, 85, {text("x")}), error(2, 40)},
      {"wrong type at a priority", write(ao, 85, {enumerated(1)}, 8), error(2, 9)},
      {"binary out of range", write(bv, 85, {enumerated(2)}), error(2, 37)},
      {"binary from a boolean", write(bv, 85, {boolean(true)}), error(2, 9)},
      {"multi-state above the states", write(msv, 85, {unsignedValue(3)}), error(2, 37)},
      {"multi-state zero", write(msv, 85, {unsignedValue(0)}), error(2, 37)},
      {"multi-state from a real", write(msv, 85, {real(2)}), error(2, 9)},
      {"relinquish-default null", write(ao, 104, {null()}), error(2, 9)},
      {"out-of-service not a boolean", write(ao, 81, {enumerated(1)}), error(2, 9)},
      {"cov-increment negative", write(ao, 22, {real(-1)}), error(2, 37)},
      {"cov-increment infinite", write(ao, 22, {real(inff)}), error(2, 37)},
      {"cov-increment not-a-number", write(ao, 22, {real(nanf)}), error(2, 37)},
      {"cov-increment unsigned", write(ao, 22, {unsignedValue(1)}), error(2, 9)},
      {"object-name", write(ao, 77, {text("x")}), error(2, 40)},
      {"priority-array whole", write(ao, 87, {real(1)}), error(2, 40)},
      {"status-flags", write(ao, 111, {bits(4, {})}), error(2, 40)},
      {"priority outside the slots", write(ao, 85, {real(1)}, 17), error(2, 37)},
  };
  // Taken before any row runs, to show afterwards that no refused write left a change.
  const auto before = device.states();
  const auto runtimeBefore = *device.runtime(ao);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(device.writeProperty(c.request), std::optional<RequestFailure>(c.expected));
  }
  EXPECT_EQ(device.states(), before);
  EXPECT_EQ(*device.runtime(ao), runtimeBefore);
}

TEST_F(WriteTest, CommandsTakeTheirSlotsAndReleaseThem) {
  ASSERT_EQ(device.writeProperty(write(ao, 85, {real(42)}, 8)), std::nullopt);
  EXPECT_EQ(device.state(ao), (ObjectState{42, 8, false}));
  // Writing null at priority 8 releases the slot, and the base 30 returns.
  ASSERT_EQ(device.writeProperty(write(ao, 85, {null()}, 8)), std::nullopt);
  EXPECT_EQ(device.state(ao), (ObjectState{30, std::nullopt, false}));

  ASSERT_EQ(device.writeProperty(write(ao, 85, {real(16)})), std::nullopt);  // no priority: slot 16
  EXPECT_EQ(device.state(ao), (ObjectState{16, 16, false}));
  ASSERT_EQ(device.writeProperty(write(ao, 85, {real(10)}, 10)), std::nullopt);
  EXPECT_EQ(device.state(ao), (ObjectState{10, 10, false}));
  // Releasing slot 10 hands the state back to the still-filled slot 16.
  ASSERT_EQ(device.writeProperty(write(ao, 85, {null()}, 10)), std::nullopt);
  EXPECT_EQ(device.state(ao), (ObjectState{16, 16, false}));
  ASSERT_EQ(device.writeProperty(write(ao, 85, {null()}, 3)), std::nullopt);  // releasing an empty slot

  // Writing the relinquish default moves only the base.
  ASSERT_EQ(device.writeProperty(write(ao, 104, {real(7)})), std::nullopt);
  EXPECT_EQ(device.runtime(ao)->base, 7);
  EXPECT_EQ(device.state(ao), (ObjectState{16, 16, false}));  // the command still wins
}

TEST_F(WriteTest, AnInputTakesValuesOnlyWhileOutOfService) {
  // An in-service input refuses present-value writes.
  EXPECT_EQ(device.writeProperty(write(ai, 85, {real(9)})), error(2, 40));
  ASSERT_EQ(device.writeProperty(write(ai, 81, {boolean(true)})), std::nullopt);
  ASSERT_EQ(device.writeProperty(write(ai, 85, {real(9)}, 3)), std::nullopt);  // the priority is ignored
  EXPECT_EQ(device.state(ai), (ObjectState{9, std::nullopt, true}));
  // The value went to the base rather than to slot 3, so every slot stays empty.
  EXPECT_EQ(device.runtime(ai)->priorities, SimulatedDevice::Runtime{}.priorities);
}

TEST_F(WriteTest, COVIncrementAcceptsZeroAndNegativeZero) {
  // Zero is accepted, unlike a negative increment.
  ASSERT_EQ(device.writeProperty(write(ao, 22, {real(0)})), std::nullopt);
  EXPECT_EQ(device.runtime(ao)->covIncrement, 0);
  ASSERT_EQ(device.writeProperty(write(ao, 22, {real(2.5f)})), std::nullopt);
  EXPECT_EQ(device.runtime(ao)->covIncrement, 2.5);
  // Negative zero is not refused as negative; it is stored as 0 and read back as real(0).
  ASSERT_EQ(device.writeProperty(write(ao, 22, {real(-0.0f)})), std::nullopt);
  EXPECT_EQ(device.runtime(ao)->covIncrement, 0);
  EXPECT_EQ(device.readProperty(ao, PropertyID(22), std::nullopt), ReadResult(Values{real(0)}));
}

TEST_F(WriteTest, WrittenValuesAreStoredAsConverted) {
  // Enumerated 1 is stored as 1 in slot 5 and unsigned 2 as 2 in slot 1; reading slot 5 turns the
  // number back into an enumerated value.
  ASSERT_EQ(device.writeProperty(write(bv, 85, {enumerated(1)}, 5)), std::nullopt);
  ASSERT_EQ(device.writeProperty(write(msv, 85, {unsignedValue(2)}, 1)), std::nullopt);
  EXPECT_EQ(device.state(bv), (ObjectState{1, 5, false}));
  EXPECT_EQ(device.state(msv), (ObjectState{2, 1, false}));
  EXPECT_EQ(device.readProperty(bv, PropertyID::priorityArray, 5), ReadResult(Values{enumerated(1)}));
}

class CommunicationTest : public ::testing::Test {
 protected:
  // Builds a DeviceCommunicationControl request with optional minutes and password.
  static bacnet::DeviceCommunicationControl control(Mode mode,
                                                    std::optional<std::uint16_t> minutes = std::nullopt,
                                                    std::optional<std::string> password = std::nullopt) {
    return {mode, minutes, std::move(password)};
  }
  SimulatedDevice device{makeConfiguration(), {makeObject(ObjectKind::analogValue, 1, 20)}};
};

TEST_F(CommunicationTest, PasswordRules) {
  // With no password configured, any password, or none, is accepted.
  EXPECT_EQ(device.communicationControl(control(Mode::disable, std::nullopt, "anything"), t0), std::nullopt);
  EXPECT_EQ(device.communicationControl(control(Mode::enable), t0), std::nullopt);

  DeviceConfiguration protectedConfiguration = makeConfiguration();
  protectedConfiguration.setPassword("s3cret");
  device.update(protectedConfiguration, {makeObject(ObjectKind::analogValue, 1, 20)});
  // Once a password is set, a missing, wrong or empty one is refused, and the refused requests
  // neither change the mode nor set a restore time.
  EXPECT_EQ(device.communicationControl(control(Mode::disable), t0), error(4, 26));
  EXPECT_EQ(device.communicationControl(control(Mode::disable, 5, "wrong"), t0), error(4, 26));
  EXPECT_EQ(device.communicationControl(control(Mode::disable, 5, ""), t0), error(4, 26));
  EXPECT_EQ(device.currentCommunicationMode(t0), Mode::enable);
  EXPECT_EQ(device.communicationRestored(), std::nullopt);
  // The matching password with 5 minutes disables communication from t0.
  EXPECT_EQ(device.communicationControl(control(Mode::disable, 5, "s3cret"), t0), std::nullopt);
  EXPECT_EQ(device.currentCommunicationMode(t0), Mode::disable);
}

// The time limit itself is CommunicationControl's (CommunicationControlTests).

TEST_F(CommunicationTest, ReinitializeReleasesCommandsAndSubscriptions) {
  SimulatedObject input = makeObject(ObjectKind::analogInput, 2, 3);
  input.covIncrement = 0.5;
  DeviceConfiguration protectedConfiguration = makeConfiguration();
  protectedConfiguration.setPassword("pw");
  device.update(protectedConfiguration, {makeObject(ObjectKind::analogValue, 1, 20), input});
  const ObjectID av = id(2, 1);
  // Fills av's state: a command at priority 8, out of service, increment 3, one subscription and a
  // five-minute disable-initiation.
  ASSERT_EQ(device.writeProperty(write(av, 85, {real(42)}, 8)), std::nullopt);
  ASSERT_EQ(device.writeProperty(write(av, 81, {boolean(true)})), std::nullopt);
  ASSERT_EQ(device.writeProperty(write(av, 22, {real(3)})), std::nullopt);
  ASSERT_EQ(device.subscribeCOV({1, av, false, 60}, {{0x7F000001, 47808}, std::nullopt}, t0), std::nullopt);
  ASSERT_EQ(device.communicationControl(control(Mode::disableInitiation, 5, "pw"), t0), std::nullopt);

  const bacnet::ReinitializeDevice wrong{bacnet::ReinitializeDevice::State::warmstart, "nope"};
  // A wrong password is refused and leaves the command and the subscription in place.
  EXPECT_EQ(device.reinitialize(wrong), error(4, 26));
  EXPECT_EQ(device.state(av), (ObjectState{42, 8, true}));
  EXPECT_EQ(device.subscriptionCount(), 1u);

  const bacnet::ReinitializeDevice warmstart{bacnet::ReinitializeDevice::State::warmstart, "pw"};
  // The warm start empties priority slots and subscriptions and restores communication, but keeps
  // the out-of-service flag and the written increment.
  EXPECT_EQ(device.reinitialize(warmstart), std::nullopt);
  EXPECT_EQ(device.state(av), (ObjectState{20, std::nullopt, true}));  // back to the relinquish default
  EXPECT_EQ(device.runtime(av)->covIncrement, 3);
  EXPECT_EQ(device.subscriptionCount(), 0u);
  EXPECT_EQ(device.communicationMode(), Mode::enable);
  EXPECT_EQ(device.communicationRestored(), std::nullopt);
}

}  // namespace
}  // namespace simulator::test
