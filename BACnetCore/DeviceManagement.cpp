#include "BACnetCore/DeviceManagement.hpp"

#include <algorithm>
#include <limits>
#include <ostream>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/ServiceCodec.hpp"

namespace bacnet {

namespace {

// The tag numbers of the two layouts.
constexpr std::uint8_t dccMinutesTag = 0;
constexpr std::uint8_t dccModeTag = 1;
constexpr std::uint8_t dccPasswordTag = 2;
constexpr std::uint8_t reinitializeStateTag = 0;
constexpr std::uint8_t reinitializePasswordTag = 1;

constexpr std::uint8_t maskOctet = '*';

// Calls `field(tag, content)` for every context-tagged primitive of the service
// data in order; application values and constructed lists are skipped.
template <typename Field>
void forEachContextField(std::span<const std::uint8_t> serviceData, Field field) {
  const auto items = BACnetDecoder::decodeValues(serviceData);
  if (items.empty()) throw BACnetDecodingError::malformed();
  for (const BACnetValue& item : items) {
    if (const auto* context = item.as<BACnetValue::Context>()) field(context->tag, context->data);
  }
}

// Character set 0 is UTF-8 (ISO 8859-1 where the octets are not valid UTF-8);
// every other character set is read as ISO 8859-1. No content: no password.
std::optional<std::string> decodePassword(const Bytes& content) {
  if (content.empty()) return std::nullopt;
  constexpr std::uint8_t iso8859_1 = 1;
  if (content[0] == 0 || content[0] == iso8859_1) return BACnetDecoder::decodeCharacterString(content);
  Bytes latin1 = content;
  latin1[0] = iso8859_1;
  return BACnetDecoder::decodeCharacterString(latin1);
}

// The case of an enumerated field; none for a number without a case, including one beyond
// 32 bits, whose low bits must not pass for a case (2^32 + 1 is not disable).
template <typename FromRawValue>
auto enumeration(std::uint64_t raw, FromRawValue fromRawValue) -> decltype(fromRawValue(0)) {
  if (raw > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return fromRawValue(static_cast<std::uint32_t>(raw));
}

void appendPassword(BACnetEncoder& encoder, std::uint8_t tag, const std::optional<std::string>& password) {
  if (!password) return;
  Bytes content{0};  // UTF-8
  content.insert(content.end(), password->begin(), password->end());
  encoder.appendContextData(tag, content);
}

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
  if (service == rawValue(ConfirmedService::deviceCommunicationControl)) return dccPasswordTag;
  if (service == rawValue(ConfirmedService::reinitializeDevice)) return reinitializePasswordTag;
  return std::nullopt;
}

}  // namespace

std::optional<DeviceCommunicationControl::Mode> DeviceCommunicationControl::modeFromRawValue(
    std::uint32_t rawValue) {
  if (rawValue >= allModes.size()) return std::nullopt;
  return allModes[rawValue];
}

std::string_view DeviceCommunicationControl::bacnetName(Mode mode) {
  switch (mode) {
    case Mode::enable:
      return "enable";
    case Mode::disable:
      return "disable";
    case Mode::disableInitiation:
      return "disable-initiation";
  }
  return {};
}

DeviceCommunicationControl ServiceCodec::decodeDeviceCommunicationControl(ServiceData serviceData) {
  using Mode = DeviceCommunicationControl::Mode;
  DeviceCommunicationControl request;
  std::optional<Mode> mode;
  forEachContextField(serviceData, [&](std::uint8_t tag, const Bytes& content) {
    switch (tag) {
      case dccMinutesTag:
        if (const auto minutes = BACnetDecoder::decodeUnsigned(content)) {
          request.minutes = static_cast<std::uint16_t>(std::min<std::uint64_t>(*minutes, 0xFFFF));
        }
        break;
      case dccModeTag:
        if (const auto raw = BACnetDecoder::decodeUnsigned(content)) {
          mode = enumeration(*raw, DeviceCommunicationControl::modeFromRawValue);
        }
        break;
      case dccPasswordTag:
        request.password = decodePassword(content);
        break;
    }
  });
  if (!mode) throw BACnetDecodingError::malformed();
  request.mode = *mode;
  return request;
}

Bytes ServiceCodec::encodeDeviceCommunicationControl(const DeviceCommunicationControl& request) {
  BACnetEncoder encoder;
  if (request.minutes) encoder.appendContextUnsigned(dccMinutesTag, *request.minutes);
  encoder.appendContextUnsigned(dccModeTag, static_cast<std::uint32_t>(request.mode));
  appendPassword(encoder, dccPasswordTag, request.password);
  return std::move(encoder.bytes);
}

std::optional<ReinitializeDevice::State> ReinitializeDevice::stateFromRawValue(std::uint32_t rawValue) {
  if (rawValue >= allStates.size()) return std::nullopt;
  return allStates[rawValue];
}

std::string_view ReinitializeDevice::bacnetName(State state) {
  switch (state) {
    case State::coldstart:
      return "coldstart";
    case State::warmstart:
      return "warmstart";
  }
  return {};
}

ReinitializeDevice ServiceCodec::decodeReinitializeDevice(ServiceData serviceData) {
  using State = ReinitializeDevice::State;
  ReinitializeDevice request;
  std::optional<State> state;
  forEachContextField(serviceData, [&](std::uint8_t tag, const Bytes& content) {
    switch (tag) {
      case reinitializeStateTag:
        if (const auto raw = BACnetDecoder::decodeUnsigned(content)) {
          state = enumeration(*raw, ReinitializeDevice::stateFromRawValue);
        }
        break;
      case reinitializePasswordTag:
        request.password = decodePassword(content);
        break;
    }
  });
  if (!state) throw BACnetDecodingError::malformed();
  request.state = *state;
  return request;
}

Bytes ServiceCodec::encodeReinitializeDevice(const ReinitializeDevice& request) {
  BACnetEncoder encoder;
  encoder.appendContextUnsigned(reinitializeStateTag, static_cast<std::uint32_t>(request.state));
  appendPassword(encoder, reinitializePasswordTag, request.password);
  return std::move(encoder.bytes);
}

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

std::ostream& operator<<(std::ostream& os, DeviceCommunicationControl::Mode mode) {
  return os << DeviceCommunicationControl::bacnetName(mode);
}

std::ostream& operator<<(std::ostream& os, ReinitializeDevice::State state) {
  return os << ReinitializeDevice::bacnetName(state);
}

std::ostream& operator<<(std::ostream& os, const DeviceCommunicationControl& request) {
  os << "DeviceCommunicationControl{" << request.mode;
  if (request.minutes) os << ", " << *request.minutes << " min";
  return os << (request.password ? ", <password set>" : "") << '}';
}

std::ostream& operator<<(std::ostream& os, const ReinitializeDevice& request) {
  return os << "ReinitializeDevice{" << request.state << (request.password ? ", <password set>" : "") << '}';
}

}  // namespace bacnet
