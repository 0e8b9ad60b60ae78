#pragma once

#include <cstdint>
#include <string>

#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane::testing {

// An object of the kind and number, named "Object <number>" unless a name is given; every other field
// at its default.
inline simulator::SimulatedObject object(simulator::ObjectKind kind, std::uint32_t instance,
                                         std::string name = "") {
  simulator::SimulatedObject o;
  o.kind = kind;
  o.instance = instance;
  o.name = name.empty() ? "Object " + std::to_string(instance) : std::move(name);
  return o;
}

}  // namespace korvane::testing
