/*
 * Tests BACnetEncoder and BACnetDecoder at the level of single tagged values and tag headers. One
 * table of values with their exact octets is checked in both directions. Further tables cover
 * forms only the decoder accepts, failures split into truncated and malformed, shortest integer
 * forms, and the conversion of character sets to UTF-8. The file replaces the program's global
 * operator new and delete, so that one test can cap the allocation size while decoding huge
 * announced lengths. Another test checks the limit of 24 nested constructed levels.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/TextUtils.hpp"

// Allocation cap for the tests that feed huge announced lengths: while it is
// set, a request above it fails, so a decoder that sizes a buffer from the
// announced length instead of from what remains is caught.
namespace {
// Zero means no cap. Because it is thread_local, only allocations on the thread that sets it are
// limited.
thread_local std::size_t allocationCap = 0;
}

// A request above a set cap throws bad_alloc, as an exhausted allocator would. A zero-size request
// allocates one byte, so each call still returns a distinct non-null pointer.
void* operator new(std::size_t size) {
  if (allocationCap != 0 && size > allocationCap) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replacement new allocates with malloc, so free is the matching release.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  std::free(p);
}
// The sized form ignores the size, since free needs only the pointer.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace bacnet {
namespace {

using V = BACnetValue;
using Kind = BACnetDecodingError::Kind;

Bytes repeated(std::size_t count, std::uint8_t octet = 0xAB) {
  return Bytes(count, octet);
}

// The first argument is taken by value, so a temporary list can be passed and comes back extended
// with the second.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Any other exception, such as bad_alloc from the cap, passes through and fails the calling test
// instead of being read as a kind.
std::optional<Kind> failureOf(const Bytes& bytes) {
  try {
    BACnetDecoder::decodeValues(bytes);
  } catch (const BACnetDecodingError& error) {
    return error.kind();
  }
  return std::nullopt;
}

std::string hex(const Bytes& bytes) {
  return hexString(bytes);
}

// Values and their exact octets; each row is checked in both directions.
struct ExactCase {
  V value;
  Bytes bytes;
};

// Length examples from the context rows: 253 octets fit one extended length octet (3D FD). At 254
// the header switches to marker FE with two octets, 00 FE. 70000, which is 0x11170, needs marker
// FF and four octets, 00 01 11 70. The bit string true, false, true packs into A0, that is 1010
// 0000, with 5 of its 8 bits unused.
const ExactCase exactCases[] = {
    {V::makeNull(), {0x00}},
    {V::makeBoolean(false), {0x10}},
    {V::makeBoolean(true), {0x11}},
    {V::makeUnsigned(0), {0x21, 0x00}},
    {V::makeUnsigned(255), {0x21, 0xFF}},
    {V::makeUnsigned(256), {0x22, 0x01, 0x00}},
    {V::makeUnsigned(1ull << 32), {0x25, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {V::makeUnsigned(~0ull), {0x25, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {V::makeSigned(-1), {0x31, 0xFF}},
    {V::makeSigned(127), {0x31, 0x7F}},
    {V::makeSigned(128), {0x32, 0x00, 0x80}},
    {V::makeSigned(-128), {0x31, 0x80}},
    {V::makeSigned(-129), {0x32, 0xFF, 0x7F}},
    {V::makeSigned(INT64_MIN), {0x35, 0x08, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {V::makeReal(1.0f), {0x44, 0x3F, 0x80, 0x00, 0x00}},
    {V::makeDouble(1.0), {0x55, 0x08, 0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {V::makeOctetString({}), {0x60}},
    {V::makeOctetString({0x01, 0x02, 0x03}), {0x63, 0x01, 0x02, 0x03}},
    {V::makeCharacterString("Hi"), {0x73, 0x00, 0x48, 0x69}},
    {V::makeCharacterString(""), {0x71, 0x00}},
    {V::makeBitString({{true, false, true}}), {0x82, 0x05, 0xA0}},
    {V::makeBitString({}), {0x81, 0x00}},
    {V::makeEnumerated(4294967295u), {0x94, 0xFF, 0xFF, 0xFF, 0xFF}},
    {V::makeDate({124, 3, 5, 2}), {0xA4, 0x7C, 0x03, 0x05, 0x02}},
    {V::makeTime({8, 30, 0, 5}), {0xB4, 0x08, 0x1E, 0x00, 0x05}},
    {V::makeObjectID({ObjectType::device, 5}), {0xC4, 0x02, 0x00, 0x00, 0x05}},
    {V::makeContext(20, {0x07}), {0xF9, 0x14, 0x07}},
    {V::makeContext(3, repeated(253)), concat({0x3D, 0xFD}, repeated(253))},
    {V::makeContext(3, repeated(254)), concat({0x3D, 0xFE, 0x00, 0xFE}, repeated(254))},
    {V::makeContext(3, repeated(300)), concat({0x3D, 0xFE, 0x01, 0x2C}, repeated(300))},
    {V::makeContext(3, repeated(70000)), concat({0x3D, 0xFF, 0x00, 0x01, 0x11, 0x70}, repeated(70000))},
    {V::makeConstructed(1, {V::makeConstructed(2, {V::makeUnsigned(5)})}),
     {0x1E, 0x2E, 0x21, 0x05, 0x2F, 0x1F}},
    {V::makeConstructed(20, {}), {0xFE, 0x14, 0xFF, 0x14}},
};

// A fresh encoder per row, so bytes holds that one value alone.
TEST(TagCodec, EncodesExactOctets) {
  for (const auto& c : exactCases) {
    BACnetEncoder encoder;
    encoder.encode(c.value);
    EXPECT_EQ(encoder.bytes, c.bytes) << c.value << " gave " << hex(encoder.bytes);
  }
}

// Each row's octets must decode to exactly one value, equal to the row's.
TEST(TagCodec, DecodesExactOctets) {
  for (const auto& c : exactCases) {
    EXPECT_EQ(BACnetDecoder::decodeValues(c.bytes), std::vector<V>{c.value}) << hex(c.bytes);
  }
}

// Values are written back to back with no separators. Empty input decodes to an empty list rather
// than failing.
TEST(TagCodec, ValueListsConcatenate) {
  const std::vector<V> values{V::makeUnsigned(256), V::makeNull(), V::makeCharacterString("Hi")};
  const Bytes bytes{0x22, 0x01, 0x00, 0x00, 0x73, 0x00, 0x48, 0x69};
  EXPECT_EQ(BACnetEncoder::encodeValues(values), bytes);
  EXPECT_EQ(BACnetDecoder::decodeValues(bytes), values);
  EXPECT_TRUE(BACnetDecoder::decodeValues({}).empty());
}

// Forms a peer may send that this encoder never writes.
TEST(TagCodec, DecodesOtherValidForms) {
  // Rows: a boolean in the extended-length form, where any non-zero octet means true; integers
  // with extra leading zero or sign octets; a bit string whose 4 unused bits leave 12 set bits;
  // context tag 255 with no content.
  const struct {
    Bytes bytes;
    V value;
  } cases[] = {
      {{0x15, 0x00}, V::makeBoolean(false)},
      {{0x15, 0x02}, V::makeBoolean(true)},
      {{0x22, 0x00, 0x05}, V::makeUnsigned(5)},
      {{0x33, 0xFF, 0xFF, 0xFE}, V::makeSigned(-2)},
      {{0x91, 0x00}, V::makeEnumerated(0)},
      {{0x95, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, V::makeEnumerated(4294967295u)},
      {{0x83, 0x04, 0xFF, 0xF0},
       V::makeBitString({{true, true, true, true, true, true, true, true, true, true, true, true}})},
      {{0x09, 0x03}, V::makeContext(0, {0x03})},
      {{0xF8, 0xFF}, V::makeContext(255, {})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BACnetDecoder::decodeValues(c.bytes), std::vector<V>{c.value}) << hex(c.bytes);
}

// After 15, the octet 00 is both the extended length and the value, so the decoder advances two
// octets and reads no content. The next value starts at offset 2 and decodes as unsigned 7.
TEST(TagCodec, BooleanWithExtendedLengthReadsNoContent) {
  const Bytes bytes{0x15, 0x00, 0x21, 0x07};
  BACnetDecoder decoder(bytes);
  EXPECT_EQ(decoder.decodeValue(), V::makeBoolean(false));
  EXPECT_EQ(decoder.offset(), 2u);
  EXPECT_EQ(decoder.decodeValue(), V::makeUnsigned(7));
  EXPECT_TRUE(decoder.isAtEnd());
}

// Truncated means the input ended before what a header announced; malformed means the octets are
// there but break a rule of the form. For example, 44 with two octets is truncated, but 43 is
// malformed because a real must be 4 octets. The last row shows that a later failure fails the
// whole call, with no partial list returned.
TEST(TagCodec, FailuresAreTruncatedOrMalformed) {
  const struct {
    Bytes bytes;
    Kind kind;
  } cases[] = {
      {{0x82, 0x08, 0xFF}, Kind::malformed},                          // 8 unused bits
      {{0x81, 0x03}, Kind::malformed},                                // unused bits without any bit octet
      {{0x44, 0x00, 0x00}, Kind::truncated},                          // 4 announced, 2 present
      {{0x43, 0x00, 0x00, 0x00}, Kind::malformed},                    // real of 3 octets
      {{0x02, 0x00, 0x00}, Kind::malformed},                          // null with content
      {{0x05, 0x01}, Kind::truncated},                                // extended length, content missing
      {{0x05}, Kind::truncated},                                      // extended length octet missing
      {{0x0D, 0xFE, 0x01}, Kind::truncated},                          // two-octet length cut short
      {{0x0D, 0xFF, 0x00, 0x00, 0x01}, Kind::truncated},              // four-octet length cut short
      {{0xF9}, Kind::truncated},                                      // extended tag number missing
      {{0xD1, 0x00}, Kind::malformed},                                // application tag 13
      {{0xF1, 0x20, 0x00}, Kind::malformed},                          // application tag 32
      {{0x95, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}, Kind::malformed},  // enumerated 2^32
      {{0x20}, Kind::malformed},                                      // unsigned without octets
      {{0x25, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9}, Kind::malformed},     // unsigned of 9 octets
      {{0x30}, Kind::malformed},                                      // signed without octets
      {{0x54, 1, 2, 3, 4}, Kind::malformed},                          // double of 4 octets
      {{0x70}, Kind::malformed},                       // character string without character set
      {{0x80}, Kind::malformed},                       // bit string without unused-bits octet
      {{0xA3, 1, 2, 3}, Kind::malformed},              // date of 3 octets
      {{0xB5, 0x05, 1, 2, 3, 4, 5}, Kind::malformed},  // time of 5 octets
      {{0xC3, 1, 2, 3}, Kind::malformed},              // object identifier of 3 octets
      {{0x1E, 0x21, 0x05, 0x2F}, Kind::malformed},     // closing tag 2 for opening tag 1
      {{0x1E, 0x21, 0x05}, Kind::truncated},           // closing tag missing
      {{0x1F}, Kind::malformed},                       // closing tag where a value starts
      {{0x21, 0x05, 0x44, 0x00}, Kind::truncated},     // a good value first: no partial list
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.bytes), c.kind) << hex(c.bytes);
}

// Each row announces far more content than it carries. Under the 1 MiB cap, a decoder that
// reserved the announced size would get bad_alloc, which failureOf lets escape, instead of
// reporting truncated. EXPECT failures do not return early, so the cap is always reset after the
// loop.
TEST(TagCodec, HugeAnnouncedLengthsFailBeforeAllocating) {
  const Bytes cases[] = {
      {0x65, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},        // octet string of 4 GiB - 1
      {0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},              // context data of 4 GiB - 1
      {0x85, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF},  // bit string of 4 GiB - 1
      {0x75, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00},        // character string of 2 GiB
  };
  allocationCap = 1 << 20;
  for (const auto& bytes : cases) EXPECT_EQ(failureOf(bytes), Kind::truncated) << hex(bytes);
  allocationCap = 0;
}

// Example: nested(2) gives 0E 0E 00 0F 0F, a null inside two pairs of opening and closing tags
// with tag number 0.
Bytes nested(int depth) {
  Bytes bytes;
  for (int i = 0; i < depth; ++i) bytes.push_back(0x0E);
  bytes.push_back(0x00);
  for (int i = 0; i < depth; ++i) bytes.push_back(0x0F);
  return bytes;
}

TEST(TagCodec, NestingIsLimitedToTwentyFourLevels) {
  // Twenty-four levels is the deepest input that still decodes.
  const auto values = BACnetDecoder::decodeValues(nested(24));
  ASSERT_EQ(values.size(), 1u);
  const V* innermost = &values[0];
  for (int level = 0; level < 24; ++level) {
    // Each level must hold exactly one value under tag 0. A null pointer means the value was not
    // constructed with that tag.
    const auto* inner = innermost->constructedValues(0);
    ASSERT_TRUE(inner && inner->size() == 1) << level;
    innermost = &(*inner)[0];
  }
  EXPECT_EQ(*innermost, V::makeNull());

  // One level more is malformed, and so are 25 opening tags with nothing after them. The depth is
  // therefore checked as each opening tag is read, not at the end. Twenty-four opening tags alone
  // stay within the limit and fail only because the input ends, hence truncated.
  EXPECT_EQ(failureOf(nested(25)), Kind::malformed);
  EXPECT_EQ(failureOf(Bytes(25, 0x0E)), Kind::malformed);  // however the rest looks
  EXPECT_EQ(failureOf(Bytes(24, 0x0E)), Kind::truncated);
}

// readTag consumes the whole header, including extended tag and length octets, and nothing more.
// For application tags the length values 6 and 7 stay lengths. With the context bit set, they mean
// opening and closing, which carry length 0.
TEST(TagCodec, ReadsTagHeaders) {
  using K = Tag::Kind;
  const struct {
    Bytes bytes;
    Tag tag;
  } cases[] = {
      {{0x3D, 0xFE, 0x01, 0x2C}, {3, K::context, 300}},
      {{0x3D, 0xFF, 0x00, 0x01, 0x11, 0x70}, {3, K::context, 70000}},
      {{0xF9, 0x14}, {20, K::context, 1}},
      {{0xFE, 0x14}, {20, K::opening, 0}},
      {{0xFF, 0x14}, {20, K::closing, 0}},
      {{0x3E}, {3, K::opening, 0}},
      {{0x11}, {1, K::application, 1}},
      {{0x16}, {1, K::application, 6}},
      {{0xF7, 0x00}, {0, K::application, 7}},
  };
  for (const auto& c : cases) {
    BACnetDecoder decoder(c.bytes);
    EXPECT_EQ(decoder.readTag(), c.tag) << hex(c.bytes);
    EXPECT_TRUE(decoder.isAtEnd()) << hex(c.bytes);
  }
}

// Tags 20 and 3 show the extended and one-octet forms of opening and closing tags.
// appendContextUnsigned writes 256 in its two-octet form 01 00, and appendContextData with no
// octets still writes a header, F8 0F.
TEST(TagCodec, WritesTagHeaders) {
  BACnetEncoder encoder;
  encoder.appendOpeningTag(20);
  encoder.appendClosingTag(20);
  encoder.appendOpeningTag(3);
  encoder.appendClosingTag(3);
  encoder.appendTagHeader(3, true, 300);
  encoder.appendTagHeader(2, false, 4);
  encoder.appendContextUnsigned(1, 256);
  encoder.appendContextObjectID(0, {ObjectType::device, 5});
  encoder.appendContextData(15, {});
  EXPECT_EQ(encoder.bytes, (Bytes{0xFE, 0x14, 0xFF, 0x14, 0x3E, 0x3F, 0x3D, 0xFE, 0x01, 0x2C, 0x25,
                                  0x04, 0x1A, 0x01, 0x00, 0x0C, 0x02, 0x00, 0x00, 0x05, 0xF8, 0x0F}));
}

// Signed values use the fewest two's-complement octets that keep the sign bit right: 128 needs a
// leading 00 and -129 a leading FF. decodeUnsigned gives nullopt for no octets or nine, and
// decodeSigned for nine. decodeSigned sign-extends from the top bit: 80 is -128, eight FF octets
// are -1, and 00 FF is 255.
TEST(TagCodec, ShortestNumberForms) {
  EXPECT_EQ(BACnetEncoder::unsignedBytes(0), Bytes{0x00});
  EXPECT_EQ(BACnetEncoder::unsignedBytes(255), Bytes{0xFF});
  EXPECT_EQ(BACnetEncoder::unsignedBytes(256), (Bytes{0x01, 0x00}));
  EXPECT_EQ(BACnetEncoder::signedBytes(-1), Bytes{0xFF});
  EXPECT_EQ(BACnetEncoder::signedBytes(127), Bytes{0x7F});
  EXPECT_EQ(BACnetEncoder::signedBytes(128), (Bytes{0x00, 0x80}));
  EXPECT_EQ(BACnetEncoder::signedBytes(-128), Bytes{0x80});
  EXPECT_EQ(BACnetEncoder::signedBytes(-129), (Bytes{0xFF, 0x7F}));

  EXPECT_EQ(BACnetDecoder::decodeUnsigned({}), std::nullopt);
  EXPECT_EQ(BACnetDecoder::decodeUnsigned(Bytes(9, 0)), std::nullopt);
  EXPECT_EQ(BACnetDecoder::decodeSigned(Bytes(9, 0)), std::nullopt);
  EXPECT_EQ(BACnetDecoder::decodeSigned(Bytes{0x80}), -128);
  EXPECT_EQ(BACnetDecoder::decodeSigned(Bytes(8, 0xFF)), -1);
  EXPECT_EQ(BACnetDecoder::decodeSigned((Bytes{0x00, 0xFF})), 255);
}

// The first content octet names the character set, and the rest is converted to UTF-8. Whenever
// the rest is not valid in that set, each of its octets is read as ISO 8859-1 instead. For
// example, the lone surrogate D8 00 becomes C3 98 for D8 and 00 for 00. Content holding only the
// set octet gives an empty string, while empty content has no set octet and throws.
TEST(TagCodec, CharacterSets) {
  const struct {
    Bytes content;
    std::string text;
  } cases[] = {
      {{0x04, 0x00, 0x41}, "A"},                             // UTF-16 big-endian
      {{0x04, 0xD8, 0x3D, 0xDE, 0x00}, "\xF0\x9F\x98\x80"},  // surrogate pair
      {{0x04, 0xD8, 0x00}, std::string("\xC3\x98\x00", 3)},  // lone surrogate: read as ISO 8859-1
      {{0x04, 0x00}, std::string("\x00", 1)},                // odd length: read as ISO 8859-1
      {{0x03, 0x00, 0x00, 0x00, 0x41}, "A"},                 // UTF-32 big-endian
      {{0x03, 0x00, 0x11, 0x00, 0x00}, std::string("\x00\x11\x00\x00", 4)},  // beyond Unicode
      {{0x00, 0xC3, 0xA9}, "\xC3\xA9"},                                      // UTF-8
      {{0x00, 0xFF}, "\xC3\xBF"},                                            // not UTF-8: ISO 8859-1
      {{0x00, 0xED, 0xA0, 0x80}, "\xC3\xAD\xC2\xA0\xC2\x80"},                // encoded surrogate: ISO 8859-1
      {{0x05, 0xE9}, "\xC3\xA9"},                                            // ISO 8859-1
      {{0x01, 0x41}, "A"},                                                   // any other set as ISO 8859-1
      {{0x00}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BACnetDecoder::decodeCharacterString(c.content), c.text) << hex(c.content);
    // Wraps the content in application tag 7 with one extended length octet, so the same text must
    // come out of the full value decoder. Every content here is short enough for that single
    // length octet.
    const Bytes tagged = concat({0x75, static_cast<std::uint8_t>(c.content.size())}, c.content);
    EXPECT_EQ(BACnetDecoder::decodeValues(tagged), std::vector<V>{V::makeCharacterString(c.text)})
        << hex(tagged);
  }
  EXPECT_THROW(BACnetDecoder::decodeCharacterString({}), BACnetDecodingError);
}

}  // namespace
}  // namespace bacnet
