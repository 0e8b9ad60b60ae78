/*
 * Tests ServiceCodec's encoders and decoders for COV subscriptions and notifications, ReadRange
 * requests and acknowledgements, log records, GetEventInformation acknowledgements and weekly
 * schedules. Inputs are spaced hex text that test::hex turns into octets. expectDecodes runs
 * tables of named cases, each expecting a decoded record or a BACnetDecodingError kind. Several
 * tests encode a record and decode it again, requiring the same value back. The tests also check
 * the records' helpers: isCancellation, numericValue, displayText, timestampDate and
 * hasUnacknowledged.
 */
#include <gtest/gtest.h>

#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetCore/tests/DecodingResult.hpp"
#include "tests/support/Hex.hpp"

namespace bacnet {
namespace {

using enum BACnetDecodingError::Kind;
using test::hex;

const ObjectID kAV3{ObjectType::analogValue, 3};
const ObjectID kDevice1234{ObjectType::device, 1234};
const PropertyReference kPresentValue{PropertyID::presentValue, std::nullopt};

// Each case is a name, hex text and the expected result. The hex is converted before the call so
// the lambda decodes an owned Bytes, and decodingResult turns either outcome into the variant that
// is compared.
template <typename Record, typename Decode>
void expectDecodes(Decode decode,
                   std::initializer_list<
                       std::tuple<const char*, const char*, std::variant<Record, BACnetDecodingError::Kind>>>
                       cases) {
  for (const auto& [name, data, expected] : cases) {
    const Bytes octets = hex(data);
    EXPECT_EQ(decodingResult<Record>([&] { return decode(octets); }), expected) << name;
  }
}

TEST(SubscribeCOV, Decodes) {
  // Process 1 and AV 3 stay fixed, so cases differ only in the confirmed flag and the lifetime,
  // either of which may be absent.
  const auto subscription = [](std::optional<bool> confirmed, std::optional<std::uint32_t> lifetime) {
    return COVSubscription{1, kAV3, confirmed, lifetime};
  };
  // The flag and lifetime may come in any order, and when an item repeats the last one counts,
  // giving 20 in the repeated-lifetime case. A flag with no content octets reads as true, while a
  // lifetime with none is skipped. An integer needing more than 32 bits is malformed rather than
  // cut to its low bits, so 2^32 + 5 never becomes 5. Unknown items are skipped, but a short
  // object, a missing object or an empty process are malformed.
  expectDecodes<COVSubscription>(
      ServiceCodec::decodeSubscribeCOV,
      {
          {"cancellation", "09 01 1C 00 80 00 03", subscription(std::nullopt, std::nullopt)},
          {"unconfirmed", "09 01 1C 00 80 00 03 29 00", subscription(false, std::nullopt)},
          {"flag without octets is confirmed", "09 01 1C 00 80 00 03 28", subscription(true, std::nullopt)},
          {"second lifetime counts", "09 01 1C 00 80 00 03 29 01 39 0A 39 14", subscription(true, 20)},
          {"any order", "09 01 1C 00 80 00 03 3A 01 2C 29 01", subscription(true, 300)},
          {"lifetime in five octets with a leading zero", "09 01 1C 00 80 00 03 3D 05 00 00 00 00 05",
           subscription(std::nullopt, 5)},
          {"lifetime of 2^32 + 5 is refused, not cut to 5", "09 01 1C 00 80 00 03 3D 05 01 00 00 00 05",
           malformed},
          {"lifetime of 2^32 is refused, not indefinite", "09 01 1C 00 80 00 03 3D 05 01 00 00 00 00",
           malformed},
          {"process of 2^32 + 1 is refused, not process 1", "0D 05 01 00 00 00 01 1C 00 80 00 03", malformed},
          {"lifetime without octets is skipped", "09 01 1C 00 80 00 03 38",
           subscription(std::nullopt, std::nullopt)},
          {"other items are skipped", "09 01 1C 00 80 00 03 21 05 49 07 5E 5F",
           subscription(std::nullopt, std::nullopt)},
          {"object of 3 octets", "09 01 1B 00 80 00", malformed},
          {"process only", "09 01", malformed},
          {"process without octets", "08 1C 00 80 00 03", malformed},
          {"empty", "", malformed},
      });
  // Only the case with both optional fields empty is a cancellation; a lifetime of 0 is still a
  // value.
  EXPECT_TRUE(subscription(std::nullopt, std::nullopt).isCancellation());
  EXPECT_FALSE(subscription(false, std::nullopt).isCancellation());
  EXPECT_FALSE(subscription(std::nullopt, 0).isCancellation());
}

TEST(SubscribeCOV, EncodingDecodesToTheSameRecord) {
  for (const COVSubscription& subscription :
       {COVSubscription{7, kAV3, std::nullopt, std::nullopt}, COVSubscription{70000, kAV3, false, 300},
        COVSubscription{0, kAV3, true, std::nullopt}}) {
    EXPECT_EQ(ServiceCodec::decodeSubscribeCOV(ServiceCodec::encodeSubscribeCOV(subscription)), subscription);
  }
}

// Shared by the encode and decode tests. It must equal the encoding of
// notificationOf({kPresentValue21_5}), which holds process 1, device 1234, AV 3, time remaining 0
// and a present value of 21.5.
constexpr const char* kNotification =
    "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 09 55 2E 44 41 AC 00 00 2F 4F";

// Fills the fixed fields so cases differ only in the value list.
COVNotification notificationOf(std::vector<PropertyResult> values) {
  return {1, kDevice1234, kAV3, 0, std::move(values)};
}

const PropertyResult kPresentValue21_5{kPresentValue, PropertyResult::Values{BACnetValue::makeReal(21.5f)}};

TEST(COVNotification, EncodesValueResultsOnly) {
  // Encoding writes only results that hold values. Adding a failed read such as a timeout gives
  // the same octets as without it, and an empty list still encodes to a complete notification.
  const PropertyResult failure{{PropertyID::statusFlags, std::nullopt},
                               RequestFailure{RequestFailure::Timeout{}}};
  EXPECT_EQ(ServiceCodec::encodeCOVNotification(notificationOf({kPresentValue21_5})), hex(kNotification));
  EXPECT_EQ(ServiceCodec::encodeCOVNotification(notificationOf({kPresentValue21_5, failure})),
            hex(kNotification));
  EXPECT_EQ(ServiceCodec::encodeCOVNotification(notificationOf({})),
            hex("09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 4F"));
}

TEST(COVNotification, Decodes) {
  const auto withIndex = PropertyResult{{PropertyID::priorityArray, 8}, PropertyResult::Values{}};
  // Items after the value list, such as a priority, are ignored. A property with an array index
  // and no values decodes to that index with an empty value list. An object identifier shorter
  // than four octets decodes through ObjectID::fromPacked. Too few items, a time remaining with no
  // octets, a property without values, and values in the wrong list or before the property are all
  // malformed.
  expectDecodes<COVNotification>(
      ServiceCodec::decodeCOVNotification,
      {
          {"example", kNotification, notificationOf({kPresentValue21_5})},
          {"priority after the values is ignored",
           "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 09 55 2E 44 41 AC 00 00 2F 39 08 4F",
           notificationOf({kPresentValue21_5})},
          {"index", "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 09 57 19 08 2E 2F 4F",
           notificationOf({withIndex})},
          {"short object identifiers", "09 01 1A 02 00 2C 00 80 00 03 39 00 4E 4F",
           COVNotification{1, ObjectID::fromPacked(0x0200), kAV3, 0, {}}},
          {"items after the list are ignored", "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 4F 59 01",
           notificationOf({})},
          {"only four items", "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00", malformed},
          {"time remaining without octets", "09 01 1C 02 00 04 D2 2C 00 80 00 03 38 4E 4F", malformed},
          {"property without values", "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 09 55 4F", malformed},
          {"values in list [3]", "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 09 55 3E 3F 4F", malformed},
          {"value list first", "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 2E 2F 4F", malformed},
      });
}

TEST(BitStringContents, EncodeAndDecode) {
  // The first content octet counts the unused bits of the last octet. Three bits leave five
  // unused, and an empty string is just the count 0. "04 A5 50" holds 16 − 4 = 12 bits. Decode
  // gives nothing for a count with no octets after it, a count of 8, or no content at all.
  EXPECT_EQ(ServiceCodec::bitStringContents({{true, true, true}}), hex("05 E0"));
  EXPECT_EQ(ServiceCodec::bitStringContents({}), hex("00"));
  const std::pair<const char*, std::optional<BitString>> cases[] = {
      {"05 E0", BitString{{true, true, true}}},
      {"00", BitString{}},
      {"04 A5 50", BitString{{true, false, true, false, false, true, false, true, false, true, false, true}}},
      {"03", std::nullopt},
      {"08 FF", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [content, expected] : cases) {
    EXPECT_EQ(ServiceCodec::decodeBitString(hex(content)), expected) << content;
  }
}

TEST(ReadRangeRequest, Decodes) {
  // Only the by-position range with a reference index and a count is read, and an array index
  // before it is dropped. The count is signed, so a negative count reads back as −10. A count
  // written as unsigned, a third range item, anything after the range, or the property before the
  // object is malformed.
  const ObjectID trendLog{ObjectType::trendLog, 1};
  const ReadRangeRequest firstTen{trendLog, PropertyID::logBuffer, 1, 10};
  expectDecodes<ReadRangeRequest>(
      ServiceCodec::decodeReadRangeRequest,
      {
          {"by position", "0C 05 00 00 01 19 83 3E 21 01 31 0A 3F", firstTen},
          {"array index is ignored", "0C 05 00 00 01 19 83 29 00 3E 21 01 31 0A 3F", firstTen},
          {"negative count", "0C 05 00 00 01 19 83 3E 21 01 31 F6 3F",
           ReadRangeRequest{trendLog, PropertyID::logBuffer, 1, -10}},
          {"three items in the range", "0C 05 00 00 01 19 83 3E 21 01 31 0A 21 00 3F", malformed},
          {"count as unsigned", "0C 05 00 00 01 19 83 3E 21 01 21 0A 3F", malformed},
          {"range is not last", "0C 05 00 00 01 19 83 3E 21 01 31 0A 3F 49 00", malformed},
          {"no range", "0C 05 00 00 01 19 83", malformed},
          {"property first", "19 83 0C 05 00 00 01 3E 21 01 31 0A 3F", malformed},
      });
}

TEST(ReadRangeRequest, EncodingDecodesToTheSameRequest) {
  // The round trip uses a negative count (−50) with a reference index above one octet (300).
  const ReadRangeRequest request{{ObjectType::trendLog, 7}, PropertyID::logBuffer, 300, -50};
  EXPECT_EQ(ServiceCodec::decodeReadRangeRequest(ServiceCodec::encodeReadRangeRequest(
                request.object, request.property, request.referenceIndex, request.count)),
            request);
}

using Datum = LogRecord::Datum;

TEST(LogDatum, DecodesEveryChoice) {
  // The context tag number chooses the datum kind. Reals and time changes need their full four
  // octets or they are malformed. A boolean without octets is true, an invalid log status gives no
  // bits, and an enumerated of 9 octets gives 0 rather than an error. Unsigned keeps 64 bits, so
  // 2^32 survives here though not in a COV lifetime. A failure needs two enumerated items; a
  // primitive [8], the tags 10 and 12, and application values all fall to Other.
  const std::tuple<const char*, BACnetValue, std::variant<Datum, BACnetDecodingError::Kind>> cases[] = {
      {"log status", BACnetValue::makeContext(0, hex("05 40")),
       Datum{Datum::LogStatus{{{false, true, false}}}}},
      {"invalid log status has no bits", BACnetValue::makeContext(0, hex("03")), Datum{Datum::LogStatus{}}},
      {"boolean", BACnetValue::makeContext(1, hex("00")), Datum{Datum::Boolean{false}}},
      {"boolean without octets", BACnetValue::makeContext(1, {}), Datum{Datum::Boolean{true}}},
      {"real", BACnetValue::makeContext(2, hex("41 AC 00 00")), Datum{Datum::Real{21.5f}}},
      {"real of 3 octets", BACnetValue::makeContext(2, hex("41 AC 00")), malformed},
      {"enumerated", BACnetValue::makeContext(3, hex("01 00 00 00 02")), Datum{Datum::Enumerated{2}}},
      {"enumerated of 9 octets", BACnetValue::makeContext(3, Bytes(9, 1)), Datum{Datum::Enumerated{0}}},
      {"unsigned", BACnetValue::makeContext(4, hex("01 00 00 00 00")), Datum{Datum::Unsigned{1ull << 32}}},
      {"unsigned without octets", BACnetValue::makeContext(4, {}), Datum{Datum::Unsigned{0}}},
      {"signed", BACnetValue::makeContext(5, hex("FF 7F")), Datum{Datum::Signed{-129}}},
      {"bit string", BACnetValue::makeContext(6, hex("06 80")), Datum{Datum::Bits{{{true, false}}}}},
      {"null", BACnetValue::makeContext(7, {}), Datum{Datum::Null{}}},
      {"failure",
       BACnetValue::makeConstructed(8, {BACnetValue::makeEnumerated(2), BACnetValue::makeEnumerated(32)}),
       Datum{Datum::Failure{2, 32}}},
      {"failure with one item", BACnetValue::makeConstructed(8, {BACnetValue::makeEnumerated(2)}), malformed},
      {"time change", BACnetValue::makeContext(9, hex("3F C0 00 00")), Datum{Datum::TimeChange{1.5f}}},
      {"time change of 2 octets", BACnetValue::makeContext(9, hex("3F C0")), malformed},
      {"other list", BACnetValue::makeConstructed(10, {}), Datum{Datum::Other{}}},
      {"context [8] primitive", BACnetValue::makeContext(8, {}), Datum{Datum::Other{}}},
      {"context [12]", BACnetValue::makeContext(12, hex("01")), Datum{Datum::Other{}}},
      {"application value", BACnetValue::makeReal(1.0f), Datum{Datum::Other{}}},
  };
  for (const auto& [name, item, expected] : cases) {
    // Lambdas could not capture structured bindings before C++20, so the item is first bound to an
    // ordinary reference.
    const BACnetValue& value = item;
    EXPECT_EQ(decodingResult<Datum>([&] { return ServiceCodec::decodeLogDatum(value); }), expected) << name;
  }
}

// The year is stored as an offset from 1900, so 124 is 2024, as the timestampDate check shows. The
// 50 in the time is hundredths of a second.
const BACnetDate kMarch5{124, 3, 5, 2};
const BACnetTime kHalfPastTen{10, 30, 0, 50};

TEST(ReadRangeACK, RecordsOfEveryKindSurviveEncoding) {
  // One record per datum kind, with status flags only on the last, so the ACK encoder is exercised
  // for every choice and for the optional flags.
  std::vector<LogRecord> records;
  for (const Datum& datum :
       {Datum{Datum::LogStatus{{{true, false, false}}}}, Datum{Datum::Boolean{true}},
        Datum{Datum::Real{-2.5f}}, Datum{Datum::Enumerated{7}}, Datum{Datum::Unsigned{1ull << 40}},
        Datum{Datum::Signed{-129}}, Datum{Datum::Bits{{{false, true}}}}, Datum{Datum::Failure{2, 32}},
        Datum{Datum::TimeChange{3.0f}}, Datum{Datum::Null{}}, Datum{Datum::Other{}}}) {
    records.push_back({kMarch5, kHalfPastTen, datum, std::nullopt});
  }
  records.back().statusFlags = BitString{{false, true, false, false}};
  // Each run must decode back to the same records and to the moreItems value it was encoded with.
  for (const bool moreItems : {false, true}) {
    const Bytes data = ServiceCodec::encodeReadRangeACK({ObjectType::trendLog, 1}, PropertyID::logBuffer,
                                                        records, true, !moreItems, moreItems);
    EXPECT_EQ(ServiceCodec::decodeReadRangeACK(data), (LogRange{records, moreItems}));
  }
}

TEST(ReadRangeACK, FindsFlagsAndRecordsAnywhere) {
  // Decode finds the result flags and the record list in any order. Missing or invalid result
  // flags, a missing list, a stamp without a time or an empty datum list make the response
  // malformed. Invalid status flags inside a record only leave that record's flags unset.
  const std::string record = "0E A4 7C 03 05 02 B4 0A 1E 00 32 0F 1E 2C 41 AC 00 00 1F";
  const LogRecord expected{kMarch5, kHalfPastTen, Datum{Datum::Real{21.5f}}, std::nullopt};
  expectDecodes<LogRange>(
      ServiceCodec::decodeReadRangeACK,
      {
          {"standard order", ("0C 05 00 00 01 19 83 3A 05 20 49 01 5E " + record + " 5F").c_str(),
           LogRange{{expected}, true}},
          {"list before flags", ("5E " + record + " 5F 3A 07 80").c_str(), LogRange{{expected}, false}},
          {"invalid status flags are none",
           "3A 05 00 5E 0E A4 7C 03 05 02 B4 0A 1E 00 32 0F 1E 2C 41 AC 00 00 1F 29 03 5F",
           LogRange{{expected}, false}},
          {"no flags", ("5E " + record + " 5F").c_str(), malformed},
          {"invalid flags", ("3A 08 00 5E " + record + " 5F").c_str(), malformed},
          {"no records list", "3A 05 20", malformed},
          {"stamp without time", "3A 05 20 5E 0E A4 7C 03 05 02 0F 1E 2C 41 AC 00 00 1F 5F", malformed},
          {"empty datum list", "3A 05 20 5E 0E A4 7C 03 05 02 B4 0A 1E 00 32 0F 1E 1F 5F", malformed},
      });
}

TEST(LogRecordDatum, NumericValueAndText) {
  // Only boolean, real, enumerated, unsigned and signed data have a number, with booleans as 1 or
  // 0. Reals keep float precision, so 0.1f is compared as the float widened to double. LogStatus
  // text names the set flags and reads log-enabled when no named flag is set, including for an
  // empty string. Other shows an ellipsis.
  const std::tuple<Datum, std::optional<double>, const char*> cases[] = {
      {Datum{Datum::Boolean{true}}, 1.0, "true"},
      {Datum{Datum::Boolean{false}}, 0.0, "false"},
      {Datum{Datum::Real{21.0f}}, 21.0, "21"},
      {Datum{Datum::Real{0.1f}}, 0.1f, "0.1"},
      {Datum{Datum::Real{1e30f}}, 1e30f, "1e+30"},
      {Datum{Datum::Enumerated{7}}, 7.0, "7"},
      {Datum{Datum::Unsigned{100000}}, 100000.0, "100000"},
      {Datum{Datum::Signed{-3}}, -3.0, "-3"},
      {Datum{Datum::Bits{{{false, true, true, false}}}}, std::nullopt, "0110"},
      {Datum{Datum::LogStatus{{{false, true, true, true}}}}, std::nullopt, "buffer-purged, log-interrupted"},
      {Datum{Datum::LogStatus{{{false, false, false, true}}}}, std::nullopt, "log-enabled"},
      {Datum{Datum::LogStatus{}}, std::nullopt, "log-enabled"},
      {Datum{Datum::Failure{2, 32}}, std::nullopt, "property, unknown-property"},
      {Datum{Datum::TimeChange{1.5f}}, std::nullopt, "time-change 1.5 s"},
      {Datum{Datum::Null{}}, std::nullopt, "null"},
      {Datum{Datum::Other{}}, std::nullopt, "…"},
  };
  for (const auto& [datum, number, text] : cases) {
    EXPECT_EQ(datum.numericValue(), number) << text;
    EXPECT_EQ(datum.displayText(), text);
  }
}

TEST(LogRecord, TimestampDate) {
  using namespace std::chrono;
  // The argument is subtracted from the local stamp: 10:30 with one hour gives 09:30. Hundredths
  // of 50 add 500 ms, while 255 adds nothing.
  const auto at = [](BACnetDate date, BACnetTime time) {
    return LogRecord{date, time, Datum{Datum::Null{}}, std::nullopt}.timestampDate(hours(1));
  };
  EXPECT_EQ(at(kMarch5, kHalfPastTen), sys_days(2024y / March / 5) + 9h + 30min + 500ms);
  EXPECT_EQ(at(kMarch5, {10, 30, 0, 255}), sys_days(2024y / March / 5) + 9h + 30min);
  // Month 13, year 255, day 0, hour 24, minute 60 or second 60 each give no date.
  for (const auto& [date, time] :
       {std::pair{BACnetDate{124, 13, 5, 2}, kHalfPastTen}, std::pair{BACnetDate{255, 3, 5, 2}, kHalfPastTen},
        std::pair{BACnetDate{124, 3, 0, 2}, kHalfPastTen}, std::pair{kMarch5, BACnetTime{24, 0, 0, 0}},
        std::pair{kMarch5, BACnetTime{10, 60, 0, 0}}, std::pair{kMarch5, BACnetTime{10, 0, 60, 0}}}) {
    EXPECT_EQ(at(date, time), std::nullopt) << date << ' ' << time;
  }
}

TEST(GetEventInformationACK, Decodes) {
  // One summary: AI 1, state 2, transitions 1 0 1, four time stamps, notify type 0.
  const std::string summary =
      "0C 00 00 00 01 19 02 2A 05 A0 "
      "3E 19 00 19 05 2E A4 7C FF 05 FF B4 0A 1E 00 00 2F 0C 08 00 00 00 3F "
      "49 00 5A 05 E0 6E 21 03 21 03 21 03 6F";
  // Timestamps become text: a sequence number as "#n", a date-time with unspecified fields shown
  // as asterisks, and a time alone as hh:mm:ss.
  const EventSummary expected{{ObjectType::analogInput, 1},
                              2,
                              {{true, false, true}},
                              {"", "#5", "2024-**-05 10:30:00", "08:00:00"},
                              0};
  using Info = EventInformation;
  // The more-events flag after the list is optional and reads false when absent. Unlike the COV
  // confirmed flag, it also reads false when it has no content octets. It is still found after
  // another item. A summary with too few items, invalid transitions, or list [1] first is
  // malformed.
  expectDecodes<Info>(
      ServiceCodec::decodeGetEventInformationACK,
      {
          {"more events", ("0E " + summary + " 0F 19 01").c_str(), Info{{expected}, true}},
          {"no more events", ("0E " + summary + " 0F 19 00").c_str(), Info{{expected}, false}},
          {"flag without octets", ("0E " + summary + " 0F 18").c_str(), Info{{expected}, false}},
          {"no flag", ("0E " + summary + " 0F").c_str(), Info{{expected}, false}},
          {"flag after another item", "0E 0F 21 01 19 01", Info{{}, true}},
          {"empty list", "0E 0F", Info{{}, false}},
          {"empty", "", malformed},
          {"summary of six items", "0E 0C 00 00 00 01 19 02 2A 05 A0 3E 3F 49 00 5A 05 E0 0F", malformed},
          {"invalid transitions", "0E 0C 00 00 00 01 19 02 2A 08 A0 3E 3F 49 00 5A 05 E0 6E 6F 0F",
           malformed},
          {"list [1] first", "1E 1F", malformed},
      });
}

TEST(GetEventInformationACK, TimestampTexts) {
  // Wraps a single stamp in a minimal summary and returns the text of its first timestamp.
  const auto textOf = [](const std::string& stamp) {
    const Bytes data = hex("0E 0C 00 00 00 01 19 00 2A 05 E0 3E " + stamp + " 3F 49 00 5A 05 E0 6E 6F 0F");
    return ServiceCodec::decodeGetEventInformationACK(data).summaries.at(0).timestamps.at(0);
  };
  // Hundredths are shown after the seconds (.05), and a sequence number shows as "#256". An
  // unspecified year or hour, a date without a time, a three-octet time or an unknown choice give
  // empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"19 00", ""},
      {"1A 01 00", "#256"},
      {"2E A4 FF 03 05 FF B4 0A 1E 00 00 2F", ""},  // unspecified year
      {"2E A4 7C 03 05 FF B4 0A 1E 00 05 2F", "2024-03-05 10:30:00.05"},
      {"2E A4 7C 03 05 FF 2F", ""},  // date without time
      {"0C FF 00 00 00", ""},        // unspecified hour
      {"0B 08 00 00", ""},           // time of 3 octets
      {"21 05", ""},
  };
  for (const auto& [stamp, text] : cases) EXPECT_EQ(textOf(stamp), text) << stamp;
}

TEST(GetEventInformationACK, EncodingKeepsWhatTheSummaryHolds) {
  // hasUnacknowledged holds here because a transition bit is clear. All-set bits, or no bits at
  // all, give false.
  const EventSummary summary{{ObjectType::binaryInput, 4}, 3, {{true, true, false}}, {"", "", ""}, 1};
  const Bytes data = ServiceCodec::encodeGetEventInformationACK(std::vector{summary, summary}, true);
  EXPECT_EQ(ServiceCodec::decodeGetEventInformationACK(data), (EventInformation{{summary, summary}, true}));
  // With no object given, the GetEventInformation request has no octets at all.
  EXPECT_EQ(ServiceCodec::encodeGetEventInformation(std::nullopt), Bytes{});
  EXPECT_TRUE(summary.hasUnacknowledged());
  EXPECT_FALSE((EventSummary{{}, 0, {{true, true}}, {}, 0}).hasUnacknowledged());
  EXPECT_FALSE(EventSummary{}.hasUnacknowledged());
}

TEST(WeeklySchedule, Decodes) {
  const BACnetTime eight{8, 0, 0, 0};
  // A week needs exactly seven days, each a constructed [0] of time and value pairs. Six days, a
  // time without a value, a value before its time, or a day tagged [1] give no schedule.
  const BACnetValue day = BACnetValue::makeConstructed(0, {eight, BACnetValue::makeReal(21.0f)});
  const BACnetValue emptyDay = BACnetValue::makeConstructed(0, {});
  const std::vector<BACnetValue> week{day, emptyDay, emptyDay, emptyDay, emptyDay, emptyDay, day};
  const auto schedule = ServiceCodec::decodeWeeklySchedule(week);
  ASSERT_TRUE(schedule);
  EXPECT_EQ((*schedule)[0], (std::vector<ScheduleEntry>{{eight, BACnetValue::makeReal(21.0f)}}));
  EXPECT_TRUE((*schedule)[1].empty());
  EXPECT_EQ((*schedule)[6], (*schedule)[0]);

  const auto withDay = [&](std::size_t dayIndex, BACnetValue replacement) {
    auto changed = week;
    changed[dayIndex] = std::move(replacement);
    return ServiceCodec::decodeWeeklySchedule(changed);
  };
  EXPECT_EQ(ServiceCodec::decodeWeeklySchedule(std::span(week).first(6)), std::nullopt);
  EXPECT_EQ(withDay(2, BACnetValue::makeConstructed(0, {eight})), std::nullopt);
  EXPECT_EQ(withDay(2, BACnetValue::makeConstructed(0, {BACnetValue::makeNull(), eight})), std::nullopt);
  EXPECT_EQ(withDay(2, BACnetValue::makeConstructed(1, {})), std::nullopt);
}

}  // namespace
}  // namespace bacnet
