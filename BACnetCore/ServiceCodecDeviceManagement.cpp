#include <limits>

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ServiceCodec.hpp"

// DeviceCommunicationControl and ReinitializeDevice. Unlike the other services, their
// fields are taken in any order and fields outside the layout are skipped.
namespace bacnet {

namespace {

// The tag numbers of the two layouts besides the passwords, which the records name.
constexpr std::uint8_t dccMinutesTag = 0;
constexpr std::uint8_t dccModeTag = 1;
constexpr std::uint8_t reinitializeStateTag = 0;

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

}  // namespace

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
      case DeviceCommunicationControl::passwordTag:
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
  appendPassword(encoder, DeviceCommunicationControl::passwordTag, request.password);
  return std::move(encoder.bytes);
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
      case ReinitializeDevice::passwordTag:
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
  appendPassword(encoder, ReinitializeDevice::passwordTag, request.password);
  return std::move(encoder.bytes);
}

}  // namespace bacnet
