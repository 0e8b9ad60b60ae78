/*
 * Drives the simulations from a QTimer. Start records a wall-clock origin and starts the timer,
 * each timeout runs the tick callback, and values computes each simulated object's value from the
 * seconds elapsed since that origin.
 */
#include "Korvane/Model/SimulationClock.hpp"

#include <cmath>

namespace korvane {

SimulationClock::SimulationClock(QObject& context, std::function<void()> tick) {
  timer_.setInterval(interval);
  // With context as receiver, tick runs in context's thread, and the connection ends when context
  // is destroyed.
  QObject::connect(&timer_, &QTimer::timeout, &context, std::move(tick));
}

void SimulationClock::start() {
  started_ = std::chrono::system_clock::now();
  timer_.start();
}

void SimulationClock::stop() {
  timer_.stop();
}

std::map<bacnet::ObjectID, double> SimulationClock::values(
    const std::vector<simulator::SimulatedObject>& objects) const {
  const double elapsed = std::chrono::duration<double>(std::chrono::system_clock::now() - started_).count();
  std::map<bacnet::ObjectID, double> values;
  for (const auto& object : objects) {
    if (object.simulation.kind == simulator::Simulation::Kind::none) continue;
    auto value = object.simulation.value(elapsed);
    // A simulation that gives no value at this time is skipped, so that object is absent from the
    // map.
    if (!value) continue;
    values[object.objectID()] = simulatedValue(object.kind, *value);
  }
  return values;
}

double SimulationClock::simulatedValue(simulator::ObjectKind kind, double generated) {
  // Example: 18.4567 becomes 1845.67, rounds to 1846, then gives 18.46.
  return simulator::isAnalog(kind) ? std::round(generated * 100) / 100 : generated;
}

}  // namespace korvane
