// Feeds arbitrary octets to the value decoder. A BACnetDecodingError is the only
// acceptable failure; anything else (another exception, a sanitizer report)
// crashes the run. What decodes must survive a round trip through the encoder.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"

namespace {

using bacnet::BACnetValue;

// NaN never equals itself, so values holding one are compared by their octets only.
bool holdsNaN(const BACnetValue& value) {
  if (const auto* real = value.as<BACnetValue::Real>()) return std::isnan(real->value);
  if (const auto* real = value.as<BACnetValue::Double>()) return std::isnan(real->value);
  if (const auto* constructed = value.as<BACnetValue::Constructed>()) {
    for (const auto& inner : constructed->values) {
      if (holdsNaN(inner)) return true;
    }
  }
  return false;
}

void checkRoundTrip(const std::vector<BACnetValue>& values) {
  const bacnet::Bytes encoded = bacnet::BACnetEncoder::encodeValues(values);
  const auto decoded = bacnet::BACnetDecoder::decodeValues(encoded);  // must not throw
  if (bacnet::BACnetEncoder::encodeValues(decoded) != encoded) std::abort();
  if (decoded.size() != values.size()) std::abort();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!holdsNaN(values[i]) && !(decoded[i] == values[i])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BACnetValue> values;
  try {
    values = bacnet::BACnetDecoder::decodeValues(std::span(data, size));
  } catch (const bacnet::BACnetDecodingError&) {
    return 0;
  }
  checkRoundTrip(values);
  return 0;
}
