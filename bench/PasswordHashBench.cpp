// Cost of one password check at the stored iteration count, against a single
// iteration as the baseline of the same run.
#include <benchmark/benchmark.h>

#include "SimulatorCore/PasswordHash.hpp"

namespace {

void checkPassword(benchmark::State& state) {
  const auto iterations = static_cast<std::uint32_t>(state.range(0));
  const simulator::PasswordHash hash = simulator::PasswordHash::make("bench mark", iterations);
  for (auto _ : state) benchmark::DoNotOptimize(hash.matches("bench mark"));
}

BENCHMARK(checkPassword)
    ->Arg(1)
    ->Arg(simulator::PasswordHash::defaultIterations)
    ->Unit(benchmark::kMillisecond);

}  // namespace
