/*
 * Checks Simulation::value, which maps an elapsed time to the reading each kind produces, or to
 * nothing when the kind is none or the inputs are unusable, together with kind names and reading
 * and writing a Simulation as JSON. A Simulation is written as kind, minimum, maximum and period,
 * in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "SimulatorCore/JSONReading.hpp"
#include "SimulatorCore/Simulation.hpp"

namespace simulator {
namespace {

using Kind = Simulation::Kind;

// An empty expected value means value must return nothing.
struct ValueCase {
  const char* what;
  Simulation simulation;
  double elapsed;
  std::optional<double> expected;
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Results are compared within this tolerance rather than exactly, since sine values come from
// floating-point arithmetic.
constexpr double tolerance = 1e-9;

TEST(SimulationTest, ValuesAtElapsedTimes) {
  // Counter rises by 1 each period from minimum and wraps after the last whole step in range: 2.5
  // to 4 holds 2.5 and 3.5, so step 2 at 2.5 is back at 2.5. Swapped bounds are ordered first, so
  // ramp 10..0 at a quarter period gives 2.5, not 7.5. A period of zero or below acts as 0.1, so
  // toggle at 0.15 is step 1 (hi) and at 0.25 step 2 (lo). 1e30 / 0.1 is past 2^64 steps and gives
  // nothing.
  const ValueCase cases[] = {
      {"counter starts at lo", {Kind::counter, 0, 5, 1}, 0, 0},
      {"counter reaches hi", {Kind::counter, 0, 5, 1}, 5.5, 5},
      {"counter wraps to lo", {Kind::counter, 0, 5, 1}, 6, 0},
      {"counter with fractional lo, first", {Kind::counter, 2.5, 4, 1}, 0.5, 2.5},
      {"counter with fractional lo, second", {Kind::counter, 2.5, 4, 1}, 1.5, 3.5},
      {"counter with fractional lo, wraps", {Kind::counter, 2.5, 4, 1}, 2.5, 2.5},
      {"counter over an empty range", {Kind::counter, 10, 10, 1}, 123.4, 10},
      {"counter range capped", {Kind::counter, 0, 1e12, 1}, 2147483648.0, 0},
      {"ramp within a period", {Kind::ramp, 0, 100, 10}, 2.5, 25},
      {"ramp jumps back at the period's end", {Kind::ramp, 0, 100, 10}, 10, 0},
      {"sine starts at mid-range", {Kind::sine, 0, 100, 4}, 0, 50},
      {"sine peaks at a quarter period", {Kind::sine, 0, 100, 4}, 1, 100},
      {"sine bottoms at three quarters", {Kind::sine, 0, 100, 4}, 3, 0},
      {"toggle first period is lo", {Kind::toggle, 0, 1, 2}, 1.9, 0},
      {"toggle second period is hi", {Kind::toggle, 0, 1, 2}, 2, 1},
      {"toggle third period is lo", {Kind::toggle, 0, 1, 2}, 4, 0},
      {"random at t = 0 is lo", {Kind::random, 3, 7, 1}, 0, 3},
      // Hash of step 1, worked out independently of this code.
      {"random at step 1", {Kind::random, 0, 1000000, 1}, 1, 450215},
      {"random stays the same within a period", {Kind::random, 0, 1000000, 1}, 1.99, 450215},
      {"zero period behaves as 0.1", {Kind::toggle, 0, 1, 0}, 0.15, 1},
      {"negative period behaves as 0.1", {Kind::toggle, 0, 1, -5}, 0.25, 0},
      {"swapped bounds", {Kind::ramp, 10, 0, 10}, 2.5, 2.5},
      {"none gives nothing", {Kind::none, 0, 100, 10}, 5, std::nullopt},
      {"not-a-number period gives nothing", {Kind::ramp, 0, 100, nan}, 5, std::nullopt},
      {"not-a-number bound gives nothing", {Kind::counter, nan, 100, 1}, 5, std::nullopt},
      {"phase beyond 64 bits gives nothing", {Kind::counter, 0, 5, 0.1}, 1e30, std::nullopt},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<double> value = c.simulation.value(c.elapsed);
    ASSERT_EQ(value.has_value(), c.expected.has_value());
    if (value) {
      EXPECT_NEAR(*value, *c.expected, tolerance);
    }
  }
}

// The wide range shows the hashed step as a whole number no larger than 1000000; the narrow range
// must hold the same fraction of its width, 10 + r * 10 / 1000000, for each of 200 steps.
TEST(SimulationTest, RandomIsTheHashedStepBetweenTheBounds) {
  const Simulation wide{Kind::random, 0, 1000000, 1};
  const Simulation narrow{Kind::random, 10, 20, 1};
  for (int step = 0; step < 200; ++step) {
    const double r = *wide.value(step);
    EXPECT_EQ(r, std::floor(r));
    EXPECT_LE(r, 1000000);
    const double scaled = *narrow.value(step);
    EXPECT_DOUBLE_EQ(scaled, 10 + r * 10 / 1000000);
  }
}

// Each kind's JSON name reads back to that kind; names must match in case, and the empty name is
// refused.
TEST(SimulationTest, KindTextsAreCaseSensitive) {
  for (const Kind kind : Simulation::allKinds) {
    EXPECT_EQ(simulationKindFromJSONName(jsonName(kind)), kind);
  }
  EXPECT_EQ(simulationKindFromJSONName("Sine"), std::nullopt);
  EXPECT_EQ(simulationKindFromJSONName(""), std::nullopt);
}

// The written form has exactly these four keys; the refused texts lack period, capitalise the
// kind, give a bound as a string or null, or are not an object.
TEST(SimulationTest, JSONRoundTripAndRefusedReads) {
  const Simulation simulation{Kind::sine, -2.5, 40, 12};
  const nlohmann::json json = simulation;
  EXPECT_EQ(json, nlohmann::json::parse(R"({"kind":"sine","minimum":-2.5,"maximum":40,"period":12})"));
  EXPECT_EQ(json.get<Simulation>(), simulation);

  const char* refused[] = {
      R"({"kind":"sine","minimum":0,"maximum":1})",
      R"({"kind":"Sine","minimum":0,"maximum":1,"period":1})",
      R"({"kind":"sine","minimum":"0","maximum":1,"period":1})",
      R"({"kind":"sine","minimum":null,"maximum":1,"period":1})",
      R"([])",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_THROW(nlohmann::json::parse(text).get<Simulation>(), JSONReadError);
  }
}

}  // namespace
}  // namespace simulator
