/*
 * Checks APDU encoding and decoding against fixed octet strings, the lenient and the failing
 * decode cases, the max-APDU-length table, and the service-choice lookups. It also checks
 * RequestFailure's predicates and its equality. Each decode result is compared with a Decoded
 * variant that holds either the expected APDU or the expected error kind.
 */
#include <gtest/gtest.h>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/RequestFailure.hpp"
#include "BACnetCore/tests/DecodingResult.hpp"

namespace bacnet {
namespace {

using enum BACnetDecodingError::Kind;

// ReadProperty service data: analog-input 5, present-value.
const Bytes kReadProperty{0x0C, 0x00, 0x00, 0x00, 0x05, 0x19, 0x55};

// Appends b to a copy of a, so expected octets can be written as a header plus the shared
// ReadProperty service data.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using Decoded = std::variant<APDU, BACnetDecodingError::Kind>;

// PDUs whose octets are fixed by the layout: each must encode to them and decode back.
struct WireCase {
  const char* name;
  APDU apdu;
  Bytes octets;
};

// Each row pairs an APDU value with its exact octets and is checked in both directions. Abort from
// server and Abort from client differ only in the low bit of the first octet, 0x71 against 0x70.
const WireCase kWireCases[] = {
    {"ReadProperty request", APDU::ConfirmedRequest{1, 12, kReadProperty, {}, false, 0x05},
     Bytes{0x00, 0x05, 0x01, 0x0C} + kReadProperty},
    {"segmented response accepted",
     APDU::ConfirmedRequest{1, 12, {}, {}, true, 0x75},
     {0x02, 0x75, 0x01, 0x0C}},
    {"segmented request",
     APDU::ConfirmedRequest{1, 12, {}, APDU::Segment{0, 4, false}, false, 0x05},
     {0x08, 0x05, 0x01, 0x00, 0x04, 0x0C}},
    {"segmented request, more follows",
     APDU::ConfirmedRequest{1, 12, {0xAA}, APDU::Segment{2, 4, true}, false, 0x75},
     {0x0C, 0x75, 0x01, 0x02, 0x04, 0x0C, 0xAA}},
    {"Who-Is", APDU::UnconfirmedRequest{8, {}}, {0x10, 0x08}},
    {"SimpleACK", APDU::SimpleACK{4, 15}, {0x20, 0x04, 0x0F}},
    {"ComplexACK", APDU::ComplexACK{3, 12, kReadProperty, {}}, Bytes{0x30, 0x03, 0x0C} + kReadProperty},
    {"segmented ComplexACK",
     APDU::ComplexACK{3, 12, {0xAA}, APDU::Segment{1, 2, true}},
     {0x3C, 0x03, 0x01, 0x02, 0x0C, 0xAA}},
    {"SegmentACK", APDU::SegmentACK{5, 2, 4, true, true}, {0x43, 0x05, 0x02, 0x04}},
    {"Error", APDU::Error{7, 12, 2, 32}, {0x50, 0x07, 0x0C, 0x91, 0x02, 0x91, 0x20}},
    {"Reject", APDU::Reject{7, 9}, {0x60, 0x07, 0x09}},
    {"Abort from server", APDU::Abort{9, 4, true}, {0x71, 0x09, 0x04}},
    {"Abort from client", APDU::Abort{9, 4, false}, {0x70, 0x09, 0x04}},
};

// Each row must encode to its octets and decode back to an equal APDU; the row's name is streamed
// into any failure message.
TEST(APDU, EncodesAndDecodesEveryPDUType) {
  for (const auto& c : kWireCases) {
    EXPECT_EQ(c.apdu.encoded(), c.octets) << c.name;
    EXPECT_EQ(decodingResult<APDU>([&] { return APDU::decode(c.octets); }), Decoded(c.apdu)) << c.name;
  }
}

struct DecodeCase {
  const char* name;
  Bytes octets;
  Decoded expected;
};

// Undefined flag bits, a trailing octet after the fixed-length PDUs, and an Error whose class and
// code sit inside or after other tags all still decode to the expected APDU.
TEST(APDU, DecodesLeniently) {
  const DecodeCase cases[] = {
      {"undefined flag of a request",
       {0x01, 0x05, 0x01, 0x0C},
       APDU::ConfirmedRequest{1, 12, {}, {}, false, 0x05}},
      {"extra octets after SimpleACK", {0x20, 0x04, 0x0F, 0xEE}, APDU::SimpleACK{4, 15}},
      {"extra octets after SegmentACK",
       {0x40, 0x05, 0x02, 0x04, 0xEE},
       APDU::SegmentACK{5, 2, 4, false, false}},
      {"extra octets after Reject", {0x60, 0x07, 0x09, 0xEE}, APDU::Reject{7, 9}},
      {"extra octets after Abort", {0x70, 0x09, 0x04, 0xEE}, APDU::Abort{9, 4, false}},
      {"Error flag bits ignored", {0x5F, 0x07, 0x0C, 0x91, 0x02, 0x91, 0x20}, APDU::Error{7, 12, 2, 32}},
      {"Error inside opening and closing tag",
       {0x50, 0x07, 0x0C, 0x0E, 0x91, 0x02, 0x91, 0x20, 0x0F},
       APDU::Error{7, 12, 2, 32}},
      {"Error with other kinds before",
       {0x50, 0x07, 0x0C, 0x21, 0x05, 0x91, 0x02, 0x1E, 0x91, 0x20, 0x1F, 0x91, 0x03},
       APDU::Error{7, 12, 2, 32}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodingResult<APDU>([&] { return APDU::decode(c.octets); }), c.expected) << c.name;
  }
}

// Input cut short gives truncated. Unknown first octets such as 0x80 and 0xF0 give malformed, as
// do Error PDUs in which no error class and error code can be found.
TEST(APDU, RefusesShortAndUnknownPDUs) {
  const std::pair<Bytes, BACnetDecodingError::Kind> cases[] = {
      {{}, truncated},
      {{0x80}, malformed},
      {{0xF0, 0x00, 0x00}, malformed},
      {{0x00, 0x05, 0x01}, truncated},
      {{0x08, 0x05, 0x01, 0x00, 0x04}, truncated},
      {{0x10}, truncated},
      {{0x20, 0x01}, truncated},
      {{0x30, 0x03}, truncated},
      {{0x38, 0x03, 0x01, 0x02}, truncated},
      {{0x40, 0x05, 0x02}, truncated},
      {{0x50, 0x07}, truncated},
      {{0x60, 0x07}, truncated},
      {{0x70, 0x09}, truncated},
      // Error PDUs without an error class and an error code.
      {{0x50, 0x07, 0x0C}, malformed},
      {{0x50, 0x07, 0x0C, 0x91, 0x02}, malformed},
      {{0x50, 0x07, 0x0C, 0x45}, malformed},
      {{0x50, 0x07, 0x0C, 0x91, 0x02, 0x21, 0x20}, malformed},
      {{0x50, 0x07, 0x0C, 0x91, 0x02, 0x91, 0x20, 0x1F}, malformed},
  };
  for (const auto& [octets, kind] : cases) {
    // The init-capture gives the lambda a named reference to the structured binding. PrintToString
    // shows the offending octets on failure.
    const auto decode = [&bytes = octets] { return APDU::decode(bytes); };
    EXPECT_EQ(decodingResult<APDU>(decode), Decoded(kind)) << ::testing::PrintToString(octets);
  }
}

// Only the low four bits count: 0x70 gives the same 50 as 0x00, 0x33 gives the same 480 as 0x03,
// and every code from 5 up gives 1476.
TEST(APDU, MaxAPDULengthByLowFourBits) {
  const std::pair<std::uint8_t, std::size_t> cases[] = {
      {0x00, 50},   {0x01, 128},  {0x02, 206},  {0x03, 480}, {0x04, 1024}, {0x05, 1476},
      {0x06, 1476}, {0x0F, 1476}, {0x7F, 1476}, {0x70, 50},  {0x75, 1476}, {0x33, 480},
  };
  for (const auto& [max, length] : cases) EXPECT_EQ(APDU::maxAPDULength(max), length) << int{max};
}

// For each of the 256 octet values, a lookup succeeds exactly for the listed numbers and
// round-trips through rawValue. 1 appears in both lists, so the confirmed and unconfirmed tables
// are independent.
TEST(APDU, ServiceChoicesHaveCasesOnlyForNamedNumbers) {
  for (int n = 0; n < 256; ++n) {
    const auto choice = static_cast<std::uint8_t>(n);
    const bool confirmed =
        n == 1 || n == 5 || n == 12 || n == 14 || n == 15 || n == 17 || n == 20 || n == 26 || n == 29;
    EXPECT_EQ(confirmedService(choice).has_value(), confirmed) << n;
    if (confirmed) {
      EXPECT_EQ(rawValue(*confirmedService(choice)), choice);
    }
    const bool unconfirmed = n == 0 || n == 1 || n == 2 || n == 7 || n == 8;
    EXPECT_EQ(unconfirmedService(choice).has_value(), unconfirmed) << n;
    if (unconfirmed) {
      EXPECT_EQ(rawValue(*unconfirmedService(choice)), choice);
    }
  }
  EXPECT_EQ(confirmedService(12), ConfirmedService::readProperty);
  EXPECT_EQ(unconfirmedService(8), UnconfirmedService::whoIs);
}

// Each row gives the expected answer of the three predicates for one failure. Reject 1 and Abort 1
// and 4 count as too large. Reject 9 and Error class 5 with code 29 or 45 count as unsupported.
// Codes 31 and 32 with the classes shown count as unknown. Send failures, timeouts and busy count
// as none of these.
TEST(RequestFailure, Predicates) {
  using F = RequestFailure;
  struct Case {
    RequestFailure failure;
    bool tooLarge, unsupported, unknown;
  };
  const Case cases[] = {
      {F::Reject{1}, true, false, false},
      {F::Abort{1}, true, false, false},
      {F::Abort{4}, true, false, false},
      {F::Reject{4}, false, false, false},
      {F::Abort{9}, false, false, false},
      {F::Reject{9}, false, true, false},
      {F::Error{5, 29}, false, true, false},
      {F::Error{5, 45}, false, true, false},
      {F::Error{5, 30}, false, false, false},
      {F::Error{2, 29}, false, false, false},
      {F::Error{2, 32}, false, false, true},
      {F::Error{1, 31}, false, false, true},
      {F::Error{5, 31}, false, false, true},
      {F::Error{1, 1}, false, false, false},
      {F::SendFailed{"no route"}, false, false, false},
      {F::Timeout{}, false, false, false},
      {F::Busy{}, false, false, false},
  };
  for (const auto& c : cases) {
    // The failure is streamed into the message, so a mismatch names the case.
    EXPECT_EQ(c.failure.isTooLarge(), c.tooLarge) << c.failure;
    EXPECT_EQ(c.failure.isUnsupportedService(), c.unsupported) << c.failure;
    EXPECT_EQ(c.failure.isUnknownObjectOrProperty(), c.unknown) << c.failure;
  }
}

// Equality needs the same case and the same fields, so Reject 4 and Abort 4 differ despite equal
// numbers.
TEST(RequestFailure, EqualWithinACaseOnly) {
  using F = RequestFailure;
  EXPECT_EQ(F(F::Error{2, 32}), F(F::Error{2, 32}));
  EXPECT_NE(F(F::Error{2, 32}), F(F::Error{2, 31}));
  EXPECT_NE(F(F::Reject{4}), F(F::Abort{4}));
  EXPECT_EQ(F(F::SendFailed{"a"}), F(F::SendFailed{"a"}));
  EXPECT_NE(F(F::SendFailed{"a"}), F(F::SendFailed{"b"}));
  EXPECT_NE(F(F::Timeout{}), F(F::Malformed{}));
}

}  // namespace
}  // namespace bacnet
