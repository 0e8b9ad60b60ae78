#pragma once

#include <array>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace simulator {

// The value generator of one object row. Stateless: the value is a function of the
// settings and the elapsed time alone.
struct Simulation {
  enum class Kind { none, counter, ramp, sine, random, toggle };
  static constexpr std::array<Kind, 6> allKinds{Kind::none, Kind::counter, Kind::ramp,
                                                Kind::sine, Kind::random,  Kind::toggle};

  Kind kind = Kind::none;
  double minimum = 0;
  double maximum = 100;
  double period = 10;

  // The generated value after `elapsed` seconds; none for the kind none and for
  // settings or times that give no finite value.
  std::optional<double> value(double elapsed) const;

  friend bool operator==(const Simulation&, const Simulation&) = default;
};

// The kind's name in a project file ("sine", "ramp" and so on), which is also how it prints.
std::string_view jsonName(Simulation::Kind kind);
// Exactly one of the names (case-sensitive), else none.
std::optional<Simulation::Kind> simulationKindFromJSONName(std::string_view text);

std::ostream& operator<<(std::ostream& out, Simulation::Kind kind);
std::ostream& operator<<(std::ostream& out, const Simulation& simulation);

void to_json(nlohmann::json& json, const Simulation& simulation);
// Throws JSONReadError.
void from_json(const nlohmann::json& json, Simulation& simulation);

}  // namespace simulator
