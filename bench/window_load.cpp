// The model's paced load (see model_load.cpp) with the main window on screen: the log panel shown
// with autoscroll, the footer counting, the header following. The same flood runs first against
// the model alone, which is the baseline, then with the window; reported for each are the main
// thread's event-loop lateness at p50, p99 and max and the footer's worst count lag, and the
// ratios window / baseline. Offscreen platform unless a display is given. Besides, the
// program's ReadProperty throughput with its window and log shown, as a ratio to a UDP echo
// responder (echo_ratio).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Window/WindowCoordinator.hpp"
#include "bench/LoadSupport.hpp"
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

// The program as its user runs it, serving on `port`: the log shown with raw bytes and
// timestamps, and the main window on screen when asked for.
class Program {
 public:
  explicit Program(Window window) {
    environment_.dataFolder = folder_.filePath(QStringLiteral("data"));
    environment_.settings = korvane::AppSettings::inFile(folder_.filePath(QStringLiteral("settings.ini")));
    environment_.settings->setBoolean(korvane::AppSettings::showLogKey, true);
    parts_ = std::make_unique<korvane::ModelParts>(environment_);
    model_ = std::make_unique<SimulatorModel>(*parts_);
    if (window == Window::shown) {
      windows_ = std::make_unique<korvane::WindowCoordinator>(*model_, *environment_.settings);
      windows_->showMainWindow();
    }
    model_->setLogOptions(
        {.autoscroll = model_->logOptions().autoscroll, .timestamps = true, .showRaw = true});
    model_->setPortText(std::to_string(port));
    model_->start();
    bench::spin(300);
    model_->clearLog();
  }

  SimulatorModel& model() { return *model_; }

 private:
  QTemporaryDir folder_;
  korvane::ModelEnvironment environment_;
  std::unique_ptr<korvane::ModelParts> parts_;
  std::unique_ptr<SimulatorModel> model_;
  std::unique_ptr<korvane::WindowCoordinator> windows_;
};

std::optional<Run> flood(double rate, Window window) {
  Program program(window);
  SimulatorModel& model = program.model();
  if (!model.isRunning()) return std::nullopt;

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

// ReadProperty with 8 requests in flight at the program with its window and log shown,
// and at a one-thread UDP echo responder, each measured while the main thread runs its
// event loop; the best of three rounds, taken in turn.
bench::Figures driveWhileSpinning(std::uint16_t target) {
  constexpr std::size_t inFlight = 8;
  constexpr std::size_t requests = 20'000;
  const bacnet::Bytes request = bacnet::test::readPropertyRequest(
      0, bacnet::ObjectID{bacnet::ObjectType::analogInput, 1}, bacnet::PropertyID::presentValue);
  std::atomic<bool> done = false;
  bench::Figures figures;
  std::thread driver([&] {
    try {
      figures = bench::drive(target, inFlight, requests, [&](std::size_t, std::uint8_t id) {
        bacnet::Bytes copy = request;
        copy[8] = id;
        return copy;
      });
    } catch (const std::exception&) {
      // A lost answer leaves the figures empty.
    }
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  driver.join();
  return figures;
}

void windowThroughput(benchmark::State& state) {
  for (auto _ : state) {
    Program program(Window::shown);
    if (!program.model().isRunning()) {
      state.SkipWithError("the device did not start");
      return;
    }
    bench::Figures echo;
    bench::Figures served;
    for (int round = 0; round < 3; ++round) {
      {
        const bench::EchoResponder responder;
        const auto figures = driveWhileSpinning(responder.port());
        if (figures.rps > echo.rps) echo = figures;
      }
      const auto figures = driveWhileSpinning(port);
      if (figures.rps > served.rps) served = figures;
      program.model().clearLog();
    }
    state.counters["echo_rps"] = echo.rps;
    state.counters["rps"] = served.rps;
    state.counters["p50_us"] = served.p50us;
    state.counters["p99_us"] = served.p99us;
    state.counters["echo_ratio"] = served.rps / std::max(echo.rps, 1.0);
  }
}

BENCHMARK(windowUnderLoad)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(windowThroughput)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
