/*
 * Computes each generator's value straight from the elapsed time: the step is the whole number of
 * periods passed, and each kind maps the step or the time within the period into the range between
 * the smaller and the larger bound. Nothing is remembered between calls, so times can be asked in
 * any order.
 */
#include "SimulatorCore/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>

#include "SimulatorCore/JSONReading.hpp"

namespace simulator {

namespace {

constexpr double smallestPeriod = 0.1;
constexpr double largestCounterRange = 2147483647;
constexpr std::uint64_t randomModulus = 1000001;
constexpr double randomScale = 1000000;
constexpr double twoPi = 6.283185307179586;
// 2^63: the first phase whose floor no longer fits a signed 64-bit step.
constexpr double stepLimit = 9223372036854775808.0;

constexpr std::array<std::string_view, 6> kindNames{"none", "counter", "ramp", "sine", "random", "toggle"};

// One pseudo-random number from 0 to 1000000 per step, the same for the same step.
std::uint64_t randomOfStep(std::int64_t step) {
  std::uint64_t x = static_cast<std::uint64_t>(step) * 0x9E3779B97F4A7C15ULL;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 29;
  // The same step always gives the same number, so a random value holds for a whole period.
  return x % randomModulus;
}

std::int64_t counterSteps(double lo, double hi) {
  // The count of counter values is the whole part of the range plus one, capped: lo 0 and hi 9.5
  // give 10 values, 0 to 9, and equal bounds give 1.
  const double range = std::min(std::floor(hi - lo), largestCounterRange);
  return std::max<std::int64_t>(static_cast<std::int64_t>(range) + 1, 1);
}

}  // namespace

std::optional<double> Simulation::value(double elapsed) const {
  if (kind == Kind::none) return std::nullopt;
  // Settings the editor and the file reader never pass: no value rather than a
  // meaningless one (and no out-of-range integer conversion below).
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(period)) return std::nullopt;
  // Periods of 0.1 s or less, zero and negative included, run at 0.1 s.
  const double p = period <= smallestPeriod ? smallestPeriod : period;
  const double lo = std::min(minimum, maximum);
  const double hi = std::max(minimum, maximum);
  const double phase = elapsed / p;
  // Written as a negated range test so that a NaN phase also yields no value.
  if (!(phase >= -stepLimit && phase < stepLimit)) return std::nullopt;
  const auto step = static_cast<std::int64_t>(std::floor(phase));

  double result = lo;
  switch (kind) {
    case Kind::none:
      return std::nullopt;
    case Kind::counter: {
      const std::int64_t n = counterSteps(lo, hi);
      // Adding n again keeps negative steps in range: step -1 with n 5 gives (-1 + 5) % 5 = 4, so
      // lo + 4.
      result = lo + static_cast<double>(((step % n) + n) % n);
      break;
    }
    case Kind::ramp:
      result = lo + (hi - lo) * (phase - std::trunc(phase));
      break;
    case Kind::sine:
      // At elapsed 0 this is the midpoint of the range; it reaches hi a quarter period later.
      result = lo + (hi - lo) * (0.5 + 0.5 * std::sin(twoPi * elapsed / p));
      break;
    case Kind::random:
      // randomOfStep returns up to 1000000 inclusive, so both lo and hi can be reached.
      result = lo + static_cast<double>(randomOfStep(step)) * (hi - lo) / randomScale;
      break;
    case Kind::toggle:
      result = step % 2 != 0 ? hi : lo;
      break;
  }
  // A huge range can still overflow: lo -1e308 and hi 1e308 make hi - lo infinite.
  if (!std::isfinite(result)) return std::nullopt;
  return result;
}

std::string_view jsonName(Simulation::Kind kind) {
  // Indexes by the enumerator's position, so kindNames must keep the order of Simulation::Kind.
  return kindNames[static_cast<std::size_t>(kind)];
}

std::optional<Simulation::Kind> simulationKindFromJSONName(std::string_view text) {
  for (const Simulation::Kind kind : Simulation::allKinds) {
    if (jsonName(kind) == text) return kind;
  }
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, Simulation::Kind kind) {
  return out << jsonName(kind);
}

std::ostream& operator<<(std::ostream& out, const Simulation& simulation) {
  return out << simulation.kind << " " << simulation.minimum << " to " << simulation.maximum << " every "
             << simulation.period << " s";
}

void to_json(nlohmann::json& json, const Simulation& simulation) {
  json = {{"kind", jsonName(simulation.kind)},
          {"minimum", finiteOrZero(simulation.minimum)},
          {"maximum", finiteOrZero(simulation.maximum)},
          {"period", finiteOrZero(simulation.period)}};
}

void from_json(const nlohmann::json& json, Simulation& simulation) {
  namespace read = jsonread;
  read::object(json, "simulation");
  const auto kind = simulationKindFromJSONName(read::field(json, "kind", read::string));
  if (!kind) read::fail("kind", "unknown simulation kind");
  simulation =
      Simulation{*kind, read::field(json, "minimum", read::number),
                 read::field(json, "maximum", read::number), read::field(json, "period", read::number)};
}

}  // namespace simulator
