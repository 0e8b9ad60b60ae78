/*
 * Converts the listen address to and from its stored text, prints the model's value types for
 * diagnostics, and stops the program when an object is used off its own thread.
 */
#include "Korvane/Model/ModelTypes.hpp"

#include <QObject>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace korvane {

std::string_view storedName(ListenAddress address) {
  // Any value other than localhost is written as "anyInterface".
  return address == ListenAddress::localhost ? "localhost" : "anyInterface";
}

std::optional<ListenAddress> listenAddressFromStoredName(std::string_view name) {
  if (name == "localhost") return ListenAddress::localhost;
  if (name == "anyInterface") return ListenAddress::anyInterface;
  // The match is exact and case-sensitive; any other text, the empty one included, gives none.
  return std::nullopt;
}

void requireMainThread(const QObject& owner) {
  if (QThread::currentThread() != owner.thread()) {
    std::fprintf(stderr, "%s used off its thread\n", owner.metaObject()->className());
    // Aborts rather than throws, so no caller can catch the error and carry on.
    std::abort();
  }
}

std::ostream& operator<<(std::ostream& out, ListenAddress address) {
  return out << storedName(address);
}

std::ostream& operator<<(std::ostream& out, SimulatorState state) {
  return out << (state == SimulatorState::running ? "running" : "stopped");
}

std::ostream& operator<<(std::ostream& out, const SimulatorStatistics& statistics) {
  return out << "requests " << statistics.requests << ", responses " << statistics.responses << ", errors "
             << statistics.errors;
}

}  // namespace korvane
