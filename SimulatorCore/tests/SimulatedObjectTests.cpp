/*
 * Checks SimulatedObject and ObjectKind against fixed expectations: each kind's BACnet object type
 * number and class, how normalize fits a raw double to a kind and which BACnetValue results,
 * default state texts, the 22-bit instance inside the object identifier, and reading and writing
 * JSON. The object helper builds a bare object of one kind, while sample fills the fields with
 * non-default values so a JSON round trip has something to compare. Every refused read is expected
 * to throw JSONReadError, including those from parseJSON itself.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "SimulatorCore/JSONReading.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace simulator {
namespace {

using bacnet::BACnetValue;

// Non-finite inputs serve both the fitting cases and the JSON cases, where each is expected to
// become zero or to be refused.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Every other field keeps its default, so only kind and state texts shape normalize and
// effectiveStateTexts in the tests that use this.
SimulatedObject object(ObjectKind kind, std::vector<std::string> stateTexts = {}) {
  SimulatedObject result;
  result.kind = kind;
  result.stateTexts = std::move(stateTexts);
  return result;
}

TEST(ObjectKindTest, TypesClassesAndTexts) {
  struct Case {
    ObjectKind kind;
    std::uint16_t type;
    bool analog, binary, multiState, input;
  };
  // Each row gives the BACnet object type number and the one class the kind belongs to;
  // commandability is checked as the opposite of the input flag.
  const Case cases[] = {
      {ObjectKind::analogInput, 0, true, false, false, true},
      {ObjectKind::analogOutput, 1, true, false, false, false},
      {ObjectKind::analogValue, 2, true, false, false, false},
      {ObjectKind::binaryInput, 3, false, true, false, true},
      {ObjectKind::binaryOutput, 4, false, true, false, false},
      {ObjectKind::binaryValue, 5, false, true, false, false},
      {ObjectKind::multiStateInput, 13, false, false, true, true},
      {ObjectKind::multiStateOutput, 14, false, false, true, false},
      {ObjectKind::multiStateValue, 19, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(jsonName(c.kind));
    EXPECT_EQ(objectType(c.kind).rawValue, c.type);
    EXPECT_EQ(isAnalog(c.kind), c.analog);
    EXPECT_EQ(isBinary(c.kind), c.binary);
    EXPECT_EQ(isMultiState(c.kind), c.multiState);
    EXPECT_EQ(isInput(c.kind), c.input);
    EXPECT_EQ(isCommandable(c.kind), !c.input);
    EXPECT_EQ(objectKindFromJSONName(jsonName(c.kind)), c.kind);
  }
  EXPECT_EQ(jsonName(ObjectKind::multiStateValue), "multiStateValue");
  // Name lookup is case-sensitive: neither the all-lowercase nor the capitalised spelling is
  // accepted.
  EXPECT_EQ(objectKindFromJSONName("analoginput"), std::nullopt);
  EXPECT_EQ(objectKindFromJSONName("AnalogInput"), std::nullopt);
}

TEST(SimulatedObjectTest, FittingAndBACnetValues) {
  struct Case {
    const char* what;
    SimulatedObject object;
    double number;
    double fitted;
    BACnetValue bacnet;
  };
  const auto binary = object(ObjectKind::binaryValue);
  const auto analog = object(ObjectKind::analogOutput);
  const auto twoStates = object(ObjectKind::multiStateValue, {"Off", "On"});
  // A single state text is replaced by the three defaults, so this object counts three states.
  const auto oneState = object(ObjectKind::multiStateInput, {"Only"});
  // Binary gives 1 from 0.5 up and 0 below, with NaN and infinity giving 0; analog passes finite
  // values through and turns minus infinity into 0; multi-state rounds half away from zero, then
  // clamps to 1..count, so 2.5 becomes 3 and is lowered to 2 for two texts, while -0.5 becomes -1
  // and is raised to 1.
  const Case cases[] = {
      {"binary below half", binary, 0.49, 0, BACnetValue::makeEnumerated(0)},
      {"binary at half", binary, 0.5, 1, BACnetValue::makeEnumerated(1)},
      {"binary large", binary, 7, 1, BACnetValue::makeEnumerated(1)},
      {"binary not a number", binary, nan, 0, BACnetValue::makeEnumerated(0)},
      {"binary infinity", binary, infinity, 0, BACnetValue::makeEnumerated(0)},
      {"analog unchanged", analog, -3.7, -3.7, BACnetValue::makeReal(-3.7f)},
      {"analog minus infinity", analog, -infinity, 0, BACnetValue::makeReal(0)},
      {"multi-state half rounds up", twoStates, 2.5, 2, BACnetValue::makeUnsigned(2)},
      {"multi-state 1.5 rounds to 2", twoStates, 1.5, 2, BACnetValue::makeUnsigned(2)},
      {"multi-state raised to 1", twoStates, 0, 1, BACnetValue::makeUnsigned(1)},
      {"multi-state -0.5 rounds away, then raised", twoStates, -0.5, 1, BACnetValue::makeUnsigned(1)},
      {"multi-state not a number", twoStates, nan, 1, BACnetValue::makeUnsigned(1)},
      {"one state text counts as three", oneState, 7, 3, BACnetValue::makeUnsigned(3)},
      {"huge value lowered to the count", oneState, 1e300, 3, BACnetValue::makeUnsigned(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same number must fit identically and encode as the kind's BACnet type: enumerated for
    // binary, real for analog, unsigned for multi-state.
    EXPECT_EQ(c.object.normalize(c.number), c.fitted);
    EXPECT_EQ(c.object.bacnetValue(c.number), c.bacnet);
  }
}

// No text or one text falls back to three numbered defaults, while two texts are kept as given.
TEST(SimulatedObjectTest, EffectiveStateTexts) {
  const std::vector<std::string> defaults{"State 1", "State 2", "State 3"};
  EXPECT_EQ(object(ObjectKind::multiStateValue).effectiveStateTexts(), defaults);
  EXPECT_EQ(object(ObjectKind::multiStateValue, {"One"}).effectiveStateTexts(), defaults);
  const std::vector<std::string> two{"Off", "On"};
  EXPECT_EQ(object(ObjectKind::multiStateValue, two).effectiveStateTexts(), two);
}

// 4194304 is 2^22, so 4194304 + 7 leaves 7 in the low 22 bits that the identifier keeps.
TEST(SimulatedObjectTest, IdentifierUsesTheLow22Bits) {
  auto high = object(ObjectKind::binaryOutput);
  high.instance = 4194304 + 7;
  EXPECT_EQ(high.objectID(), bacnet::ObjectID(bacnet::ObjectType::binaryOutput, 7));
}

// Non-default values in the fields let the round trip's equality check notice a field that is
// lost; the non-ASCII description checks that the text survives encoding.
SimulatedObject sample() {
  SimulatedObject result;
  result.id = *UUID::fromString("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
  result.kind = ObjectKind::multiStateOutput;
  result.instance = 4294967295u;  // read and written whole; only the identifier drops the high bits
  result.name = "Fan mode";
  result.value = 2;
  result.units = 95;
  result.description = "Grüße";
  result.stateTexts = {"Off", "Low", "High"};
  result.outOfService = true;
  result.covIncrement = 0.25;
  result.simulation = {Simulation::Kind::counter, 1, 3, 5};
  return result;
}

TEST(SimulatedObjectTest, JSONRoundTrip) {
  const SimulatedObject original = sample();
  const nlohmann::json json = original;
  // The UUID is written in upper case although it was read from lower case.
  EXPECT_EQ(json.at("id"), "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
  EXPECT_EQ(json.at("kind"), "multiStateOutput");
  EXPECT_EQ(parseJSON(json.dump()).get<SimulatedObject>(), original);
}

// The writer puts zero in place of NaN and the infinities so the output still reads back; a NaN
// placed straight into the JSON is refused instead, as RefusedReads expects.
TEST(SimulatedObjectTest, NonFiniteNumbersAreWrittenAsZero) {
  SimulatedObject broken = sample();
  broken.value = nan;
  broken.covIncrement = infinity;
  broken.simulation.period = -infinity;
  const auto read = parseJSON(nlohmann::json(broken).dump()).get<SimulatedObject>();
  EXPECT_EQ(read.value, 0);
  EXPECT_EQ(read.covIncrement, 0);
  EXPECT_EQ(read.simulation.period, 0);
}

// Many JSON writers hold every number as a double and write 1234 as 1234.0 or 1.234e3.
TEST(SimulatedObjectTest, IntegersWrittenWithADecimalPointOrAnExponentRead) {
  const nlohmann::json good = sample();
  for (const char* key : {"instance", "units"}) {
    // All three spellings equal exactly 1234, so integer fields accept any number that is a whole
    // value, whatever its notation.
    for (const char* number : {"1234.0", "1.234e3", "12340e-1"}) {
      SCOPED_TRACE(std::string(key) + ": " + number);
      nlohmann::json json = good;
      json[key] = parseJSON(number);
      const auto read = json.get<SimulatedObject>();
      EXPECT_EQ(key == std::string("instance") ? read.instance : read.units, 1234u);
    }
  }
}

// Each case alters one key of a valid document, replacing it or, when the value is null, removing
// it, and the read must throw.
TEST(SimulatedObjectTest, RefusedReads) {
  const nlohmann::json good = sample();
  struct Case {
    const char* what;
    const char* key;
    nlohmann::json value;  // null removes the key
  };
  // Integer fields refuse negatives, fractions and values past 4294967295 whether or not they are
  // written with a decimal point; the description key must be present.
  const Case cases[] = {
      {"missing id", "id", nullptr},
      {"id not a UUID", "id", "3f2504e0-4f89-41d3-9a0c-0305e82c330"},
      {"kind in the wrong case", "kind", "analoginput"},
      {"negative instance", "instance", -1},
      {"instance beyond 32 bits", "instance", 4294967296},
      {"fractional instance", "instance", 1.5},
      {"instance a fraction beyond a whole number", "instance", 2.000001},
      {"negative instance with a decimal point", "instance", -1.0},
      {"instance beyond 32 bits with a decimal point", "instance", 4294967296.0},
      {"units a fraction", "units", 62.5},
      {"units beyond 32 bits", "units", 1e10},
      {"value as text", "value", "21.5"},
      {"value not finite", "value", nan},
      {"state text not a string", "stateTexts", {"Off", 1}},
      {"out of service as number", "outOfService", 1},
      {"simulation without period", "simulation", {{"kind", "none"}, {"minimum", 0}, {"maximum", 1}}},
      {"missing description", "description", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json json = good;
    if (c.value.is_null()) {
      json.erase(c.key);
    } else {
      json[c.key] = c.value;
    }
    EXPECT_THROW(json.get<SimulatedObject>(), JSONReadError);
  }
  // 4294967296 is 2^32, one past the largest instance; the message names the key and the accepted
  // range instead of the value wrapping to 0.
  nlohmann::json wrapped = good;
  wrapped["instance"] = 4294967296;
  try {
    wrapped.get<SimulatedObject>();
    ADD_FAILURE() << "read";
  } catch (const JSONReadError& error) {
    EXPECT_STREQ(error.what(), "\"instance\": expected an integer from 0 to 4294967295");
  }
  // A null name is tried apart from the table, where null means removing the key.
  nlohmann::json nullName = good;
  nullName["name"] = nullptr;
  EXPECT_THROW(nullName.get<SimulatedObject>(), JSONReadError);
}

// 1e400 lies beyond the range of a double and the second text is cut off; both must surface as
// JSONReadError and not as another exception type.
TEST(JSONReadingTest, UnparsableTextIsAReadError) {
  EXPECT_THROW(parseJSON(R"({"value": 1e400})"), JSONReadError);
  EXPECT_THROW(parseJSON(R"({"value": )"), JSONReadError);
}

}  // namespace
}  // namespace simulator
