/*
 * Checks the value types below the formatter. ObjectType keeps ten bits, and ObjectID packs a
 * ten-bit type above a 22-bit instance and compares, sorts and hashes by that packed form. JSON
 * reading refuses numbers a field cannot hold exactly. PropertyReference tells an absent index
 * from index zero. Dates and times print stars for unspecified fields, and BACnetValue compares
 * case by case. Number texts must not follow the user's locale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "BACnetCore/BACnetDate.hpp"
#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/JSONNumber.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/PropertyID.hpp"

namespace bacnet {
namespace {

using nlohmann::json;
using V = BACnetValue;

TEST(ObjectType, KeepsLowTenBits) {
  // Construction keeps raw mod 1024: 1024 wraps to 0, analogInput, and 1045 becomes 21.
  EXPECT_EQ(ObjectType(1024), ObjectType::analogInput);
  EXPECT_EQ(ObjectType(1045).rawValue, 21);
  EXPECT_EQ(ObjectType(1023).rawValue, 1023);
}

TEST(ObjectType, OnlyBinaryInputOutputAndValueAreBinary) {
  // The loop covers all 1024 raw values, so exactly the three codes 3, 4 and 5 count as binary.
  for (std::uint16_t raw = 0; raw < 1024; ++raw)
    EXPECT_EQ(ObjectType(raw).isBinary(), raw >= 3 && raw <= 5) << raw;
}

TEST(ObjectID, InitializerKeepsTwentyTwoBits) {
  // 4194304 is 2^22, whose low 22 bits are all zero; maxInstance is 2^22 − 1.
  EXPECT_EQ(ObjectID(ObjectType::analogInput, 4194304).instance, 0u);
  EXPECT_EQ(ObjectID(ObjectType::analogInput, ObjectID::maxInstance).instance, 4194303u);
}

TEST(ObjectID, PackedForm) {
  // Packed is type << 22 | instance: device, 8, with instance 5 gives 33554437.
  EXPECT_EQ(ObjectID(ObjectType::device, 5).packed(), 8u * (1u << 22) + 5);
  // All 32 bits set split into both fields at their maximum.
  const auto largest = ObjectID::fromPacked(0xFFFFFFFF);
  EXPECT_EQ(largest.type.rawValue, 1023);
  EXPECT_EQ(largest.instance, 4194303u);
}

TEST(ObjectID, SortsByTypeThenInstance) {
  std::vector<ObjectID> ids{
      {ObjectType::analogValue, 1}, {ObjectType::analogInput, 7}, {ObjectType::analogInput, 2}};
  std::sort(ids.begin(), ids.end());
  const std::vector<ObjectID> expected{
      {ObjectType::analogInput, 2}, {ObjectType::analogInput, 7}, {ObjectType::analogValue, 1}};
  EXPECT_EQ(ids, expected);
}

TEST(ObjectID, Description) {
  EXPECT_EQ(ObjectID(ObjectType::analogInput, 3).description(), "analog-input 3");
  // Standard types get hyphenated names; 127 has no name and becomes "object-type-127", and 128 or
  // above becomes "proprietary-" plus the number.
  EXPECT_EQ(ObjectID(ObjectType(59), 0).description(), "lift 0");
  EXPECT_EQ(ObjectID(ObjectType(127), 4194303).description(), "object-type-127 4194303");
  EXPECT_EQ(ObjectID(ObjectType(128), 1).description(), "proprietary-128 1");
}

TEST(JSON, ObjectIDCodesTypeAndInstance) {
  EXPECT_EQ(json(ObjectID(ObjectType::device, 1234)), json::parse(R"({"type": 8, "instance": 1234})"));
  // A stored type of 1026 is accepted and reduced to its low ten bits, 2.
  EXPECT_EQ(json::parse(R"({"type": 1026, "instance": 5})").get<ObjectID>(),
            ObjectID(ObjectType::analogValue, 5));
  EXPECT_EQ(json(ObjectType::trendLog), json(20));
  EXPECT_EQ(json(PropertyID::propertyList), json(371));
  EXPECT_EQ(json::parse("4294967295").get<PropertyID>().rawValue, 4294967295u);
  // 65535 fits the 16-bit field and is then reduced to ten bits, 1023; a PropertyID keeps the full
  // 32 bits.
  EXPECT_EQ(json(65535).get<ObjectType>().rawValue, 1023);
}

TEST(JSON, NumbersOutsideTheFieldAreErrors) {
  // Each row breaks one rule for an ObjectID: type within 16 bits, instance within 32 bits, both
  // whole non-negative numbers, and both present. Each failure surfaces as json::exception.
  const char* const badObjectIDs[] = {
      R"({"type": 65536, "instance": 1})",
      R"({"type": -1, "instance": 1})",
      R"({"type": 2.5, "instance": 1})",
      R"({"type": "2", "instance": 1})",
      R"({"type": 2, "instance": 4294967296})",
      R"({"type": 2, "instance": -3})",
      R"({"type": 2})",
  };
  for (const char* text : badObjectIDs) {
    EXPECT_THROW(json::parse(text).get<ObjectID>(), json::exception) << text;
  }
  EXPECT_THROW(json::parse("4294967296").get<PropertyID>(), json::exception);
  EXPECT_THROW(json::parse("-1").get<PropertyID>(), json::exception);
}

// Whatever notation a JSON writer chose for a whole number, it is that number; what is not a whole
// number the field can hold is refused, never rounded or wrapped.
TEST(JSON, UnsignedFieldsReadWholeNumbersInEveryNotation) {
  struct Case {
    const char* text;
    // With no value the text must be refused; otherwise it must read as this number.
    std::optional<std::uint32_t> read;  // none: refused
  };
  const Case cases[] = {
      {"1234", 1234},
      {"1234.0", 1234},
      {"1.234e3", 1234},
      {"1.234E+3", 1234},
      {"12340e-1", 1234},
      {"0.0", 0},
      {"-0.0", 0},
      {"4294967295.0", 4294967295u},
      {"4.294967295e9", 4294967295u},
      {"1234.5", std::nullopt},
      {"0.5", std::nullopt},
      {"1e-1", std::nullopt},
      {"4294967295.5", std::nullopt},
      {"-1", std::nullopt},
      {"-1.0", std::nullopt},
      {"-1e3", std::nullopt},
      {"4294967296", std::nullopt},
      {"4294967296.0", std::nullopt},
      {"1e10", std::nullopt},
      {"1e300", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"\"1234\"", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[1234]", std::nullopt},
  };
  // SCOPED_TRACE tags every failure inside the loop with the JSON text being read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const json value = json::parse(c.text);
    if (c.read) {
      // "12340e-1" is exactly 1234 and "4.294967295e9" is 2^32 − 1, so both read, while "1e-1" is
      // 0.1 and "-0.0" still counts as zero.
      EXPECT_EQ(readUnsignedJSON<std::uint32_t>(value), *c.read);
    } else {
      EXPECT_THROW(readUnsignedJSON<std::uint32_t>(value), json::exception);
    }
  }
  // The bound is the field's own.
  EXPECT_EQ(json::parse(R"({"type": 1023.0, "instance": 4.194303e6})").get<ObjectID>(),
            ObjectID(ObjectType(1023), 4194303));
  // The bound follows the target type: 65535 fits 16 bits, and 2.55e2 is 255, the largest 8-bit
  // value, while 256 is refused.
  EXPECT_EQ(readUnsignedJSON<std::uint16_t>(json::parse("65535.0")), 65535);
  EXPECT_THROW(readUnsignedJSON<std::uint16_t>(json::parse("65536.0")), json::exception);
  EXPECT_EQ(readUnsignedJSON<std::uint8_t>(json::parse("2.55e2")), 255);
  EXPECT_THROW(readUnsignedJSON<std::uint8_t>(json::parse("256e0")), json::exception);
}

// An instance above 22 bits from a project file stays visible to the reader,
// but everything that compares or sends it sees the 22-bit instance.
TEST(JSON, OversizedInstanceIsKeptButComparesAsOnTheWire) {
  // 4194309 is 2^22 + 5, so the 22-bit instance seen on the wire is 5.
  const auto stored = json::parse(R"({"type": 0, "instance": 4194309})").get<ObjectID>();
  const ObjectID reduced(ObjectType::analogInput, 5);
  EXPECT_EQ(stored.instance, 4194309u);
  EXPECT_EQ(stored.packed(), reduced.packed());
  EXPECT_EQ(stored, reduced);
  EXPECT_FALSE(stored < reduced || reduced < stored);
  EXPECT_LT(stored, ObjectID(ObjectType::analogInput, 6));
  EXPECT_EQ(std::hash<ObjectID>{}(stored), std::hash<ObjectID>{}(reduced));
  // Writing the ID back to JSON keeps the number as it was read, not the reduced one.
  EXPECT_EQ(json(stored)["instance"], 4194309u);
}

TEST(PropertyReference, AbsentIndexDiffersFromIndexZero) {
  const PropertyReference whole{PropertyID::priorityArray, std::nullopt};
  const PropertyReference first{PropertyID::priorityArray, 0u};
  EXPECT_NE(whole, first);
  EXPECT_EQ(first, (PropertyReference{PropertyID::priorityArray, 0u}));
  // Two elements remain, so hashing and equality both tell an absent index from index zero.
  const std::unordered_set<PropertyReference> set{whole, first};
  EXPECT_EQ(set.size(), 2u);
}

// The first date field is years after 1900, so 124 gives 2024, and the fourth field does not
// appear in the text. Month 13 and day 32 print unchecked. A time's hundredths are left out when
// they are 0 or 255 and otherwise take two digits, so 5 gives ".05".
TEST(DateAndTime, Descriptions) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {BACnetDate{124, 3, 5, 2}.description(), "2024-03-05"},
      {BACnetDate{255, 255, 255, 255}.description(), "****-**-**"},
      {BACnetDate{0, 13, 32, 255}.description(), "1900-13-32"},
      {BACnetTime{8, 30, 0, 0}.description(), "08:30:00"},
      {BACnetTime{8, 30, 0, 5}.description(), "08:30:00.05"},
      {BACnetTime{8, 30, 0, 255}.description(), "08:30:00"},
      {BACnetTime{23, 59, 59, 99}.description(), "23:59:59.99"},
      {BACnetTime{255, 255, 255, 255}.description(), "**:**:**"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

// NaN equals nothing, not even itself, and that holds inside a constructed value too, while +0 and
// −0 are equal. Values of different cases differ even when they hold the same number. Character
// strings compare after canonical normalisation. Octet and bit strings differ when their lengths
// differ, even by trailing zeros. A constructed value compares its tag and then its elements in
// order.
TEST(BACnetValue, EqualityByCase) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    V a, b;
    bool equal;
  } cases[] = {
      {V::makeReal(nan), V::makeReal(nan), false},
      {V::makeDouble(std::nan("")), V::makeDouble(std::nan("")), false},
      {V::makeReal(0.0f), V::makeReal(-0.0f), true},
      {V::makeDouble(0.0), V::makeDouble(-0.0), true},
      {V::makeReal(1), V::makeDouble(1), false},
      {V::makeUnsigned(1), V::makeEnumerated(1), false},
      {V::makeUnsigned(1), V::makeSigned(1), false},
      {V::makeBoolean(true), V::makeBoolean(true), true},
      {V::makeNull(), V::makeNull(), true},
      {V::makeNull(), V::makeBoolean(false), false},
      // U+00E9 against e + U+0301: canonically equivalent.
      {V::makeCharacterString("caf\xC3\xA9"), V::makeCharacterString("cafe\xCC\x81"), true},
      {V::makeCharacterString("cafe"), V::makeCharacterString("caf\xC3\xA9"), false},
      {V::makeOctetString({1, 2}), V::makeOctetString({1, 2, 0}), false},
      {V::makeBitString({{true, false}}), V::makeBitString({{true, false, false}}), false},
      {V::makeDate({124, 3, 5, 2}), V::makeDate({124, 3, 5, 3}), false},
      {V::makeTime({1, 2, 3, 4}), V::makeTime({1, 2, 3, 4}), true},
      {V::makeObjectID({ObjectType::device, 1}), V::makeObjectID({ObjectType::device, 1}), true},
      {V::makeContext(1, {5}), V::makeContext(2, {5}), false},
      {V::makeContext(1, {5}), V::makeContext(1, {5}), true},
      {V::makeConstructed(1, {V::makeReal(-0.0f)}), V::makeConstructed(1, {V::makeReal(0.0f)}), true},
      {V::makeConstructed(1, {V::makeNull()}), V::makeConstructed(2, {V::makeNull()}), false},
      {V::makeConstructed(1, {V::makeNull()}), V::makeConstructed(1, {V::makeNull(), V::makeNull()}), false},
      {V::makeConstructed(1, {V::makeReal(nan)}), V::makeConstructed(1, {V::makeReal(nan)}), false},
  };
  // Both orders are checked so that equality is shown to be symmetric.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(c.b == c.a, c.equal) << c.b << " vs " << c.a;
  }
}

TEST(BACnetValue, PicksContextAndConstructedFieldsByTag) {
  const V context = V::makeContext(3, {0x01, 0x02});
  const V constructed = V::makeConstructed(4, {V::makeUnsigned(7)});
  // Each accessor returns a pointer only for its own case with the matching tag; a wrong tag or
  // the other case gives nullptr.
  ASSERT_NE(context.contextData(3), nullptr);
  EXPECT_EQ(*context.contextData(3), (Bytes{0x01, 0x02}));
  EXPECT_EQ(context.contextData(4), nullptr);
  EXPECT_EQ(context.constructedValues(3), nullptr);
  ASSERT_NE(constructed.constructedValues(4), nullptr);
  EXPECT_EQ(*constructed.constructedValues(4), std::vector<V>{V::makeUnsigned(7)});
  EXPECT_EQ(constructed.constructedValues(3), nullptr);
  EXPECT_EQ(constructed.contextData(4), nullptr);
}

// A desktop program switches the C library (and often the C++ global locale) to
// the user's; numbers in texts must not follow it.
TEST(NumberTexts, IgnoreTheUserLocale) {
  // The C locale and the global C++ locale are both saved and restored before the checks, so the
  // change stays inside this test.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  const std::locale previousGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  // The stream is created after the global change, so it takes the German locale, which would
  // write "21,5" and group 1234567 with dots if the code followed it.
  std::ostringstream printed;
  printed << V::makeConstructed(
      1, {V::makeReal(21.5f), V::makeDouble(-0.25), V::makeObjectID({ObjectType::device, 1234567})});
  const std::string description = ObjectID(ObjectType::device, 1234567).description();
  std::locale::global(previousGlobal);
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(description, "device 1234567");
  EXPECT_EQ(printed.str(), "constructed(1){real(21.5), double(-0.25), objectID(8, 1234567)}");
}

}  // namespace
}  // namespace bacnet
