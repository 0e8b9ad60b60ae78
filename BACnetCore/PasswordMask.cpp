#include "BACnetCore/PasswordMask.hpp"

#include <algorithm>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/NPDU.hpp"

namespace bacnet {

namespace {

constexpr std::uint8_t maskOctet = '*';

// Replaces the text of every password field in the service data. Whatever
// cannot be walked is masked from the item that fails to the end, as it may
// hold a password.
void maskPasswordFields(std::span<std::uint8_t> data, std::uint8_t passwordTag) {
  BACnetDecoder decoder(data);
  std::size_t itemStart = 0;
  try {
    while (!decoder.isAtEnd()) {
      itemStart = decoder.offset();
      const Tag tag = decoder.readTag();
      if (tag.kind != Tag::Kind::context || tag.number != passwordTag) {
        decoder.setOffset(itemStart);
        decoder.decodeValue();
        continue;
      }
      const std::size_t contentStart = decoder.offset();
      decoder.readBytes(tag.length);
      // The first content octet is the character set.
      if (tag.length > 1) {
        std::fill(data.begin() + contentStart + 1, data.begin() + contentStart + tag.length, maskOctet);
      }
    }
  } catch (const BACnetDecodingError&) {
    std::fill(data.begin() + itemStart, data.end(), maskOctet);
  }
}

std::optional<std::uint8_t> passwordTagOf(std::uint8_t service) {
  if (service == rawValue(ConfirmedService::deviceCommunicationControl))
    return DeviceCommunicationControl::passwordTag;
  if (service == rawValue(ConfirmedService::reinitializeDevice)) return ReinitializeDevice::passwordTag;
  return std::nullopt;
}

}  // namespace

Bytes maskPasswords(std::span<const std::uint8_t> datagram) noexcept {
  Bytes masked(datagram.begin(), datagram.end());
  try {
    const BVLL frame = BVLL::decode(datagram);
    if (!frame.carriesNPDU()) return masked;
    const NPDU npdu = NPDU::decode(frame.payload);
    if (npdu.networkMessageType) return masked;
    const APDU apdu = APDU::decode(npdu.apdu);
    const auto* request = apdu.as<APDU::ConfirmedRequest>();
    const auto passwordTag = request ? passwordTagOf(request->service) : std::nullopt;
    if (!passwordTag) return masked;
    // The service data are the last octets of the frame, which ends where its length field says.
    const std::size_t frameEnd = std::size_t{datagram[2]} << 8 | datagram[3];
    const auto data = std::span(masked).subspan(frameEnd - request->data.size(), request->data.size());
    if (request->segment) {
      // A segment cannot be walked on its own.
      std::ranges::fill(data, maskOctet);
    } else {
      maskPasswordFields(data, *passwordTag);
    }
  } catch (...) {
    // Not a frame that decodes: it is not such a request.
  }
  return masked;
}

}  // namespace bacnet
