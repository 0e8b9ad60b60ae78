#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "BACnetCore/ObjectID.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

// The simulations' clock: ticks every 0.2 s while the device runs and says what value each
// simulation gives at the time elapsed since the start. Main thread only.
class SimulationClock {
 public:
  static constexpr std::chrono::milliseconds interval{200};

  // `tick` runs on every tick, in the thread of `context`.
  SimulationClock(QObject& context, std::function<void()> tick);

  // The elapsed time counts from now.
  void start();
  void stop();

  // The values the objects' simulations give now, as they are sent; objects without one are left out.
  std::map<bacnet::ObjectID, double> values(const std::vector<simulator::SimulatedObject>& objects) const;

  // A generated number as the tick sends it: analog values to two decimals, halves away from zero;
  // binary and multi-state numbers as they are (the engine fits them to the kind).
  static double simulatedValue(simulator::ObjectKind kind, double generated);

 private:
  QTimer timer_;
  std::chrono::system_clock::time_point started_ = std::chrono::system_clock::now();
};

}  // namespace korvane
