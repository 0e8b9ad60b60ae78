/*
 * Encodes and decodes the BACnet network-layer header. The control octet records which optional
 * parts follow; encoded writes them and decode reads them in one fixed order: version, control,
 * destination address, source address, hop count, message type, then the rest as APDU. decode
 * takes fields through a Reader over the octets after version and control, so any field cut short
 * throws truncated. A hop count is present only when a destination is.
 */
#include "BACnetCore/NPDU.hpp"

#include <ostream>
#include <stdexcept>

#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet {
namespace {

// These are the control octet's bits; bits 0x40 and 0x10 are neither set when encoding nor read
// when decoding.
enum Control : std::uint8_t {
  networkMessage = 0x80,
  destinationPresent = 0x20,
  sourcePresent = 0x08,
  expectingReplyBit = 0x04,
  priorityMask = 0x03,
};

void appendAddress(Bytes& out, const NetworkAddress& address) {
  if (address.mac.size() > NPDU::maxMACLength) {
    // This is thrown before anything is appended, so out is unchanged on failure.
    throw std::length_error("MAC address of " + decimal(address.mac.size()) + " octets");
  }
  out.insert(out.end(),
             {static_cast<std::uint8_t>(address.network >> 8), static_cast<std::uint8_t>(address.network),
              static_cast<std::uint8_t>(address.mac.size())});
  out.insert(out.end(), address.mac.begin(), address.mac.end());
}

// Reads the fields in order; running out of octets is truncated.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> octets) : rest_(octets) {}

  std::span<const std::uint8_t> take(std::size_t count) {
    if (rest_.size() < count) throw BACnetDecodingError::truncated();
    const auto taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }
  std::uint8_t octet() { return take(1)[0]; }
  NetworkAddress address() {
    const auto net = take(2);
    // The length octet is read first and decides how many MAC octets are taken; a length of 0
    // gives an empty MAC.
    const auto mac = take(octet());
    return {static_cast<std::uint16_t>(net[0] << 8 | net[1]), Bytes(mac.begin(), mac.end())};
  }
  std::span<const std::uint8_t> rest() const { return rest_; }

 private:
  std::span<const std::uint8_t> rest_;
};

}  // namespace

NPDU::NPDU(Bytes apdu, std::optional<NetworkAddress> destination, bool expectingReply)
    : expectingReply(expectingReply), destination(std::move(destination)), apdu(std::move(apdu)) {}

Bytes NPDU::encoded() const {
  std::uint8_t control = priority & priorityMask;
  if (networkMessageType) control |= networkMessage;
  if (destination) control |= destinationPresent;
  if (source) control |= sourcePresent;
  if (expectingReply) control |= expectingReplyBit;
  // Room for everything at once: version, control, each address (network, length, MAC),
  // hop count, message type and the APDU.
  const auto addressLength = [](const std::optional<NetworkAddress>& address) {
    return address ? 3 + address->mac.size() : 0;
  };
  Bytes out;
  // The first 2 counts version and control, each address adds 3 for its network and length octets,
  // and the last 2 covers hop count and message type, making this an upper bound when either is
  // absent.
  out.reserve(2 + addressLength(destination) + addressLength(source) + 2 + apdu.size());
  // Pushed one by one: inserting them as a list lets GCC 12 at -O3 follow a reallocation that
  // the reservation rules out and warn of an overflow there.
  out.push_back(version);
  out.push_back(control);
  if (destination) appendAddress(out, *destination);
  if (source) appendAddress(out, *source);
  // The hop count travels only with a destination, and decode relies on the same rule.
  if (destination) out.push_back(hopCount);
  if (networkMessageType) out.push_back(*networkMessageType);
  out.insert(out.end(), apdu.begin(), apdu.end());
  return out;
}

NPDU NPDU::decode(std::span<const std::uint8_t> octets) {
  if (octets.size() < 2) throw BACnetDecodingError::truncated();
  if (octets[0] != version) throw BACnetDecodingError::malformed();
  const std::uint8_t control = octets[1];
  Reader reader(octets.subspan(2));
  NPDU npdu;
  npdu.expectingReply = control & expectingReplyBit;
  npdu.priority = control & priorityMask;
  if (control & destinationPresent) npdu.destination = reader.address();
  if (control & sourcePresent) npdu.source = reader.address();
  // Without a destination, hopCount keeps its default of 255. For example, 01 20 FF FF 00 FF
  // followed by an APDU decodes to destination network 0xFFFF with an empty MAC, which equals
  // NetworkAddress::broadcast, and hop count 255.
  if (npdu.destination) npdu.hopCount = reader.octet();
  if (control & networkMessage) npdu.networkMessageType = reader.octet();
  npdu.apdu.assign(reader.rest().begin(), reader.rest().end());
  return npdu;
}

std::ostream& operator<<(std::ostream& os, const NPDU& npdu) {
  os << "NPDU(" << (npdu.expectingReply ? "expecting reply, " : "") << "priority " << int{npdu.priority};
  if (npdu.destination) os << ", to " << *npdu.destination << " hop count " << int{npdu.hopCount};
  if (npdu.source) os << ", from " << *npdu.source;
  if (npdu.networkMessageType) os << ", network message " << int{*npdu.networkMessageType};
  return os << ", apdu " << hexString(npdu.apdu) << ")";
}

}  // namespace bacnet
