#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/RawValue.hpp"

namespace bacnet {

// The BACnet/IP virtual link layer frame that every datagram is: type 0x81, function code, total
// length, the original source for Forwarded-NPDU, then the payload.
struct BVLL {
  enum class Function : std::uint8_t {
    result = 0x00,
    forwardedNPDU = 0x04,
    registerForeignDevice = 0x05,
    distributeBroadcastToNetwork = 0x09,
    originalUnicastNPDU = 0x0A,
    originalBroadcastNPDU = 0x0B,
  };

  static constexpr std::uint8_t type = 0x81;
  // The longest frame the 16-bit length field can describe.
  static constexpr std::size_t maxLength = 0xFFFF;

  // The function code as received or set; codes without a Function decode too.
  std::uint8_t function = 0;
  std::optional<IPEndpoint> originalSource;
  Bytes payload;

  BVLL() = default;
  BVLL(Function function, std::optional<IPEndpoint> originalSource, Bytes payload);

  friend bool operator==(const BVLL&, const BVLL&) = default;

  // True for the four functions whose payload is an NPDU.
  bool carriesNPDU() const;
  // Throws std::length_error for a frame longer than maxLength rather than writing a wrong length.
  Bytes encoded() const;
  // Throws BACnetDecodingError.
  static BVLL decode(std::span<const std::uint8_t> datagram);
};

std::optional<BVLL::Function> bvllFunction(std::uint8_t code);
constexpr std::uint8_t rawValue(BVLL::Function function) {
  return static_cast<std::uint8_t>(function);
}

std::ostream& operator<<(std::ostream& os, const BVLL& frame);

}  // namespace bacnet
