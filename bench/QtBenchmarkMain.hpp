#pragma once

// The main of a benchmark that needs a Qt application object (text documents, fonts, timers).

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace bench {

inline int runWithQtApplication(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
