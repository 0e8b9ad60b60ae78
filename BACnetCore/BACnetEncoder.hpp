#pragma once

#include <cstdint>
#include <span>

#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/ObjectID.hpp"

namespace bacnet {

// Appends tags and tagged values to a growing octet buffer. Appending never fails.
struct BACnetEncoder {
  Bytes bytes;

  // Tag header for the content length, then the content. Up to 4 octets of
  // content use the short header; longer content the extended length.
  void appendTagged(std::uint8_t number, bool context, std::span<const std::uint8_t> content);
  // A header with an extended length (one octet up to 253, 254 + 2 octets up to
  // 65535, else 255 + 4 octets), whatever the length.
  void appendTagHeader(std::uint8_t number, bool context, std::uint32_t length);
  void appendOpeningTag(std::uint8_t number);
  void appendClosingTag(std::uint8_t number);

  void encode(const BACnetValue& value);
  void encodeAll(std::span<const BACnetValue> values);
  static Bytes encodeValues(std::span<const BACnetValue> values);

  // Context-tagged fields of the service encoders.
  void appendContextUnsigned(std::uint8_t number, std::uint64_t value);
  void appendContextObjectID(std::uint8_t number, ObjectID id);
  void appendContextData(std::uint8_t number, std::span<const std::uint8_t> data);

  // Shortest big-endian forms: at least one octet; the signed form keeps the sign bit.
  static Bytes unsignedBytes(std::uint64_t value);
  static Bytes signedBytes(std::int64_t value);
};

}  // namespace bacnet
