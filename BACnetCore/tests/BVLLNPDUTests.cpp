/*
 * Tests the BVLL frame and NPDU header codecs. Decode tables compare either the decoded record or
 * the BACnetDecodingError kind, using decodingResult to put both outcomes in one variant. Encode
 * tests compare exact octets, and round trips with the largest encodable frames must decode to an
 * equal value. The encoders must throw std::length_error rather than write a length field that
 * wraps.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/tests/DecodingResult.hpp"

namespace bacnet {
namespace {

using enum BACnetDecodingError::Kind;
using Function = BVLL::Function;

const IPEndpoint kSource{0xC0A80114, 47808};  // 192.168.1.20, C0 A8 01 14 BA C0

// expected holds either the frame decode must return or the error kind it must report.
struct BVLLCase {
  const char* name;
  Bytes datagram;
  std::variant<BVLL, BACnetDecodingError::Kind> expected;
};

TEST(BVLL, DecodesDatagrams) {
  // The two-octet length counts the whole frame, including the four header octets, and decode
  // reads only that many octets. A length under 4 or past the datagram's end is truncated. A wrong
  // type octet is malformed only when four octets are present; with three it is still truncated.
  // Forwarded-NPDU needs six more octets for the source endpoint, so lengths 9 and 4 are truncated
  // for it.
  const BVLLCase cases[] = {
      {"empty unicast", {0x81, 0x0A, 0x00, 0x04}, BVLL(Function::originalUnicastNPDU, {}, {})},
      {"octets past the length are ignored",
       {0x81, 0x0B, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08, 0xEE, 0xEE},
       BVLL(Function::originalBroadcastNPDU, {}, {0x01, 0x00, 0x10, 0x08})},
      {"forwarded with source",
       {0x81, 0x04, 0x00, 0x0C, 0xC0, 0xA8, 0x01, 0x14, 0xBA, 0xC0, 0x01, 0x00},
       BVLL(Function::forwardedNPDU, kSource, {0x01, 0x00})},
      {"unnamed function code",
       {0x81, 0x7F, 0x00, 0x05, 0x42},
       [] {
         // An unnamed function code still decodes, keeping the raw code and the payload.
         BVLL frame;
         frame.function = 0x7F;
         frame.payload = {0x42};
         return frame;
       }()},
      {"length below 4", {0x81, 0x0A, 0x00, 0x03}, truncated},
      {"length beyond datagram", {0x81, 0x0A, 0x00, 0x09, 1, 2, 3, 4}, truncated},
      {"length 0", {0x81, 0x0A, 0x00, 0x00}, truncated},
      {"wrong type", {0x82, 0x0A, 0x00, 0x04}, malformed},
      {"three octets", {0x81, 0x0A, 0x00}, truncated},
      {"three octets, wrong type", {0x82, 0x0A, 0x00}, truncated},
      {"nothing", {}, truncated},
      {"forwarded without source", {0x81, 0x04, 0x00, 0x09, 0xC0, 0xA8, 0x01, 0x14, 0xBA, 0xC0}, truncated},
      {"forwarded, source cut by length", {0x81, 0x04, 0x00, 0x04}, truncated},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodingResult<BVLL>([&] { return BVLL::decode(c.datagram); }), c.expected) << c.name;
  }
}

TEST(BVLL, EncodesLengthOverTheWholeFrame) {
  const Bytes payload{0x01, 0x00, 0x10, 0x08};
  // For the forwarded frame the length is 4 header + 6 source + 4 payload = 14, which is 0x0E.
  EXPECT_EQ(BVLL(Function::originalBroadcastNPDU, {}, payload).encoded(),
            (Bytes{0x81, 0x0B, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08}));
  EXPECT_EQ(BVLL(Function::forwardedNPDU, kSource, payload).encoded(),
            (Bytes{0x81, 0x04, 0x00, 0x0E, 0xC0, 0xA8, 0x01, 0x14, 0xBA, 0xC0, 0x01, 0x00, 0x10, 0x08}));
  // The source is written whenever one is set, and read back only for Forwarded-NPDU.
  const auto unicast = BVLL(Function::originalUnicastNPDU, kSource, payload).encoded();
  // Even for unicast, a set source adds six octets, so size and length octet are both 4 + 6 + 4 =
  // 14.
  EXPECT_EQ(unicast.size(), 14u);
  EXPECT_EQ(unicast[3], 14);
}

TEST(BVLL, RefusesFramesTheLengthFieldCannotDescribe) {
  // Largest frame: its length field must read back exactly.
  const BVLL largest(Function::originalUnicastNPDU, {}, Bytes(65535 - 4, 0xAB));
  const auto octets = largest.encoded();
  EXPECT_EQ(octets.size(), 65535u);
  EXPECT_EQ(BVLL::decode(octets), largest);
  // Header and source take 10 octets, so 65525 payload octets is the most a forwarded frame can
  // hold.
  EXPECT_NO_THROW(BVLL(Function::forwardedNPDU, kSource, Bytes(65535 - 10)).encoded());
  // One octet more would wrap the length field and announce a short, corrupt frame.
  EXPECT_THROW(BVLL(Function::originalUnicastNPDU, {}, Bytes(65535 - 3)).encoded(), std::length_error);
  EXPECT_THROW(BVLL(Function::forwardedNPDU, kSource, Bytes(65535 - 9)).encoded(), std::length_error);
  // A payload far past the limit must throw as well, not only the one that is one octet over.
  EXPECT_THROW(BVLL(Function::originalUnicastNPDU, {}, Bytes(70000)).encoded(), std::length_error);
}

TEST(BVLL, KnowsItsFunctions) {
  // Six codes are named. carriesNPDU holds for exactly four codes, and the loop over all 256
  // values shows that no unnamed code counts.
  for (std::uint8_t code : {0x00, 0x04, 0x05, 0x09, 0x0A, 0x0B}) {
    ASSERT_TRUE(bvllFunction(code)) << int{code};
    EXPECT_EQ(rawValue(*bvllFunction(code)), code);
  }
  for (std::uint8_t code : {0x01, 0x02, 0x03, 0x06, 0x07, 0x08, 0x0C, 0xFF}) EXPECT_FALSE(bvllFunction(code));
  for (int code = 0; code < 256; ++code) {
    BVLL frame;
    frame.function = static_cast<std::uint8_t>(code);
    EXPECT_EQ(frame.carriesNPDU(), code == 0x04 || code == 0x09 || code == 0x0A || code == 0x0B) << code;
  }
}

// Builds the expected NPDU for cases with a destination. The hop count is only encoded when a
// destination is set, so both are given together.
NPDU withDestination(NetworkAddress destination, std::uint8_t hopCount, Bytes apdu) {
  NPDU npdu(std::move(apdu), std::move(destination));
  npdu.hopCount = hopCount;
  return npdu;
}

// data becomes the octets after the message type, matching what decode leaves once it has read the
// type.
NPDU networkMessage(std::uint8_t type, Bytes data) {
  NPDU npdu(std::move(data));
  npdu.networkMessageType = type;
  return npdu;
}

struct NPDUCase {
  const char* name;
  Bytes octets;
  std::variant<NPDU, BACnetDecodingError::Kind> expected;
};

TEST(NPDU, DecodesPayloads) {
  // routed has a source but no destination, so decode must read the priority of 3 and the
  // expecting-reply flag while leaving destination and hop count unset.
  NPDU routed(Bytes{0x10, 0x08});
  routed.source = NetworkAddress{5, {0x0A}};
  routed.priority = 3;
  routed.expectingReply = true;
  // Each payload starts with version 1 and a control octet. A version other than 1 is malformed. A
  // field the control octet announces but the data cuts short is truncated. Reserved control bits
  // are ignored, and a proprietary message type does not make decode read a vendor field.
  const NPDUCase cases[] = {
      {"expecting reply", {0x01, 0x04, 0x10, 0x08}, NPDU({0x10, 0x08}, {}, true)},
      {"global broadcast, empty APDU",
       {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF},
       withDestination(NetworkAddress::broadcast, 255, {})},
      {"destination with MAC, hop count",
       {0x01, 0x20, 0x00, 0x07, 0x02, 0x0A, 0x0B, 0x05, 0x10, 0x08},
       withDestination({7, {0x0A, 0x0B}}, 5, {0x10, 0x08})},
      {"source only, priority", {0x01, 0x0F, 0x00, 0x05, 0x01, 0x0A, 0x10, 0x08}, routed},
      {"reserved bits ignored", {0x01, 0x50, 0x10, 0x08}, NPDU({0x10, 0x08})},
      {"network message", {0x01, 0x80, 0x00}, networkMessage(0, {})},
      {"proprietary message, no vendor read",
       {0x01, 0x80, 0x80, 0x01, 0x02},
       networkMessage(0x80, {0x01, 0x02})},
      {"wrong version", {0x02, 0x04}, malformed},
      {"one octet", {0x01}, truncated},
      {"nothing", {}, truncated},
      {"no hop count", {0x01, 0x20, 0xFF, 0xFF, 0x00}, truncated},
      {"DNET cut", {0x01, 0x20, 0xFF}, truncated},
      {"DLEN missing", {0x01, 0x20, 0xFF, 0xFF}, truncated},
      {"DADR cut", {0x01, 0x20, 0x00, 0x01, 0x03, 0x0A, 0x0B}, truncated},
      {"SADR cut", {0x01, 0x08, 0x00, 0x01, 0x02, 0x0A}, truncated},
      {"message type missing", {0x01, 0x80}, truncated},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodingResult<NPDU>([&] { return NPDU::decode(c.octets); }), c.expected) << c.name;
  }
}

TEST(NPDU, EncodesControlAndFieldsInOrder) {
  // The control octet is written even when no option is set, as 0x00.
  EXPECT_EQ(NPDU(Bytes{0x10, 0x08}).encoded(), (Bytes{0x01, 0x00, 0x10, 0x08}));
  EXPECT_EQ(NPDU(Bytes{0x10, 0x08}, {}, true).encoded(), (Bytes{0x01, 0x04, 0x10, 0x08}));
  NPDU all = withDestination({7, {0x0A, 0x0B}}, 5, {0x42});
  all.source = NetworkAddress{5, {0x0C}};
  all.priority = 0xFE;  // only the low two bits travel
  all.networkMessageType = 0x01;
  all.expectingReply = true;
  EXPECT_EQ(all.encoded(),
            (Bytes{0x01, 0xAE, 0x00, 0x07, 0x02, 0x0A, 0x0B, 0x00, 0x05, 0x01, 0x0C, 0x05, 0x01, 0x42}));
  // A hop count without a destination does not travel.
  NPDU local(Bytes{0x42});
  local.hopCount = 7;
  EXPECT_EQ(local.encoded(), (Bytes{0x01, 0x00, 0x42}));
}

TEST(NPDU, RefusesMACsLongerThanTheirLengthOctet) {
  // A MAC length travels in one octet, so 255 octets is the longest that round trips. For both
  // destination and source, 256 must throw std::length_error rather than let the length octet wrap
  // to 0.
  const NetworkAddress longest{1, Bytes(255, 0x11)};
  const NPDU fits = withDestination(longest, 255, {0x42});
  EXPECT_EQ(NPDU::decode(fits.encoded()), fits);
  const NetworkAddress tooLong{1, Bytes(256, 0x11)};
  EXPECT_THROW(NPDU(Bytes{}, tooLong).encoded(), std::length_error);
  NPDU fromTooLong(Bytes{});
  fromTooLong.source = tooLong;
  EXPECT_THROW(fromTooLong.encoded(), std::length_error);
}

}  // namespace
}  // namespace bacnet
