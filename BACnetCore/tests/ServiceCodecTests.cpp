/*
 * Checks ServiceCodec's encoders and decoders for Who-Is, I-Am, ReadProperty,
 * ReadPropertyMultiple, their acknowledgements and WriteProperty against hand-written octets.
 * Decoding tests are tables fed through expectDecodes. It parses each hex string, runs the decoder
 * through decodingResult, and compares the outcome with either the expected record or an error
 * kind. The kinds separate input that ends too early (truncated) from input whose octets are
 * present but do not form the service (malformed). Several hex constants serve both a decode row
 * and an encode test, so those octets are checked in both directions.
 */
#include <gtest/gtest.h>

#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetCore/tests/DecodingResult.hpp"
#include "tests/support/Hex.hpp"

namespace bacnet {
namespace {

using enum BACnetDecodingError::Kind;
using test::hex;

// Shared by many rows below. kPresentValue has no array index, which the decoders keep distinct
// from an index of 0.
const ObjectID kAV3{ObjectType::analogValue, 3};
const ObjectID kAI1{ObjectType::analogInput, 1};
const PropertyReference kPresentValue{PropertyID::presentValue, std::nullopt};
const BACnetValue kReal21_5 = BACnetValue::makeReal(21.5f);

// Holds either the record a decode must return or the error kind it must fail with.
template <typename Record>
struct DecodeCase {
  const char* name;
  const char* data;
  std::variant<Record, BACnetDecodingError::Kind> expected;
};

// The decoder runs inside a lambda so that decodingResult can turn a failure into its kind and
// compare it with the expected variant. The case name labels any mismatch.
template <typename Record, typename Decode>
void expectDecodes(Decode decode, std::initializer_list<DecodeCase<Record>> cases) {
  for (const auto& c : cases) {
    // The octets live outside the lambda, which captures them by reference.
    const Bytes data = hex(c.data);
    EXPECT_EQ(decodingResult<Record>([&] { return decode(data); }), c.expected) << c.name;
  }
}

// Limits come both or neither: empty input means no limits, and one limit alone is malformed. The
// low limit must not exceed the high one, and the high one must not exceed ObjectID::maxInstance
// (3F FF FF accepted, 40 00 00 refused). Tag order and count are checked as well.
TEST(WhoIs, Decodes) {
  expectDecodes<std::optional<WhoIsLimits>>(
      ServiceCodec::decodeWhoIs,
      {
          {"no limits", "", std::nullopt},
          {"limits 10 and 20", "09 0A 19 14", WhoIsLimits{10, 20}},
          {"equal limits", "09 05 19 05", WhoIsLimits{5, 5}},
          {"two-octet limit", "0A 01 00 1A 01 2C", WhoIsLimits{256, 300}},
          {"largest instance", "09 00 1B 3F FF FF", WhoIsLimits{0, ObjectID::maxInstance}},
          {"limits out of order", "09 06 19 05", malformed},
          {"high limit above the largest instance", "09 00 1B 40 00 00", malformed},
          {"only the low limit", "09 05", malformed},
          {"three limits", "09 01 19 02 29 03", malformed},
          {"tags swapped", "19 05 09 01", malformed},
          {"application value for a limit", "09 05 21 05", malformed},
          {"limit without octets", "08 19 05", malformed},
          {"cut inside a limit", "09 05 1A 01", truncated},
      });
}

// The encoder writes something only when both limits are given. Half a range gives empty octets,
// the same as no limits.
TEST(WhoIs, EncodesBothLimitsOrNone) {
  EXPECT_EQ(ServiceCodec::encodeWhoIs(10, 20), hex("09 0A 19 14"));
  EXPECT_EQ(ServiceCodec::encodeWhoIs(std::nullopt, 20), Bytes{});
  EXPECT_EQ(ServiceCodec::encodeWhoIs(10, std::nullopt), Bytes{});
}

// Used by both a decode row and the encode test, so these octets and kIAmRecord must match in both
// directions.
constexpr const char* kIAm = "C4 02 00 04 D2 22 05 C4 91 03 22 03 E7";
const IAm kIAmRecord{{ObjectType::device, 1234}, 1476, 3, 999};

// The four leading values are all required, and the object must be a device. Each value needs its
// own type: an unsigned (21) where the enumerated segmentation value (91) belongs is refused.
// Anything after the fourth value is ignored.
TEST(IAm, Decodes) {
  expectDecodes<IAm>(
      ServiceCodec::decodeIAm,
      {
          {"device 1234", kIAm, kIAmRecord},
          {"a fifth value is ignored", "C4 02 00 04 D2 22 05 C4 91 03 22 03 E7 21 01", kIAmRecord},
          {"not a device", "C4 00 80 00 03 22 05 C4 91 03 22 03 E7", malformed},
          {"segmentation as unsigned", "C4 02 00 04 D2 22 05 C4 21 03 22 03 E7", malformed},
          {"three values", "C4 02 00 04 D2 22 05 C4 91 03", malformed},
          {"empty", "", malformed},
      });
}

TEST(IAm, EncodesExample) {
  EXPECT_EQ(ServiceCodec::encodeIAm(kIAmRecord), hex(kIAm));
}

// Properties and indexes may use any octet count whose value fits 32 bits. Leading zero octets are
// accepted, while a value above 32 bits is refused. An index of 0 stays present rather than
// becoming no index. Only [2] after the property is taken as an index; [3] and anything later are
// ignored.
TEST(ReadProperty, Decodes) {
  expectDecodes<ReadPropertyRequest>(
      ServiceCodec::decodeReadProperty,
      {
          {"object and property", "0C 00 80 00 03 19 55", ReadPropertyRequest{kAV3, kPresentValue}},
          {"index 0 stays present", "0C 00 80 00 03 19 57 29 00",
           ReadPropertyRequest{kAV3, {PropertyID::priorityArray, 0}}},
          {"extra items are ignored", "0C 00 80 00 03 19 57 29 08 21 01 3E 3F",
           ReadPropertyRequest{kAV3, {PropertyID::priorityArray, 8}}},
          {"[3] after the property is no index", "0C 00 80 00 03 19 55 39 08",
           ReadPropertyRequest{kAV3, kPresentValue}},
          {"property in five octets with a leading zero", "0C 00 80 00 03 1D 05 00 00 00 00 55",
           ReadPropertyRequest{kAV3, kPresentValue}},
          {"property above 32 bits", "0C 00 80 00 03 1D 05 01 00 00 00 00", malformed},
          // An index that cannot be read is refused, not taken as a read of the whole array.
          {"index of 2^32", "0C 00 80 00 03 19 57 2D 05 01 00 00 00 00", malformed},
          {"index without octets", "0C 00 80 00 03 19 57 28", malformed},
          {"no property", "0C 00 80 00 03", malformed},
          {"empty", "", malformed},
          {"property first", "19 55 0C 00 80 00 03", malformed},
          {"object identifier of 3 octets", "0B 00 80 03 19 55", malformed},
          {"application object identifier", "C4 00 80 00 03 19 55", malformed},
          {"cut inside the property", "0C 00 80 00 03 19", truncated},
      });
}

TEST(ReadProperty, EncodesMinimalOctets) {
  // Property 0 is one octet 00; index 256 two octets 01 00.
  EXPECT_EQ(ServiceCodec::encodeReadProperty(kAV3, {PropertyID{0}, 256}),
            hex("0C 00 80 00 03 19 00 2A 01 00"));
}

constexpr const char* kReadPropertyACK = "0C 00 80 00 03 19 55 3E 44 41 AC 00 00 3F";

// The values must sit between the [3] opening and closing tags, and the list may be empty.
// Anything after the closing tag is ignored. A list under another tag is malformed, and a list
// with no closing tag is truncated.
TEST(ReadPropertyACK, Decodes) {
  expectDecodes<ReadPropertyACK>(
      ServiceCodec::decodeReadPropertyACK,
      {
          {"real 21.5", kReadPropertyACK, ReadPropertyACK{kAV3, kPresentValue, {kReal21_5}}},
          {"index and null", "0C 00 80 00 03 19 57 29 08 3E 00 3F",
           ReadPropertyACK{kAV3, {PropertyID::priorityArray, 8}, {BACnetValue::makeNull()}}},
          {"empty list", "0C 00 80 00 03 19 55 3E 3F", ReadPropertyACK{kAV3, kPresentValue, {}}},
          {"items after the list are ignored", "0C 00 80 00 03 19 55 3E 3F 49 01",
           ReadPropertyACK{kAV3, kPresentValue, {}}},
          {"no list", "0C 00 80 00 03 19 55", malformed},
          {"list [4]", "0C 00 80 00 03 19 55 4E 4F", malformed},
          {"unclosed list", "0C 00 80 00 03 19 55 3E 44 41 AC 00 00", truncated},
      });
}

// Even with no values, the [3] opening and closing tags are written.
TEST(ReadPropertyACK, Encodes) {
  EXPECT_EQ(ServiceCodec::encodeReadPropertyACK(kAV3, kPresentValue, std::vector{kReal21_5}),
            hex(kReadPropertyACK));
  EXPECT_EQ(ServiceCodec::encodeReadPropertyACK(kAV3, kPresentValue, {}), hex("0C 00 80 00 03 19 55 3E 3F"));
}

constexpr const char* kReadPropertyMultiple = "0C 00 80 00 03 1E 09 55 09 6F 1F";

// Unlike ReadProperty, empty input is a valid empty request. Each object identifier must be
// followed by its own [1] list. Inside the list only property [0] and index [1] items are allowed,
// and an index needs a property before it. PropertyID::all is returned as it stands, not replaced
// by the properties it could stand for.
TEST(ReadPropertyMultiple, Decodes) {
  using Specs = std::vector<ReadAccessSpec>;
  expectDecodes<Specs>(
      ServiceCodec::decodeReadPropertyMultiple,
      {
          {"present-value and status-flags", kReadPropertyMultiple,
           Specs{{kAV3, {kPresentValue, {PropertyID::statusFlags, std::nullopt}}}}},
          {"empty", "", Specs{}},
          {"empty list", "0C 00 80 00 03 1E 1F", Specs{{kAV3, {}}}},
          {"all is not expanded", "0C 00 80 00 03 1E 09 08 1F",
           Specs{{kAV3, {{PropertyID::all, std::nullopt}}}}},
          {"two objects, an index", "0C 00 80 00 03 1E 09 57 19 03 09 55 1F 0C 00 00 00 01 1E 09 4D 1F",
           Specs{{kAV3, {{PropertyID::priorityArray, 3}, kPresentValue}},
                 {kAI1, {{PropertyID::objectName, std::nullopt}}}}},
          {"object without its list", "0C 00 80 00 03", malformed},
          {"object followed by an object", "0C 00 80 00 03 0C 00 00 00 01 1E 1F", malformed},
          {"list first", "1E 09 55 1F", malformed},
          {"[2] inside the list", "0C 00 80 00 03 1E 09 55 29 03 1F", malformed},
          {"index without property", "0C 00 80 00 03 1E 19 03 1F", malformed},
      });
}

TEST(ReadPropertyMultiple, EncodesExample) {
  const ReadAccessSpec accessSpec{kAV3, {kPresentValue, {PropertyID::statusFlags, std::nullopt}}};
  EXPECT_EQ(ServiceCodec::encodeReadPropertyMultiple(std::vector{accessSpec}), hex(kReadPropertyMultiple));
}

constexpr const char* kReadPropertyMultipleACK = "0C 00 80 00 03 1E 29 55 4E 44 41 AC 00 00 4F 1F";
// The failure form: an error class and an error code as two enumerated values between the [5]
// opening and closing tags, here class 2 and code 0.
constexpr const char* kPropertyFailureACK = "0C 00 80 00 03 1E 29 55 5E 91 02 91 00 5F 1F";

// One object, kAV3, with a single present-value result carrying the given outcome.
ReadAccessResult resultFor(PropertyResult::Outcome outcome) {
  return {kAV3, {{kPresentValue, std::move(outcome)}}};
}

// An outcome is either a [4] values list or a [5] failure of two enumerated values. A third item
// inside [5] is ignored, but one item, or unsigned values, are malformed. The request octets, fed
// to this decoder, are refused.
TEST(ReadPropertyMultipleACK, Decodes) {
  using Results = std::vector<ReadAccessResult>;
  // Class 2, code 0: the form that every failure without its own error code is written in, as
  // Encodes shows.
  const RequestFailure classProperty{RequestFailure::Error{2, 0}};
  expectDecodes<Results>(
      ServiceCodec::decodeReadPropertyMultipleACK,
      {
          {"real 21.5", kReadPropertyMultipleACK, Results{resultFor(PropertyResult::Values{kReal21_5})}},
          {"failure", kPropertyFailureACK, Results{resultFor(classProperty)}},
          {"failure with a third item", "0C 00 80 00 03 1E 29 55 5E 91 02 91 00 21 07 5F 1F",
           Results{resultFor(classProperty)}},
          {"empty", "", Results{}},
          {"index and empty values", "0C 00 80 00 03 1E 29 57 39 01 4E 4F 1F",
           Results{{kAV3, {{{PropertyID::priorityArray, 1}, PropertyResult::Values{}}}}}},
          {"no outcome", "0C 00 80 00 03 1E 29 55 1F", malformed},
          {"failure with one item", "0C 00 80 00 03 1E 29 55 5E 91 02 5F 1F", malformed},
          {"failure as unsigned", "0C 00 80 00 03 1E 29 55 5E 21 02 21 00 5F 1F", malformed},
          {"outcome in list [6]", "0C 00 80 00 03 1E 29 55 6E 6F 1F", malformed},
          {"request layout", kReadPropertyMultiple, malformed},
          {"object without its list", "0C 00 80 00 03", malformed},
      });
}

TEST(ReadPropertyMultipleACK, Encodes) {
  // Wraps one outcome in resultFor and encodes it, so each check compares a whole acknowledgement.
  const auto encode = [](PropertyResult::Outcome outcome) {
    return ServiceCodec::encodeReadPropertyMultipleACK(std::vector{resultFor(std::move(outcome))});
  };
  EXPECT_EQ(encode(PropertyResult::Values{kReal21_5}), hex(kReadPropertyMultipleACK));
  // Failures without an Error form on the wire go out as class 2 (property), code 0 (other).
  for (const RequestFailure& failure :
       {RequestFailure{RequestFailure::Abort{4}}, RequestFailure{RequestFailure::Reject{9}},
        RequestFailure{RequestFailure::SendFailed{"no route"}}, RequestFailure{RequestFailure::Timeout{}},
        RequestFailure{RequestFailure::Malformed{}}, RequestFailure{RequestFailure::NotRunning{}},
        RequestFailure{RequestFailure::Busy{}}}) {
    EXPECT_EQ(encode(failure), hex(kPropertyFailureACK)) << failure;
  }
  // An Error keeps its own code: 32 goes out as the enumerated octet 20.
  EXPECT_EQ(encode(RequestFailure{RequestFailure::Error{2, 32}}),
            hex("0C 00 80 00 03 1E 29 55 5E 91 02 91 20 5F 1F"));
  // An empty result list encodes to no octets at all.
  EXPECT_EQ(ServiceCodec::encodeReadPropertyMultipleACK({}), Bytes{});
}

// Because of that mapping, the kind of a non-Error failure does not survive a round trip. An Abort
// comes back as Error{2, 0}, with no values.
TEST(ReadPropertyMultipleACK, AbortFailureDecodesAsPropertyError) {
  const auto written = ServiceCodec::encodeReadPropertyMultipleACK(
      std::vector{resultFor(RequestFailure{RequestFailure::Abort{4}})});
  const auto results = ServiceCodec::decodeReadPropertyMultipleACK(written);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].results.size(), 1u);
  EXPECT_EQ(results[0].results[0].outcome,
            PropertyResult::Outcome(RequestFailure{RequestFailure::Error{2, 0}}));
  EXPECT_TRUE(results[0].results[0].values().empty());
}

