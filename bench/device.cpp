// The simulated device with 10,000 objects: rebuilding its database on an edit, taking
// the states the engine reports after every flush, answering ReadProperty, and finding
// due COV notifications with the full 64 subscriptions. Copying the object list, which
// every edit pays before it reaches the device, runs alongside as the baseline.
// Each benchmark reports its cost per object (or per subscription) as "per_item".
#include <benchmark/benchmark.h>

#include <vector>

#include "SimulatorCore/SimulatedDevice.hpp"

namespace {

using simulator::ObjectKind;
using simulator::SimulatedDevice;
using simulator::SimulatedObject;

constexpr std::size_t objectCount = 10'000;
const auto now = std::chrono::system_clock::time_point{} + std::chrono::seconds(1'700'000'000);

simulator::DeviceConfiguration configuration() {
  simulator::DeviceConfiguration c;
  c.instance = 1234;
  c.name = "Bench";
  return c;
}

std::vector<SimulatedObject> objects() {
  std::vector<SimulatedObject> list(objectCount);
  for (std::size_t i = 0; i < objectCount; ++i) {
    SimulatedObject& o = list[i];
    o.kind = simulator::allObjectKinds[i % simulator::allObjectKinds.size()];
    o.instance = static_cast<std::uint32_t>(i);
    o.name = "Object " + std::to_string(i);
    o.value = static_cast<double>(i % 3);
    o.stateTexts = {"Off", "Low", "High"};
  }
  return list;
}

void report(benchmark::State& state, std::size_t itemsPerIteration) {
  const auto items = static_cast<std::int64_t>(itemsPerIteration);
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(items),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CopyObjectsBaseline(benchmark::State& state) {
  const auto list = objects();
  for (auto _ : state) {
    auto copy = list;
    benchmark::DoNotOptimize(copy.data());
  }
  report(state, objectCount);
}
BENCHMARK(BM_CopyObjectsBaseline);

void BM_BuildDevice(benchmark::State& state) {
  const auto list = objects();
  for (auto _ : state) {
    SimulatedDevice device(configuration(), list);
    benchmark::DoNotOptimize(device.subscriptionCount());
  }
  report(state, objectCount);
}
BENCHMARK(BM_BuildDevice);

// Every object survives, so each carries its runtime over.
void BM_UpdateDevice(benchmark::State& state) {
  auto list = objects();
  SimulatedDevice device(configuration(), list);
  for (auto _ : state) {
    list[0].name += "x";
    device.update(configuration(), list);
  }
  report(state, objectCount);
}
BENCHMARK(BM_UpdateDevice);

void BM_States(benchmark::State& state) {
  const SimulatedDevice device(configuration(), objects());
  for (auto _ : state) benchmark::DoNotOptimize(device.states());
  report(state, objectCount);
}
BENCHMARK(BM_States);

void BM_ReadPresentValue(benchmark::State& state) {
  const auto list = objects();
  const SimulatedDevice device(configuration(), list);
  for (auto _ : state)
    for (const SimulatedObject& o : list)
      benchmark::DoNotOptimize(
          device.readProperty(o.objectID(), bacnet::PropertyID::presentValue, std::nullopt));
  report(state, objectCount);
}
BENCHMARK(BM_ReadPresentValue);

// 64 subscriptions spread over the database; with `changing` every one is due each time.
void pendingNotifications(benchmark::State& state, bool changing) {
  const auto list = objects();
  SimulatedDevice device(configuration(), list);
  const simulator::Subscriber subscriber{{0x7F000001, 47808}, std::nullopt};
  std::vector<bacnet::ObjectID> watched;
  for (std::size_t i = 0; i < SimulatedDevice::maxSubscriptions; ++i) {
    watched.push_back(list[i * (objectCount / SimulatedDevice::maxSubscriptions)].objectID());
    device.subscribeCOV({static_cast<std::uint32_t>(i), watched.back(), false, 0}, subscriber, now);
  }
  device.pendingNotifications(now);
  double value = 0;
  for (auto _ : state) {
    if (changing) {
      value = value == 1 ? 2 : 1;
      for (const auto id : watched) device.setValue(value, id, simulator::ValueSource::user);
    }
    benchmark::DoNotOptimize(device.pendingNotifications(now));
  }
  report(state, SimulatedDevice::maxSubscriptions);
}
BENCHMARK_CAPTURE(pendingNotifications, all_due, true);
BENCHMARK_CAPTURE(pendingNotifications, none_due, false);

}  // namespace
