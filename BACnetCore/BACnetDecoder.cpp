/*
 * Decodes BACnet tagged octets into BACnetValue trees. readBytes is the only place the octet view
 * is cut, and it advances offset_. readTag parses headers through it. decodeValue sends context
 * tags to raw octets, opening tags to decodeConstructed and application tags to decodeApplication,
 * which uses the big-endian, number and text helpers below. Nesting is counted and limited by
 * maxNesting. A failure throws BACnetDecodingError: truncated when octets run out, malformed
 * through require.
 */
#include "BACnetCore/BACnetDecoder.hpp"

#include <utf8proc.h>

#include <bit>
#include <limits>

namespace bacnet {

namespace {

using V = BACnetValue;

// Every layout check in this file ends here, so a broken layout is always reported as malformed.
void require(bool condition) {
  if (!condition) throw BACnetDecodingError::malformed();
}

template <typename T>
T required(std::optional<T> value) {
  require(value.has_value());
  return *value;
}

// Folds octets most significant first; callers pass at most 8, so nothing is shifted out. Example:
// 01 02 gives 258.
std::uint64_t bigEndian(std::span<const std::uint8_t> octets) {
  std::uint64_t value = 0;
  for (auto octet : octets) value = value << 8 | octet;
  return value;
}

void appendCodePoint(std::string& text, utf8proc_int32_t codePoint) {
  utf8proc_uint8_t buffer[4];
  const auto count = utf8proc_encode_char(codePoint, buffer);
  text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(count));
}

// Checks the whole sequence with utf8proc_iterate and then copies the octets unchanged; any
// invalid sequence yields none, so the caller re-reads the text as Latin-1.
std::optional<std::string> fromUTF8(std::span<const std::uint8_t> octets) {
  const auto* data = reinterpret_cast<const utf8proc_uint8_t*>(octets.data());
  for (std::size_t i = 0; i < octets.size();) {
    utf8proc_int32_t codePoint;
    const auto used =
        utf8proc_iterate(data + i, static_cast<utf8proc_ssize_t>(octets.size() - i), &codePoint);
    // A count of zero or less means an invalid sequence; stopping on it also makes sure i always
    // moves forward.
    if (used <= 0) return std::nullopt;
    i += static_cast<std::size_t>(used);
  }
  return std::string(octets.begin(), octets.end());
}

// Reads 16-bit units; a high surrogate must be followed by a low one, and the two combine into one
// code point.
std::optional<std::string> fromUTF16BE(std::span<const std::uint8_t> octets) {
  if (octets.size() % 2 != 0) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < octets.size(); i += 2) {
    auto unit = static_cast<utf8proc_int32_t>(bigEndian(octets.subspan(i, 2)));
    // A low surrogate with no high one before it is rejected.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 4 > octets.size()) return std::nullopt;
      const auto low = static_cast<utf8proc_int32_t>(bigEndian(octets.subspan(i + 2, 2)));
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      // Steps over the low unit; the loop step covers the high one.
      i += 2;
    }
    appendCodePoint(text, unit);
  }
  return text;
}

std::optional<std::string> fromUTF32BE(std::span<const std::uint8_t> octets) {
  if (octets.size() % 4 != 0) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < octets.size(); i += 4) {
    const std::uint64_t codePoint = bigEndian(octets.subspan(i, 4));
    // The range test comes first, so only values that fit a signed 32-bit code point are cast and
    // passed to utf8proc.
    if (codePoint > 0x10FFFF || !utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(codePoint))) {
      return std::nullopt;
    }
    appendCodePoint(text, static_cast<utf8proc_int32_t>(codePoint));
  }
  return text;
}

// Every octet is a character in ISO 8859-1, so this reading never fails.
std::string fromLatin1(std::span<const std::uint8_t> octets) {
  std::string text;
  for (auto octet : octets) appendCodePoint(text, octet);
  return text;
}

// Character sets 0, 3 and 4 are read as UTF-8, UTF-32 and UTF-16 big-endian; every other number is
// read as Latin-1.
std::optional<std::string> decodeText(std::uint8_t characterSet, std::span<const std::uint8_t> octets) {
  switch (characterSet) {
    case 0:
      return fromUTF8(octets);
    case 3:
      return fromUTF32BE(octets);
    case 4:
      return fromUTF16BE(octets);
    default:
      return fromLatin1(octets);
  }
}

// Fixed-width values accept neither padding nor short content.
std::span<const std::uint8_t> exactly(std::span<const std::uint8_t> content, std::size_t size) {
  require(content.size() == size);
  return content;
}

}  // namespace

// offset_ can be set past the end by setOffset, so the first test keeps the subtraction from
// wrapping; offset_ only moves when the read succeeds.
std::span<const std::uint8_t> BACnetDecoder::readBytes(std::size_t count) {
  // Checked against what remains before anything is taken, so a huge length
  // announced by a short datagram never turns into a huge allocation.
  if (offset_ > bytes_.size() || count > bytes_.size() - offset_) throw BACnetDecodingError::truncated();
  const auto octets = bytes_.subspan(offset_, count);
  offset_ += count;
  return octets;
}

