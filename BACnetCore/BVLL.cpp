/*
 * Encodes and decodes the BACnet/IP link-layer frame: a four-octet header (type, function code,
 * big-endian total length), six octets of original source when one is set, then the payload.
 * encoded writes whatever the struct holds, while decode reads a source only for Forwarded-NPDU
 * and keeps every other function code as its raw octet, so codes without a Function still decode
 * and re-encode. bvllFunction maps a code back to a Function, and carriesNPDU relies on it.
 */
#include "BACnetCore/BVLL.hpp"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet {
namespace {

using enum BVLL::Function;
// The cases that bvllFunction recognises by their raw value.
constexpr BVLL::Function allFunctions[] = {result,
                                           forwardedNPDU,
                                           registerForeignDevice,
                                           distributeBroadcastToNetwork,
                                           originalUnicastNPDU,
                                           originalBroadcastNPDU};

}  // namespace

BVLL::BVLL(Function function, std::optional<IPEndpoint> originalSource, Bytes payload)
    : function(rawValue(function)), originalSource(originalSource), payload(std::move(payload)) {}

std::optional<BVLL::Function> bvllFunction(std::uint8_t code) {
  return caseWithRawValue(allFunctions, code);
}

bool BVLL::carriesNPDU() const {
  // Converting first makes an unknown code compare as none, so it gives false; for example 0x03
  // carries no NPDU here.
  const auto known = bvllFunction(function);
  return known == forwardedNPDU || known == distributeBroadcastToNetwork || known == originalUnicastNPDU ||
         known == originalBroadcastNPDU;
}

Bytes BVLL::encoded() const {
  // For example, an Original-Unicast-NPDU with a 10-octet payload is 4 + 10 = 14 octets; a
  // Forwarded-NPDU with a source adds 6, giving 20.
  const std::size_t length = 4 + (originalSource ? 6 : 0) + payload.size();
  // Checked before anything is written, because the 16-bit length field would otherwise silently
  // wrap.
  if (length > maxLength) throw std::length_error("BACnet/IP frame of " + decimal(length) + " octets");
  // Sized at once: one allocation for the whole frame.
  Bytes frame(length);
  auto out = frame.begin();
  // The length goes high octet first: 14 is written as 0x00 0x0E.
  for (const std::uint8_t octet :
       {type, function, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)}) {
    *out++ = octet;
  }
  if (originalSource) {
    // The source fills the six octets that the length reserved for it, between the header and the
    // payload.
    const auto source = originalSource->bytes();
    out = std::copy(source.begin(), source.end(), out);
  }
  std::copy(payload.begin(), payload.end(), out);
  return frame;
}

BVLL BVLL::decode(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < 4) throw BACnetDecodingError::truncated();
  if (datagram[0] != type) throw BACnetDecodingError::malformed();
  // Big-endian: octets 0x00 0x0E read as 14.
  const std::size_t length = datagram[2] << 8 | datagram[3];
  // Below 4 the header itself is not covered, and above the datagram size octets are missing.
  if (length < 4 || length > datagram.size()) throw BACnetDecodingError::truncated();
  // Octets beyond the length field belong to no frame.
  auto rest = datagram.subspan(4, length - 4);
  BVLL frame;
  frame.function = datagram[1];
  // Only Forwarded-NPDU carries a source; for any other function, everything after the header is
  // payload.
  if (frame.function == rawValue(Function::forwardedNPDU)) {
    if (rest.size() < 6) throw BACnetDecodingError::truncated();
    frame.originalSource = IPEndpoint::fromBytes(rest.first(6));
    rest = rest.subspan(6);
  }
  frame.payload.assign(rest.begin(), rest.end());
  return frame;
}

std::ostream& operator<<(std::ostream& os, const BVLL& frame) {
  os << "BVLL(function " << int{frame.function};
  if (frame.originalSource) os << ", from " << *frame.originalSource;
  return os << ", payload " << hexString(frame.payload) << ")";
}

}  // namespace bacnet
