#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/NetworkAddress.hpp"

namespace bacnet {

// The network-layer PDU inside a BVLL: routing addresses and either an APDU or a network-layer
// message.
struct NPDU {
  static constexpr std::uint8_t version = 1;
  // A MAC length travels in one octet.
  static constexpr std::size_t maxMACLength = 0xFF;

  bool expectingReply = false;
  std::uint8_t priority = 0;  // only the low 2 bits travel
  std::optional<NetworkAddress> destination;
  std::optional<NetworkAddress> source;
  std::uint8_t hopCount = 255;
  // Present for a network-layer message; `apdu` then holds the message's data.
  std::optional<std::uint8_t> networkMessageType;
  Bytes apdu;

  NPDU() = default;
  explicit NPDU(Bytes apdu, std::optional<NetworkAddress> destination = std::nullopt,
                bool expectingReply = false);

  friend bool operator==(const NPDU&, const NPDU&) = default;

  // Throws std::length_error for a MAC longer than maxMACLength rather than writing a wrong length.
  Bytes encoded() const;
  // Throws BACnetDecodingError.
  static NPDU decode(std::span<const std::uint8_t> octets);
};

std::ostream& operator<<(std::ostream& os, const NPDU& npdu);

}  // namespace bacnet