// Initial octet: high nibble is the tag number (15 means it follows in the next octet), bit 3 the
// class, low three bits the length, value or type. Example: 3E is opening context tag 3; 21 is
// application tag 2 of length 1.
Tag BACnetDecoder::readTag() {
  const std::uint8_t initial = readBytes(1)[0];
  const std::uint8_t number = (initial >> 4) == 15 ? readBytes(1)[0] : initial >> 4;
  const bool contextClass = initial & 0x08;
  const auto lvt = static_cast<std::uint8_t>(initial & 0x07);
  if (contextClass && lvt == 6) return {number, Tag::Kind::opening, 0};
  if (contextClass && lvt == 7) return {number, Tag::Kind::closing, 0};
  const auto kind = contextClass ? Tag::Kind::context : Tag::Kind::application;
  if (lvt != 5) return {number, kind, lvt};
  const std::uint8_t extended = readBytes(1)[0];
  // An extended octet up to 253 is the length itself; 254 adds a 2-octet length, 255 a 4-octet
  // one. Example: 254 then 01 2C gives 300.
  if (extended <= 253) return {number, kind, extended};
  return {number, kind, static_cast<std::uint32_t>(bigEndian(readBytes(extended == 254 ? 2 : 4)))};
}

BACnetValue BACnetDecoder::decodeValue() {
  return decodeValue(0);
}

BACnetValue BACnetDecoder::decodeValue(int depth) {
  const Tag tag = readTag();
  switch (tag.kind) {
    case Tag::Kind::context: {
      const auto data = readBytes(tag.length);
      return V::Context{tag.number, Bytes(data.begin(), data.end())};
    }
    case Tag::Kind::opening:
      return decodeConstructed(tag.number, depth);
    case Tag::Kind::closing:
      // A closing tag reached here has no opening tag to match.
      throw BACnetDecodingError::malformed();
    case Tag::Kind::application:
      break;
  }
  return decodeApplication(tag);
}

BACnetValue BACnetDecoder::decodeConstructed(std::uint8_t number, int depth) {
  // The public call starts at depth 0, so 24 levels may open and the 25th nested opening tag is
  // malformed.
  require(depth < maxNesting);
  std::vector<BACnetValue> values;
  for (;;) {
    // Rewinding to the tag start lets decodeValue read the same header again for any tag that is
    // not the closing one.
    const std::size_t start = offset_;
    const Tag tag = readTag();
    if (tag.kind == Tag::Kind::closing) {
      require(tag.number == number);
      return V::Constructed{number, std::move(values)};
    }
    offset_ = start;
    values.push_back(decodeValue(depth + 1));
  }
}

std::vector<BACnetValue> BACnetDecoder::decodeRemaining() {
  std::vector<BACnetValue> values;
  while (!isAtEnd()) values.push_back(decodeValue());
  return values;
}

std::vector<BACnetValue> BACnetDecoder::decodeValues(std::span<const std::uint8_t> bytes) {
  BACnetDecoder decoder(bytes);
  return decoder.decodeRemaining();
}

std::optional<std::uint64_t> BACnetDecoder::decodeUnsigned(std::span<const std::uint8_t> octets) {
  if (octets.empty() || octets.size() > 8) return std::nullopt;
  return bigEndian(octets);
}

std::optional<std::int64_t> BACnetDecoder::decodeSigned(std::span<const std::uint8_t> octets) {
  if (octets.empty() || octets.size() > 8) return std::nullopt;
  std::uint64_t value = bigEndian(octets);
  // Sign extension: when the top bit of the first octet is set, every bit above the read octets
  // becomes one. Example: FF 38 gives -200.
  if (octets.size() < 8 && (octets[0] & 0x80)) value |= ~std::uint64_t{0} << (8 * octets.size());
  return static_cast<std::int64_t>(value);
}

// Tag numbers 13 and up are malformed. Boolean keeps its value in the length field and has no
// content, so it returns before any octets are taken.
BACnetValue BACnetDecoder::decodeApplication(const Tag& tag) {
  require(tag.number < 13);
  if (tag.number == 1) return V::Boolean{tag.length != 0};
  const auto content = readBytes(tag.length);
  switch (tag.number) {
    case 0:
      require(content.empty());
      return V::Null{};
    case 2:
      return V::Unsigned{required(decodeUnsigned(content))};
    case 3:
      return V::Signed{required(decodeSigned(content))};
    case 4:
      return V::Real{std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(exactly(content, 4))))};
    case 5:
      return V::Double{std::bit_cast<double>(bigEndian(exactly(content, 8)))};
    case 6:
      return V::OctetString{Bytes(content.begin(), content.end())};
    case 7:
      return V::CharacterString{decodeCharacterString(content)};
    case 8:
      return required(BitString::fromContent(content));
    case 9: {
      const std::uint64_t value = required(decodeUnsigned(content));
      // Up to 8 octets are read, but only values that fit 32 bits are kept; 01 00 00 00 00 is
      // malformed.
      require(value <= std::numeric_limits<std::uint32_t>::max());
      return V::Enumerated{static_cast<std::uint32_t>(value)};
    }
    case 10:
      exactly(content, 4);
      // Date and time octets are copied as they are, so 255 passes through unchecked.
      return BACnetDate{content[0], content[1], content[2], content[3]};
    case 11:
      exactly(content, 4);
      return BACnetTime{content[0], content[1], content[2], content[3]};
    default:
      // Only tag 12 is left here; its 4 octets hold the packed object identifier.
      return ObjectID::fromPacked(static_cast<std::uint32_t>(bigEndian(exactly(content, 4))));
  }
}

// Text that fails its character set's check is re-read as Latin-1, so any non-empty content
// decodes.
std::string BACnetDecoder::decodeCharacterString(std::span<const std::uint8_t> content) {
  require(!content.empty());
  const auto text = content.subspan(1);
  auto decoded = decodeText(content[0], text);
  return decoded ? std::move(*decoded) : fromLatin1(text);
}

}  // namespace bacnet
