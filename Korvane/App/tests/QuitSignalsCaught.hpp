#pragma once

#include <sys/types.h>

#include <csignal>
#include <fstream>
#include <string>

namespace korvane::testing {

// Whether the process catches `signal`: its handler is in place, so the signal from now on asks for the
// orderly quit instead of ending the process at once. The program puts its quit-signal handlers in
// place once it runs, after the launch has claimed its data folder.
inline bool catchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    return (caught & (1ULL << (signal - 1))) != 0;
  }
  return false;
}

}  // namespace korvane::testing
