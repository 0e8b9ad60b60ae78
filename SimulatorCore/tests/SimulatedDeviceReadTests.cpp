/*
 * Checks what SimulatedDevice::readProperty and propertyList serve for a fixed database with one
 * object of each kind plus the device object. The ReadTest fixture builds that database with
 * distinct values and two priority-8 commands, and read() forwards a raw property number and an
 * optional array index. Tables give, for each kind, the properties in the order propertyList lists
 * them, and the same tables drive the property-list reads. Further tables cover the device
 * object's properties, array-index handling, and the errors for unknown objects and for properties
 * a kind does not have.
 */
#include <gtest/gtest.h>

#include "SimulatorCore/tests/DeviceTestSupport.hpp"

namespace simulator::test {
namespace {

// One object of every kind, with distinct names, units and values, and commands at
// priority 8 on the analog and binary outputs.
class ReadTest : public ::testing::Test {
 protected:
  // Static so that a test can hand the same definitions to update() again.
  static std::vector<SimulatedObject> objects() {
    std::vector<SimulatedObject> list{
        makeObject(ObjectKind::analogInput, 1, 21.5),
        makeObject(ObjectKind::analogOutput, 2, 30),
        makeObject(ObjectKind::analogValue, 3, -3.7),
        makeObject(ObjectKind::binaryInput, 4, 1),
        makeObject(ObjectKind::binaryOutput, 5, 0),
        makeObject(ObjectKind::binaryValue, 6, 1),
        makeObject(ObjectKind::multiStateInput, 7, 3, {"Off", "Heat", "Cool", "Auto"}),
        makeObject(ObjectKind::multiStateOutput, 8, 2),
        makeObject(ObjectKind::multiStateValue, 9, 2, {"Winter", "Summer"}),
    };
    // Only the first object gets units, an increment and a description, set against the defaults
    // of the others.
    list[0].units = 62;
    list[0].covIncrement = 0.5;
    list[0].description = "North wall";
    list[1].units = 98;
    // analogValue 3 is the only out-of-service object, and the status-flags and out-of-service
    // reads key on it.
    list[2].outOfService = true;
    list[2].covIncrement = 0.25;
    return list;
  }

  // setVersion feeds device properties 44 and 12; the commands are checked with EXPECT_EQ, so a
  // failed write is reported while the test still runs.
  ReadTest() : device(configuration(), objects()) {
    device.setVersion("2.3.1");
    EXPECT_EQ(device.writeProperty(write(id(ObjectKind::analogOutput, 2), 85, {real(42)}, 8)), std::nullopt);
    EXPECT_EQ(device.writeProperty(write(id(ObjectKind::binaryOutput, 5), 85, {enumerated(1)}, 8)),
              std::nullopt);
  }

  // Each field set here is read back unchanged by DeviceObjectProperties.
  static DeviceConfiguration configuration() {
    DeviceConfiguration c = makeConfiguration(1234);
    c.description = "Test rig";
    c.location = "Room 4";
    c.maxAPDU = 480;
    c.databaseRevision = 7;
    return c;
  }

  // Wraps the raw number in a PropertyID so that tables can name properties by number.
  ReadResult read(ObjectID object, std::uint32_t property,
                  std::optional<std::uint32_t> index = std::nullopt) {
    return device.readProperty(object, PropertyID(property), index);
  }

