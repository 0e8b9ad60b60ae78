/*
 * Checks that the simulation clock rounds the analog kinds' generated values to hundredths before
 * they are sent, and leaves binary and multi-state values as generated.
 */
#include <gtest/gtest.h>

#include "Korvane/Model/SimulationClock.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;

TEST(SimulationClock, RoundsAnalogValuesToHundredthsHalvesAwayFromZero) {
  struct Case {
    ObjectKind kind;
    double generated;
    double sent;
  };
  // Halves go away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13, while 18.4567 rounds to
  // 18.46.
  const Case cases[] = {
      {ObjectKind::analogInput, 18.4567, 18.46}, {ObjectKind::analogValue, 0.125, 0.13},
      {ObjectKind::analogOutput, -0.125, -0.13}, {ObjectKind::binaryInput, 0.7, 0.7},
      {ObjectKind::multiStateValue, 2.4, 2.4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SimulationClock::simulatedValue(c.kind, c.generated), c.sent) << c.generated;
}

}  // namespace
}  // namespace korvane
