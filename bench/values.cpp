// Encoding and decoding of the two value lists a device sends most: a priority
// array (16 slots, commanded slots real, the rest null) and a 200-entry object
// list. A plain copy of the same octets runs alongside as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"

namespace {

using bacnet::BACnetValue;
using bacnet::ObjectID;
using bacnet::ObjectType;

std::vector<BACnetValue> priorityArray() {
  std::vector<BACnetValue> slots;
  for (int priority = 1; priority <= 16; ++priority) {
    const bool commanded = priority == 1 || priority == 8 || priority == 10 || priority == 16;
    // Slots 1, 8, 10 and 16 are commanded, each with its own real: priority 8, for example, gives
    // 20 + 8 / 4 = 22.0.
    slots.push_back(commanded ? BACnetValue::makeReal(20.0f + static_cast<float>(priority) / 4)
                              : BACnetValue::makeNull());
  }
  return {BACnetValue::makeConstructed(3, std::move(slots))};
}

std::vector<BACnetValue> objectList() {
  const ObjectType types[] = {ObjectType::analogInput, ObjectType::analogValue, ObjectType::binaryOutput,
                              ObjectType::multiStateValue};
  std::vector<BACnetValue> ids{BACnetValue::makeObjectID({ObjectType::device, 260001})};
  // The device entry comes first, so the loop adds 199 more ids with instances 1 to 199. The type
  // cycles with i % 4, so instance 1 is an analog value and instance 4 an analog input.
  for (std::uint32_t i = 1; ids.size() < 200; ++i)
    ids.push_back(BACnetValue::makeObjectID({types[i % 4], i}));
  return {BACnetValue::makeConstructed(3, std::move(ids))};
}

void encode(benchmark::State& state, const std::vector<BACnetValue>& values) {
  // The size is taken once, outside the timed loop, so the bytes-processed figure costs no extra
  // encode per iteration.
  const std::size_t size = bacnet::BACnetEncoder::encodeValues(values).size();
  for (auto _ : state) benchmark::DoNotOptimize(bacnet::BACnetEncoder::encodeValues(values));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void decode(benchmark::State& state, const std::vector<BACnetValue>& values) {
  // The input octets are encoded before timing starts, so only decoding is measured.
  const bacnet::Bytes bytes = bacnet::BACnetEncoder::encodeValues(values);
  for (auto _ : state) benchmark::DoNotOptimize(bacnet::BACnetDecoder::decodeValues(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void copyBaseline(benchmark::State& state, const std::vector<BACnetValue>& values) {
  const bacnet::Bytes bytes = bacnet::BACnetEncoder::encodeValues(values);
  for (auto _ : state) {
    // A fresh buffer is allocated in every iteration, so the allocation is part of the baseline.
    bacnet::Bytes copy(bytes.size());
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

// Each value list is built once, when the benchmarks are registered and outside any timing.
BENCHMARK_CAPTURE(copyBaseline, priorityArray, priorityArray());
BENCHMARK_CAPTURE(encode, priorityArray, priorityArray());
BENCHMARK_CAPTURE(decode, priorityArray, priorityArray());
BENCHMARK_CAPTURE(copyBaseline, objectList, objectList());
BENCHMARK_CAPTURE(encode, objectList, objectList());
BENCHMARK_CAPTURE(decode, objectList, objectList());
