// The model's paced load (see model_load.cpp) with the main window on screen: the log panel shown
// with autoscroll, the footer counting, the header following. The same flood runs first against
// the model alone, which is the baseline, then with the window; reported for each are the main
// thread's event-loop lateness at p50, p99 and max and the footer's worst count lag, and the
// ratios window / baseline. Offscreen platform unless a display is given.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/WindowCoordinator.hpp"
#include "bench/PacedLoad.hpp"

namespace {

using korvane::SimulatorModel;

constexpr std::uint16_t port = 47998;

struct Run {
  double p50 = 0;
  double p99 = 0;
  double max = 0;
  double worstLag = 0;
  double sent = 0;
};

enum class Window { none, shown };

std::optional<Run> flood(double rate, Window window) {
  QTemporaryDir folder;
  korvane::ModelEnvironment environment;
  environment.dataFolder = folder.filePath(QStringLiteral("data"));
  environment.settings = korvane::AppSettings::inFile(folder.filePath(QStringLiteral("settings.ini")));
  environment.settings->setBoolean(korvane::AppSettings::showLogKey, true);
  SimulatorModel model(environment);
  std::unique_ptr<korvane::WindowCoordinator> windows;
  if (window == Window::shown) {
    windows = std::make_unique<korvane::WindowCoordinator>(model, *environment.settings);
    windows->showMainWindow();
  }
  model.setShowRawFrames(true);
  model.setShowTimestamps(true);
  model.setPortText(std::to_string(port));
  model.start();
  if (!model.isRunning()) return std::nullopt;
  bench::spin(300);
  model.clearLog();

  bench::LatenessProbe probe;
  bench::PacedLoad load(port, rate, bacnet::ObjectID{bacnet::ObjectType::analogInput, 1});
  std::int64_t worstLag = 0;
  probe.start();
  load.start();
  bench::spin(static_cast<int>(bench::loadSeconds() * 1000), [&] {
    worstLag = std::max(worstLag, static_cast<std::int64_t>(load.sent()) - model.statistics().requests);
  });
  load.stop();
  bench::spin(500);
  probe.stop();
  model.stop();
  return Run{probe.percentile(0.5), probe.percentile(0.99), probe.percentile(1.0),
             static_cast<double>(worstLag), static_cast<double>(load.sent())};
}

void windowUnderLoad(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  for (auto _ : state) {
    const auto baseline = flood(rate, Window::none);
    const auto withWindow = flood(rate, Window::shown);
    if (!baseline || !withWindow) {
      state.SkipWithError("the device did not start");
      return;
    }
    state.counters["sent"] = withWindow->sent;
    state.counters["model_lateness_p99_ms"] = baseline->p99;
    state.counters["window_lateness_p50_ms"] = withWindow->p50;
    state.counters["window_lateness_p99_ms"] = withWindow->p99;
    state.counters["window_lateness_max_ms"] = withWindow->max;
    state.counters["window_count_lag_worst"] = withWindow->worstLag;
    state.counters["lateness_p99_ratio"] = withWindow->p99 / std::max(baseline->p99, 0.001);
    state.counters["count_lag_ratio"] = withWindow->worstLag / std::max(baseline->worstLag, 1.0);
    state.counters["peak_MiB"] = bench::peakMemoryMiB();
  }
}

BENCHMARK(windowUnderLoad)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