  SimulatedDevice device;
  // Matches the instance passed to makeConfiguration(1234).
  const ObjectID deviceID = id(8, 1234);
};

// The expected propertyList for one fixture object.
struct KindCase {
  ObjectKind kind;
  std::uint32_t instance;
  std::vector<std::uint32_t> properties;
};

// Each list starts with identifier, name and type and ends with property-list 371; shared
// properties come next, then each kind's own, with 87 and 104 only on outputs and values.
const KindCase kindCases[] = {
    {ObjectKind::analogInput, 1, {75, 77, 79, 85, 28, 111, 36, 103, 81, 117, 22, 371}},
    {ObjectKind::analogOutput, 2, {75, 77, 79, 85, 28, 111, 36, 103, 81, 117, 22, 87, 104, 371}},
    {ObjectKind::analogValue, 3, {75, 77, 79, 85, 28, 111, 36, 103, 81, 117, 22, 87, 104, 371}},
    {ObjectKind::binaryInput, 4, {75, 77, 79, 85, 28, 111, 36, 103, 81, 84, 46, 4, 371}},
    {ObjectKind::binaryOutput, 5, {75, 77, 79, 85, 28, 111, 36, 103, 81, 84, 46, 4, 87, 104, 371}},
    {ObjectKind::binaryValue, 6, {75, 77, 79, 85, 28, 111, 36, 103, 81, 46, 4, 87, 104, 371}},
    {ObjectKind::multiStateInput, 7, {75, 77, 79, 85, 28, 111, 36, 103, 81, 74, 110, 371}},
    {ObjectKind::multiStateOutput, 8, {75, 77, 79, 85, 28, 111, 36, 103, 81, 74, 110, 87, 104, 371}},
    {ObjectKind::multiStateValue, 9, {75, 77, 79, 85, 28, 111, 36, 103, 81, 74, 110, 87, 104, 371}},
};

// Device properties in the order propertyList gives them.
const std::vector<std::uint32_t> devicePropertyNumbers{75,  77, 79, 112, 121, 120, 70, 44, 12, 58,  28, 98,
                                                       139, 97, 96, 76,  62,  107, 11, 73, 30, 155, 371};

// Reduces PropertyIDs to raw numbers for comparison with the tables.
std::vector<std::uint32_t> numbers(std::span<const PropertyID> list) {
  std::vector<std::uint32_t> result;
  for (const PropertyID p : list) result.push_back(p.rawValue);
  return result;
}

// The property-list property: the list without identifier, name, type and property-list.
Values propertyListValue(const std::vector<std::uint32_t>& list) {
  // Values are enumerated and keep the list's order, so index 1 of an indexed read is the first
  // kept entry.
  Values values;
  for (const std::uint32_t p : list)
    if (p != 75 && p != 77 && p != 79 && p != 371) values.push_back(enumerated(p));
  return values;
}

TEST_F(ReadTest, PropertyListsOfEveryKindAndTheDevice) {
  for (const KindCase& c : kindCases) {
    SCOPED_TRACE(jsonName(c.kind));
    const auto list = device.propertyList(id(c.kind, c.instance));
    // propertyList gives an empty optional for an object the device does not have.
    ASSERT_TRUE(list);
    EXPECT_EQ(numbers(*list), c.properties);
  }
  const auto deviceList = device.propertyList(deviceID);
  ASSERT_TRUE(deviceList);
  EXPECT_EQ(numbers(*deviceList), devicePropertyNumbers);
  // Neither an unknown instance nor a device object of another instance has a list.
  EXPECT_FALSE(device.propertyList(id(ObjectKind::analogInput, 99)));
  EXPECT_FALSE(device.propertyList(id(8, 1235)));
}

TEST_F(ReadTest, PropertiesEveryKindShares) {
  const std::vector<std::string> names{"analogInput 1",     "analogOutput 2",     "analogValue 3",
                                       "binaryInput 4",     "binaryOutput 5",     "binaryValue 6",
                                       "multiStateInput 7", "multiStateOutput 8", "multiStateValue 9"};
  // Object type numbers of kindCases, entry for entry.
  const std::uint16_t types[] = {0, 1, 2, 3, 4, 5, 13, 14, 19};
  for (std::size_t k = 0; k < std::size(kindCases); ++k) {
    const KindCase& c = kindCases[k];
    SCOPED_TRACE(jsonName(c.kind));
    const ObjectID object = id(types[k], c.instance);
    const bool outOfService = c.kind == ObjectKind::analogValue;
    EXPECT_EQ(read(object, 75), ReadResult(Values{BACnetValue::makeObjectID(object)}));
    EXPECT_EQ(read(object, 77), ReadResult(Values{text(names[k])}));
    EXPECT_EQ(read(object, 79), ReadResult(Values{enumerated(types[k])}));
    // Only the first object has a description; the others read as empty text.
    EXPECT_EQ(read(object, 28), ReadResult(Values{text(k == 0 ? "North wall" : "")}));
    // Status-flags is four bits, with bit 3 set only on the out-of-service object.
    EXPECT_EQ(read(object, 111),
              ReadResult(Values{bits(4, outOfService ? std::initializer_list<std::size_t>{3}
                                                     : std::initializer_list<std::size_t>{})}));
    EXPECT_EQ(read(object, 36), ReadResult(Values{enumerated(0)}));
    EXPECT_EQ(read(object, 103), ReadResult(Values{enumerated(0)}));
    EXPECT_EQ(read(object, 81), ReadResult(Values{boolean(outOfService)}));
    // The read omits the four entries propertyListValue drops.
    EXPECT_EQ(read(object, 371), ReadResult(propertyListValue(c.properties)));
  }
}

TEST_F(ReadTest, PropertiesOfEachClass) {
  const ObjectID ai = id(ObjectKind::analogInput, 1), ao = id(ObjectKind::analogOutput, 2),
                 av = id(ObjectKind::analogValue, 3), bi = id(ObjectKind::binaryInput, 4),
                 bo = id(ObjectKind::binaryOutput, 5), bv = id(ObjectKind::binaryValue, 6),
                 msi = id(ObjectKind::multiStateInput, 7), mso = id(ObjectKind::multiStateOutput, 8),
                 msv = id(ObjectKind::multiStateValue, 9);
  // Read as the units of analogValue 3, whose definition sets none.
  const Values noUnits{enumerated(95)};
  struct Case {
    ObjectID object;
    std::uint32_t property;
    Values expected;
  };
  // ao reads 42 from its command while 104 gives the definition's 30; bo's command 1 wins over its
  // base 0; an object without its own increment reads 0.1; a multi-state object reads unsigned
  // values, a binary one enumerated.
  const Case cases[] = {
      {ai, 85, {real(21.5f)}},
      {ai, 117, {enumerated(62)}},
      {ai, 22, {real(0.5f)}},
      {ao, 85, {real(42)}},  // priority 8 wins over the relinquish default
      {ao, 117, {enumerated(98)}},
      {ao, 22, {real(0.1f)}},
      {ao, 87, slots({{8, real(42)}})},
      {ao, 104, {real(30)}},
      {av, 85, {real(-3.7f)}},
      {av, 117, noUnits},
      {av, 22, {real(0.25f)}},
      {av, 87, slots({})},
      {av, 104, {real(-3.7f)}},
      {bi, 85, {enumerated(1)}},
      {bi, 84, {enumerated(0)}},
      {bi, 46, {text("Off")}},
      {bi, 4, {text("On")}},
      {bo, 85, {enumerated(1)}},
      {bo, 84, {enumerated(0)}},
      {bo, 46, {text("Off")}},
      {bo, 4, {text("On")}},
      {bo, 87, slots({{8, enumerated(1)}})},
      {bo, 104, {enumerated(0)}},
      {bv, 85, {enumerated(1)}},
      {bv, 46, {text("Off")}},
      {bv, 4, {text("On")}},
      {bv, 87, slots({})},
      {bv, 104, {enumerated(1)}},
      {msi, 85, {unsignedValue(3)}},
      {msi, 74, {unsignedValue(4)}},
      {msi, 110, {text("Off"), text("Heat"), text("Cool"), text("Auto")}},
      {mso, 85, {unsignedValue(2)}},
      {mso, 74, {unsignedValue(3)}},  // fewer than two texts: three default states
      {mso, 110, {text("State 1"), text("State 2"), text("State 3")}},
      {mso, 87, slots({})},
      {mso, 104, {unsignedValue(2)}},
      {msv, 85, {unsignedValue(2)}},
      {msv, 74, {unsignedValue(2)}},
      {msv, 110, {text("Winter"), text("Summer")}},
      {msv, 87, slots({})},
      {msv, 104, {unsignedValue(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object.description() + " property " + std::to_string(c.property));
    EXPECT_EQ(read(c.object, c.property), ReadResult(c.expected));
  }
}

TEST_F(ReadTest, DeviceObjectProperties) {
  // The device comes first, then the definitions in the order objects() lists them.
  const Values objectList{
      BACnetValue::makeObjectID(deviceID),  BACnetValue::makeObjectID(id(0, 1)),
      BACnetValue::makeObjectID(id(1, 2)),  BACnetValue::makeObjectID(id(2, 3)),
      BACnetValue::makeObjectID(id(3, 4)),  BACnetValue::makeObjectID(id(4, 5)),
      BACnetValue::makeObjectID(id(5, 6)),  BACnetValue::makeObjectID(id(13, 7)),
      BACnetValue::makeObjectID(id(14, 8)), BACnetValue::makeObjectID(id(19, 9)),
  };
  struct Case {
    std::uint32_t property;
    Values expected;
  };
  // The version text from setVersion appears under both 44 and 12, and 30 reads as an empty list.
  const Case cases[] = {
      {75, {BACnetValue::makeObjectID(deviceID)}},
      {77, {text("Lab Device")}},
      {79, {enumerated(8)}},
      {112, {enumerated(0)}},
      {121, {text("Velquor")}},
      {120, {unsignedValue(999)}},
      {70, {text("Korvane")}},
      {44, {text("2.3.1")}},
      {12, {text("2.3.1")}},
      {58, {text("Room 4")}},
      {28, {text("Test rig")}},
      {98, {unsignedValue(1)}},
      {139, {unsignedValue(14)}},
      {97, {bits(40, {5, 12, 14, 15, 17, 20, 34})}},
      {96, {bits(20, {0, 1, 2, 3, 4, 5, 8, 13, 14, 19})}},
      {76, objectList},
      {62, {unsignedValue(480)}},
      {107, {enumerated(3)}},
      {11, {unsignedValue(3000)}},
      {73, {unsignedValue(3)}},
      {30, {}},
      {155, {unsignedValue(7)}},
      {371, propertyListValue(devicePropertyNumbers)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("property " + std::to_string(c.property));
    EXPECT_EQ(read(deviceID, c.property), ReadResult(c.expected));
  }
  // Ten entries: the device and the nine definitions.
  EXPECT_EQ(device.objectList().size(), 10u);

  // Same definitions with both services turned off; the services bitstring loses bits 5 and 14.
  DeviceConfiguration withoutServices = configuration();
  withoutServices.supportsCOV = false;
  withoutServices.supportsReadPropertyMultiple = false;
  device.update(withoutServices, objects());
  EXPECT_EQ(read(deviceID, 97), ReadResult(Values{bits(40, {12, 15, 17, 20, 34})}));
}

TEST_F(ReadTest, ArrayIndexRules) {
  const ObjectID ao = id(ObjectKind::analogOutput, 2), ai = id(ObjectKind::analogInput, 1),
                 msi = id(ObjectKind::multiStateInput, 7), mso = id(ObjectKind::multiStateOutput, 8);
  struct Case {
    ObjectID object;
    std::uint32_t property;
    std::uint32_t index;
    ReadResult expected;
  };
  // Index 0 gives an array's length and entries count from 1, so the last valid index equals the
  // length; one past it is refused with the same error as an index far beyond. A property that is
  // not an array refuses any index, even 0, with another error.
  const Case cases[] = {
      {ao, 87, 0, Values{unsignedValue(16)}},
      {ao, 87, 8, Values{real(42)}},
      {ao, 87, 16, Values{null()}},
      {ao, 87, 17, error(2, 42)},
      {ao, 87, 4294967295u, error(2, 42)},
      {ao, 85, 1, error(2, 50)},
      {ao, 85, 0, error(2, 50)},
      {deviceID, 30, 0, error(2, 50)},
      {deviceID, 76, 0, Values{unsignedValue(10)}},
      {deviceID, 76, 1, Values{BACnetValue::makeObjectID(deviceID)}},
      {deviceID, 76, 10, Values{BACnetValue::makeObjectID(id(19, 9))}},
      {deviceID, 76, 11, error(2, 42)},
      {msi, 110, 0, Values{unsignedValue(4)}},
      {msi, 110, 4, Values{text("Auto")}},
      {msi, 110, 5, error(2, 42)},
      {mso, 110, 0, Values{unsignedValue(3)}},
      {mso, 110, 2, Values{text("State 2")}},
      {mso, 110, 4, error(2, 42)},
      {ai, 371, 0, Values{unsignedValue(8)}},
      {ai, 371, 1, Values{enumerated(85)}},
      {ai, 371, 8, Values{enumerated(22)}},
      {ai, 371, 9, error(2, 42)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object.description() + " property " + std::to_string(c.property) + " [" +
                 std::to_string(c.index) + "]");
    EXPECT_EQ(read(c.object, c.property, c.index), c.expected);
  }
}

TEST_F(ReadTest, UnknownObjectsAndProperties) {
  struct Case {
    ObjectID object;
    std::uint32_t property;
    std::optional<std::uint32_t> index;
    RequestFailure expected;
  };
  // Checks run object, then property, then index: an unknown object hides an unknown property, and
  // a property the kind lacks hides its index.
  const Case cases[] = {
      {id(ObjectKind::analogInput, 99), 85, std::nullopt, error(1, 31)},
      {id(ObjectKind::analogInput, 99), 9999, 3, error(1, 31)},  // the object is checked first
      {id(8, 1235), 77, std::nullopt, error(1, 31)},             // a device of another instance
      {id(20, 1), 85, std::nullopt, error(1, 31)},
      {id(ObjectKind::binaryValue, 6), 84, std::nullopt, error(2, 32)},   // polarity of a binary-value
      {id(ObjectKind::binaryInput, 4), 117, std::nullopt, error(2, 32)},  // units of a binary-input
      {id(ObjectKind::analogInput, 1), 87, 1, error(2, 32)},              // before the index is looked at
      {id(ObjectKind::analogInput, 1), 104, std::nullopt, error(2, 32)},
      {id(ObjectKind::multiStateValue, 9), 22, std::nullopt, error(2, 32)},
      {deviceID, 85, std::nullopt, error(2, 32)},
      {deviceID, 8, std::nullopt, error(2, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object.description() + " property " + std::to_string(c.property));
    EXPECT_EQ(read(c.object, c.property, c.index), ReadResult(c.expected));
  }
  // propertyValue signals an unknown object with an empty optional instead of an error.
  EXPECT_EQ(device.propertyValue(id(ObjectKind::analogInput, 99), PropertyID::objectIdentifier),
            std::nullopt);
}

}  // namespace
}  // namespace simulator::test
