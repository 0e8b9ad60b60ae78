#pragma once

// The counters of a run that measures a reader's answers: how many came, how many were lost,
// and the median, 99th percentile and largest latency in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

inline void reportLatencies(benchmark::State& state, std::vector<double> latencies, std::size_t lost) {
  std::sort(latencies.begin(), latencies.end());
  state.counters["answered"] = static_cast<double>(latencies.size());
  state.counters["lost"] = static_cast<double>(lost);
  if (latencies.empty()) return;
  state.counters["p50_us"] = latencies[latencies.size() / 2];
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  state.counters["max_us"] = latencies.back();
}

}  // namespace bench