constexpr const char* kWriteProperty = "0C 00 80 00 03 19 55 3E 44 42 C8 00 00 3F 49 08";

// Builds a WriteProperty request for the present-value of kAV3 with the given values and optional
// priority.
WriteRequest writeOf(std::vector<BACnetValue> values, std::optional<std::uint8_t> priority) {
  return {kAV3, kPresentValue, std::move(values), priority};
}

// An accepted priority may carry leading zero octets, as the five-octet 16 shows. A nine-octet
// priority is refused, and so is 2^32 + 8, so a value is never cut down to its low octets to land
// in range. The [3] value list is required but may be empty. A [5] item is not taken as a
// priority, and anything after [4] is ignored.
TEST(WriteProperty, Decodes) {
  const BACnetValue real100 = BACnetValue::makeReal(100.0f);
  expectDecodes<WriteRequest>(
      ServiceCodec::decodeWriteProperty,
      {
          {"real 100 at priority 8", kWriteProperty, writeOf({real100}, 8)},
          {"priority 16", "0C 00 80 00 03 19 55 3E 44 42 C8 00 00 3F 49 10", writeOf({real100}, 16)},
          {"priority 1", "0C 00 80 00 03 19 55 3E 44 42 C8 00 00 3F 49 01", writeOf({real100}, 1)},
          {"priority 16 in five octets", "0C 00 80 00 03 19 55 3E 00 3F 4D 05 00 00 00 00 10",
           writeOf({BACnetValue::makeNull()}, 16)},
          {"no priority", "0C 00 80 00 03 19 55 3E 44 42 C8 00 00 3F", writeOf({real100}, std::nullopt)},
          // A [4] that does not read as 1 to 16 is refused; none of these is the lowest priority.
          {"priority 0", "0C 00 80 00 03 19 55 3E 44 42 C8 00 00 3F 49 00", malformed},
          {"priority 17", "0C 00 80 00 03 19 55 3E 44 42 C8 00 00 3F 49 11", malformed},
          {"priority 300", "0C 00 80 00 03 19 55 3E 00 3F 4A 01 2C", malformed},
          {"priority 2^32", "0C 00 80 00 03 19 55 3E 00 3F 4D 05 01 00 00 00 00", malformed},
          {"priority 2^32 + 8", "0C 00 80 00 03 19 55 3E 00 3F 4D 05 01 00 00 00 08", malformed},
          {"priority 2^40", "0C 00 80 00 03 19 55 3E 00 3F 4D 06 01 00 00 00 00 00", malformed},
          {"priority without octets", "0C 00 80 00 03 19 55 3E 00 3F 48", malformed},
          {"priority in nine octets", "0C 00 80 00 03 19 55 3E 00 3F 4D 09 00 00 00 00 00 00 00 00 08",
           malformed},
          {"[5] is no priority", "0C 00 80 00 03 19 55 3E 00 3F 59 08",
           writeOf({BACnetValue::makeNull()}, std::nullopt)},
          {"items after the priority are ignored", "0C 00 80 00 03 19 55 3E 3F 49 08 21 01", writeOf({}, 8)},
          {"no values", "0C 00 80 00 03 19 55 3E 3F", writeOf({}, std::nullopt)},
          {"no list", "0C 00 80 00 03 19 55 49 08", malformed},
          {"no property", "0C 00 80 00 03 3E 3F", malformed},
      });
}

// Encodes the first decode row's record and must give back exactly the same octets.
TEST(WriteProperty, EncodesExample) {
  EXPECT_EQ(ServiceCodec::encodeWriteProperty(writeOf({BACnetValue::makeReal(100.0f)}, 8)),
            hex(kWriteProperty));
}

}  // namespace
}  // namespace bacnet
