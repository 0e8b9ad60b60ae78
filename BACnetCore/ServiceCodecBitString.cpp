#include "BACnetCore/ServiceCodec.hpp"

// The content octets of bit strings that travel inside context tags.
namespace bacnet::ServiceCodec {

Bytes bitStringContents(const BitString& bits) {
  return bits.contentOctets();
}

std::optional<BitString> decodeBitString(std::span<const std::uint8_t> content) {
  return BitString::fromContent(content);
}

}  // namespace bacnet::ServiceCodec
