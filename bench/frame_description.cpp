// The log describes every frame it shows. Describing a ReadProperty-ACK of a binary output's priority
// array (16 slots, named values) runs beside the bare decoding of the same datagram through all layers
// and the service decoder, the baseline of what a description cannot avoid.
#include <benchmark/benchmark.h>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/FrameDescription.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/ServiceCodec.hpp"

namespace {

using namespace bacnet;

Bytes priorityArrayACK() {
  std::vector<BACnetValue> slots;
  for (int priority = 1; priority <= 16; ++priority) {
    slots.push_back(priority % 4 == 0 ? BACnetValue::makeEnumerated(1) : BACnetValue::makeNull());
  }
  const Bytes data = ServiceCodec::encodeReadPropertyACK({ObjectType::binaryOutput, 7},
                                                         {PropertyID::priorityArray, std::nullopt}, slots);
  const APDU ack{APDU::ComplexACK{.invokeID = 7, .service = 12, .data = data, .segment = std::nullopt}};
  return BVLL(BVLL::Function::originalUnicastNPDU, std::nullopt, NPDU(ack.encoded()).encoded()).encoded();
}

void decodeBaseline(benchmark::State& state) {
  const Bytes datagram = priorityArrayACK();
  for (auto _ : state) {
    const BVLL frame = BVLL::decode(datagram);
    const APDU apdu = APDU::decode(NPDU::decode(frame.payload).apdu);
    benchmark::DoNotOptimize(ServiceCodec::decodeReadPropertyACK(apdu.as<APDU::ComplexACK>()->data));
  }
}

void describe(benchmark::State& state) {
  const Bytes datagram = priorityArrayACK();
  for (auto _ : state) benchmark::DoNotOptimize(FrameDescription(datagram));
}

}  // namespace

BENCHMARK(decodeBaseline);
BENCHMARK(describe);
