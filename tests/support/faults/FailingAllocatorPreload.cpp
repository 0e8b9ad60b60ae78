// The failing allocator preloaded into a program under test (LD_PRELOAD), switched by the
// environment:
//   KORVANE_FAIL_THREAD  the name of the thread whose allocations fail
//   KORVANE_FAIL_EVERY   every how many of its allocations one fails (default 100)
//   KORVANE_FAIL_AFTER   milliseconds after the program's start when failing begins (default 1000)
//   KORVANE_FAIL_FOR     milliseconds that it lasts (default 2000)
// At the end of the window one line on standard error tells how many allocations failed.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/faults/FailingAllocator.hpp"

namespace {

long setting(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtol(text, nullptr, 10) : fallback;
}

__attribute__((constructor)) void scheduleFailures() {
  const char* name = std::getenv("KORVANE_FAIL_THREAD");
  if (!name) return;
  const std::string thread = name;
  const auto every = static_cast<std::size_t>(setting("KORVANE_FAIL_EVERY", 100));
  const std::chrono::milliseconds after(setting("KORVANE_FAIL_AFTER", 1000));
  const std::chrono::milliseconds duration(setting("KORVANE_FAIL_FOR", 2000));
  std::thread([=] {
    std::this_thread::sleep_for(after);
    const pid_t chosen = faults::threadNamed(thread);
    if (chosen == 0) {
      std::fprintf(stderr, "failing allocator: no thread named %s\n", thread.c_str());
      return;
    }
    faults::failEvery(every, chosen);
    std::this_thread::sleep_for(duration);
    faults::stopFailing();
    std::fprintf(stderr, "failing allocator: %zu allocations failed\n", faults::failedAllocations());
  }).detach();
}

}  // namespace
