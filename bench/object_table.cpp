// The object table with 10,000 objects: opening the project, scrolling through the whole table and
// one simulation tick that changes every value, each as main-thread CPU time. The tick is measured
// with and without the table, so its cost shows as the difference to the model alone.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace {

using korvane::SimulatorModel;
using simulator::ObjectKind;

constexpr int objectCount = 10000;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

using bacnet::test::freePort;

// Analog values with a sine each, so every tick changes every value; every tenth a multi-state and
// every tenth a binary object, for the other cell kinds.
korvane::SimulatorProject bigProject() {
  auto project = korvane::SimulatorProject::example();
  project.objects.clear();
  for (int i = 0; i < objectCount; ++i) {
    simulator::SimulatedObject object;
    object.kind = i % 10 == 3   ? ObjectKind::multiStateValue
                  : i % 10 == 7 ? ObjectKind::binaryValue
                                : ObjectKind::analogValue;
    object.instance = static_cast<std::uint32_t>(i + 1);
    object.name = "Object " + std::to_string(i + 1);
    object.units = 62;
    object.value = simulator::isMultiState(object.kind) ? 1 : 0;
    if (simulator::isAnalog(object.kind)) {
      object.simulation = {
          .kind = simulator::Simulation::Kind::sine, .minimum = 0, .maximum = 100, .period = 7};
    }
    project.objects.push_back(std::move(object));
  }
  return project;
}

enum class WithTable { no, yes };

struct Setup {
  QTemporaryDir folder;
  std::unique_ptr<korvane::ModelParts> parts;
  std::unique_ptr<SimulatorModel> model;
  std::unique_ptr<korvane::CommandActions> actions;
  std::unique_ptr<korvane::ObjectTableView> view;

  explicit Setup(WithTable withTable) {
    parts = std::make_unique<korvane::ModelParts>(
        korvane::ModelEnvironment{.dataFolder = std::nullopt,
                                  .settings = korvane::AppSettings::inFile(folder.filePath("settings.ini"))});
    model = std::make_unique<SimulatorModel>(*parts);
    if (withTable == WithTable::yes) {
      actions = std::make_unique<korvane::CommandActions>(*model, parts->settings());
      view = std::make_unique<korvane::ObjectTableView>(*model, *actions);
      view->resize(1280, 720);
      view->show();
      QCoreApplication::processEvents();
    }
  }
  void paint() {
    if (view) view->table()->viewport()->repaint();
  }
};

void openProject(benchmark::State& state) {
  Setup setup(WithTable::yes);
  const auto project = bigProject();
  for (auto _ : state) {
    setup.parts->document().setObjects({});
    setup.paint();
    const double start = threadSeconds();
    setup.parts->document().load(project);
    setup.paint();
    state.SetIterationTime(threadSeconds() - start);
  }
  state.counters["rss_MB"] = residentMegabytes();
}

void scrollThroughTable(benchmark::State& state) {
  Setup setup(WithTable::yes);
  setup.parts->document().load(bigProject());
  QScrollBar* bar = setup.view->table()->verticalScrollBar();
  int pages = 0;
  for (auto _ : state) {
    bar->setValue(0);
    setup.paint();
    const double start = threadSeconds();
    pages = 0;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep(), ++pages) {
      bar->setValue(value);
      setup.paint();
    }
    state.SetIterationTime(threadSeconds() - start);
  }
  state.counters["pages"] = pages;
  state.counters["rss_MB"] = residentMegabytes();
}

// One tick on the running device: the values go to the engine and come back as one batch of live
// values, which the model publishes and the table shows.
void simulationTick(benchmark::State& state) {
  const WithTable withTable = state.range(0) != 0 ? WithTable::yes : WithTable::no;
  Setup setup(withTable);
  setup.parts->document().load(bigProject());
  setup.model->setPortText(std::to_string(freePort()));
  setup.model->start();
  if (!setup.model->isRunning()) {
    state.SkipWithError("the device did not start");
    return;
  }
  std::size_t reported = 0;
  QObject::connect(setup.model.get(), &SimulatorModel::liveChanged,
                   [&](const korvane::LiveChange& change) { reported += change.objects.size(); });
  int resets = 0;
  if (withTable == WithTable::yes) {
    QObject::connect(&setup.view->tableModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  }
  const auto spinUntilReported = [&](std::size_t count) {
    const auto deadline = QDateTime::currentMSecsSinceEpoch() + 10000;
    while (reported < count && QDateTime::currentMSecsSinceEpoch() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  };
  const std::size_t simulated = static_cast<std::size_t>(objectCount) * 8 / 10;
  spinUntilReported(simulated);  // the first tick, made by Start
  for (auto _ : state) {
    reported = 0;
    const double start = threadSeconds();
    setup.parts->run().simulationTick();
    spinUntilReported(simulated);
    setup.paint();
    state.SetIterationTime(threadSeconds() - start);
  }
  setup.model->stop();
  state.counters["resets"] = resets;
  state.counters["rss_MB"] = residentMegabytes();
}

}  // namespace

BENCHMARK(openProject)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(scrollThroughTable)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(simulationTick)->Arg(0)->Arg(1)->ArgName("table")->UseManualTime()->Unit(benchmark::kMillisecond);

// Widgets need an application object; the offscreen platform keeps the run free of a display.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
