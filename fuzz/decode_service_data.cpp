// Service data through every service decoder; the first octet picks the decoder.
// Only BACnetDecodingError may leave a decoder; anything else (a crash, another
// exception, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ServiceCodec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bacnet;
  using Data = std::span<const std::uint8_t>;
  static const std::function<void(Data)> decoders[] = {
      [](Data d) { ServiceCodec::decodeWhoIs(d); },
      [](Data d) { ServiceCodec::decodeIAm(d); },
      [](Data d) { ServiceCodec::decodeReadProperty(d); },
      [](Data d) { ServiceCodec::decodeReadPropertyACK(d); },
      [](Data d) { ServiceCodec::decodeReadPropertyMultiple(d); },
      [](Data d) { ServiceCodec::decodeReadPropertyMultipleACK(d); },
      [](Data d) { ServiceCodec::decodeWriteProperty(d); },
      [](Data d) { ServiceCodec::decodeSubscribeCOV(d); },
      [](Data d) { ServiceCodec::decodeCOVNotification(d); },
      [](Data d) { ServiceCodec::decodeReadRangeRequest(d); },
      [](Data d) { ServiceCodec::decodeReadRangeACK(d); },
      [](Data d) { ServiceCodec::decodeGetEventInformationACK(d); },
      [](Data d) { ServiceCodec::decodeDeviceCommunicationControl(d); },
      [](Data d) { ServiceCodec::decodeReinitializeDevice(d); },
  };
  if (size == 0) return 0;
  try {
    decoders[data[0] % std::size(decoders)](Data(data + 1, size - 1));
  } catch (const BACnetDecodingError&) {
  }
  return 0;
}
