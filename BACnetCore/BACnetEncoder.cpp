/*
 * Encodes BACnetValue trees into BACnetEncoder::bytes. encode visits each alternative with
 * ValueWriter, which picks the application tag number, builds the shortest content and calls
 * appendTagged; appendTagged picks the short or extended header through appendHeaderStart and
 * appendTagHeader. Constructed values recurse through encodeAll between an opening and a closing
 * tag. The context helpers and the static byte helpers reuse the same shortest-octet routines, so
 * service fields and values share one encoding.
 */
#include "BACnetCore/BACnetEncoder.hpp"

#include <array>
#include <bit>

namespace bacnet {

namespace {

// Up to 8 content octets without a heap allocation.
struct ShortOctets {
  // Only the first size octets are meaningful; the rest stay zero.
  std::array<std::uint8_t, 8> data{};
  std::size_t size = 0;

  std::span<const std::uint8_t> view() const { return {data.data(), size}; }
};

// Writes the low count octets of value, most significant first; count must be at most 8. Example:
// 300 with count 2 gives 01 2C.
ShortOctets bigEndian(std::uint64_t value, std::size_t count) {
  ShortOctets octets{.size = count};
  for (std::size_t i = 0; i < count; ++i)
    octets.data[i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
  return octets;
}

// Grows while higher octets are still non-zero, never below one octet. Example: 0 gives 00, 256
// gives 01 00.
ShortOctets shortestUnsigned(std::uint64_t value) {
  std::size_t count = 1;
  while (count < 8 && value >> (8 * count) != 0) ++count;
  return bigEndian(value, count);
}

// Example: -200 keeps FF 38, since dropping FF would leave 38 read as positive; 128 keeps 00 80
// for the same reason.
ShortOctets shortestSigned(std::int64_t value) {
  const ShortOctets all = bigEndian(static_cast<std::uint64_t>(value), 8);
  std::size_t skip = 0;
  // A leading octet is redundant when it only repeats the sign of the next one.
  while (skip < 7) {
    const bool signBitSet = all.data[skip + 1] & 0x80;
    const std::uint8_t lead = all.data[skip];
    if (!(lead == 0x00 && !signBitSet) && !(lead == 0xFF && signBitSet)) break;
    ++skip;
  }
  return bigEndian(static_cast<std::uint64_t>(value), 8 - skip);
}

Bytes toBytes(const ShortOctets& octets) {
  return Bytes(octets.view().begin(), octets.view().end());
}

void appendHeaderStart(Bytes& bytes, std::uint8_t number, bool context, std::uint8_t lvt) {
  // Numbers 15 and up put 15 in the nibble and the full number in a second octet, the form readTag
  // reads back.
  const std::uint8_t numberBits = number >= 15 ? 0xF0 : static_cast<std::uint8_t>(number << 4);
  bytes.push_back(numberBits | (context ? 0x08 : 0x00) | lvt);
  if (number >= 15) bytes.push_back(number);
}

struct ValueWriter {
  BACnetEncoder& encoder;

  void application(std::uint8_t number, std::span<const std::uint8_t> content) const {
    encoder.appendTagged(number, false, content);
  }
  void fourOctets(std::uint8_t number, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) const {
    const std::array<std::uint8_t, 4> content{a, b, c, d};
    application(number, content);
  }

  // Null is application tag 0 of length 0; Boolean is tag 1 with its value in the length bits and
  // no content.
  void operator()(const BACnetValue::Null&) const { encoder.bytes.push_back(0x00); }
  void operator()(const BACnetValue::Boolean& v) const { encoder.bytes.push_back(v.value ? 0x11 : 0x10); }
  void operator()(const BACnetValue::Unsigned& v) const { application(2, shortestUnsigned(v.value).view()); }
  void operator()(const BACnetValue::Signed& v) const { application(3, shortestSigned(v.value).view()); }
  void operator()(const BACnetValue::Real& v) const {
    application(4, bigEndian(std::bit_cast<std::uint32_t>(v.value), 4).view());
  }
  void operator()(const BACnetValue::Double& v) const {
    application(5, bigEndian(std::bit_cast<std::uint64_t>(v.value), 8).view());
  }
  void operator()(const BACnetValue::OctetString& v) const { application(6, v.value); }
  void operator()(const BACnetValue::CharacterString& v) const {
    // Character set 0 (UTF-8), then the text.
    Bytes content;
    content.reserve(1 + v.value.size());
    content.push_back(0x00);
    content.insert(content.end(), v.value.begin(), v.value.end());
    application(7, content);
  }
  void operator()(const BitString& v) const { application(8, v.contentOctets()); }
  void operator()(const BACnetValue::Enumerated& v) const {
    application(9, shortestUnsigned(v.value).view());
  }
  // Fields go out in declaration order without checks, the order decodeApplication reads them.
  void operator()(const BACnetDate& v) const { fourOctets(10, v.year, v.month, v.day, v.weekday); }
  void operator()(const BACnetTime& v) const { fourOctets(11, v.hour, v.minute, v.second, v.hundredths); }
  void operator()(const ObjectID& v) const { application(12, bigEndian(v.packed(), 4).view()); }
  // Context values write their stored octets under their own tag number.
  void operator()(const BACnetValue::Context& v) const { encoder.appendTagged(v.tag, true, v.data); }
  // The same tag number opens and closes the list, which decodeConstructed requires.
  void operator()(const BACnetValue::Constructed& v) const {
    encoder.appendOpeningTag(v.tag);
    encoder.encodeAll(v.values);
    encoder.appendClosingTag(v.tag);
  }
};

}  // namespace

void BACnetEncoder::appendTagged(std::uint8_t number, bool context, std::span<const std::uint8_t> content) {
  // A length of 5 cannot sit in the length bits, since 5 there marks an extended length.
  if (content.size() <= 4) {
    appendHeaderStart(bytes, number, context, static_cast<std::uint8_t>(content.size()));
  } else {
    appendTagHeader(number, context, static_cast<std::uint32_t>(content.size()));
  }
  bytes.insert(bytes.end(), content.begin(), content.end());
}

void BACnetEncoder::appendTagHeader(std::uint8_t number, bool context, std::uint32_t length) {
  appendHeaderStart(bytes, number, context, 5);
  if (length <= 253) {
    bytes.push_back(static_cast<std::uint8_t>(length));
    return;
  }
  // Example: 300 writes 254 then 01 2C; 70000 writes 255 then 00 01 11 70.
  const bool twoOctets = length <= 0xFFFF;
  bytes.push_back(twoOctets ? 254 : 255);
  const auto octets = bigEndian(length, twoOctets ? 2 : 4);
  bytes.insert(bytes.end(), octets.view().begin(), octets.view().end());
}

// Opening and closing tags are context class with length bits 6 and 7 and carry no content.
void BACnetEncoder::appendOpeningTag(std::uint8_t number) {
  appendHeaderStart(bytes, number, true, 6);
}

void BACnetEncoder::appendClosingTag(std::uint8_t number) {
  appendHeaderStart(bytes, number, true, 7);
}

void BACnetEncoder::encode(const BACnetValue& value) {
  // Each BACnetValue alternative selects its own ValueWriter overload.
  std::visit(ValueWriter{*this}, value.value);
}

void BACnetEncoder::encodeAll(std::span<const BACnetValue> values) {
  for (const auto& value : values) encode(value);
}

Bytes BACnetEncoder::encodeValues(std::span<const BACnetValue> values) {
  BACnetEncoder encoder;
  encoder.encodeAll(values);
  return std::move(encoder.bytes);
}

void BACnetEncoder::appendContextUnsigned(std::uint8_t number, std::uint64_t value) {
  appendTagged(number, true, shortestUnsigned(value).view());
}

void BACnetEncoder::appendContextObjectID(std::uint8_t number, ObjectID id) {
  appendTagged(number, true, bigEndian(id.packed(), 4).view());
}

void BACnetEncoder::appendContextData(std::uint8_t number, std::span<const std::uint8_t> data) {
  appendTagged(number, true, data);
}

// Example: 0 gives a single 00 octet; 256 gives 01 00.
Bytes BACnetEncoder::unsignedBytes(std::uint64_t value) {
  return toBytes(shortestUnsigned(value));
}

Bytes BACnetEncoder::signedBytes(std::int64_t value) {
  return toBytes(shortestSigned(value));
}

}  // namespace bacnet
