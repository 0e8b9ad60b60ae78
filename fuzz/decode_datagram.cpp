// One received datagram through the three decoders, as the device takes it apart. Only
// BACnetDecodingError may leave a decoder; anything else (a crash, another exception, a sanitizer
// report) is a finding. What decodes must also survive encoding and decode to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/NPDU.hpp"

namespace {

template <typename T>
void expectStableEncoding(const T& decoded) {
  if (T::decode(decoded.encoded()) != decoded) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bacnet;
  try {
    const BVLL frame = BVLL::decode({data, size});
    expectStableEncoding(frame);
    if (!frame.carriesNPDU()) return 0;
    const NPDU npdu = NPDU::decode(frame.payload);
    expectStableEncoding(npdu);
    if (npdu.networkMessageType) return 0;
    expectStableEncoding(APDU::decode(npdu.apdu));
  } catch (const BACnetDecodingError&) {
  }
  return 0;
}
