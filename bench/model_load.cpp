// The model under a paced flood: a client sends ReadProperty at 10,000 requests a second (10 s by
// default, KORVANE_LOAD_SECONDS to change) at the model's running device with raw bytes and
// timestamps on. Reported: the main thread's event-loop lateness (a 10 ms probe timer) at p50, p99
// and max; how far the footer's request count lags the requests the client sent at its worst, and
// at the end how far its response count is from the answers the client got; the log's largest size
// against its limit; and the process's peak memory.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdlib>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "bench/PacedLoad.hpp"
#include "bench/QtBenchmarkMain.hpp"

namespace {

using korvane::SimulatorModel;

void modelUnderLoad(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  for (auto _ : state) {
    QTemporaryDir folder;
    korvane::ModelEnvironment environment;
    environment.dataFolder = folder.filePath(QStringLiteral("data"));
    environment.settings = korvane::AppSettings::inFile(folder.filePath(QStringLiteral("settings.ini")));
    korvane::ModelParts parts(std::move(environment));
    SimulatorModel model(parts);
    model.setLogOptions({.autoscroll = model.logOptions().autoscroll, .timestamps = true, .showRaw = true});
    model.setPortText("47999");
    model.start();
    if (!model.isRunning()) {
      state.SkipWithError("the device did not start");
      return;
    }
    bench::spin(300);
    model.clearLog();

    bench::LatenessProbe probe;
    bench::PacedLoad load(47999, rate, bacnet::ObjectID{bacnet::ObjectType::analogInput, 1});
    std::int64_t worstLag = 0;
    qint64 largestLog = 0;
    probe.start();
    load.start();
    bench::spin(static_cast<int>(bench::loadSeconds() * 1000), [&] {
      worstLag = std::max(worstLag, static_cast<std::int64_t>(load.sent()) - model.statistics().requests);
      largestLog = std::max(largestLog, model.output().length());
    });
    load.stop();
    const auto sent = static_cast<std::int64_t>(load.sent());
    bench::spin(500);
    probe.stop();

    state.counters["sent"] = static_cast<double>(sent);
    state.counters["answered"] = static_cast<double>(load.answered());
    state.counters["lateness_p50_ms"] = probe.percentile(0.5);
    state.counters["lateness_p99_ms"] = probe.percentile(0.99);
    state.counters["lateness_max_ms"] = probe.percentile(1.0);
    state.counters["count_lag_worst"] = static_cast<double>(worstLag);
    // Requests the socket dropped never reach the device; the footer must count every one that did.
    state.counters["counted"] = static_cast<double>(model.statistics().requests);
    state.counters["count_lag_end"] =
        static_cast<double>(static_cast<std::int64_t>(load.answered()) - model.statistics().responses);
    state.counters["log_max_units"] = static_cast<double>(largestLog);
    state.counters["log_limit_units"] = static_cast<double>(model.output().maxCharacters());
    state.counters["peak_MiB"] = bench::peakMemoryMiB();
    model.stop();
  }
}

BENCHMARK(modelUnderLoad)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithQtApplication(argc, argv);
}
