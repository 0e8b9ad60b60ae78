#pragma once

#include <QString>
#include <vector>

#include "SimulatorCore/ObjectKind.hpp"
#include "SimulatorCore/Simulation.hpp"

namespace korvane::SimulationCell {

// The kinds of simulation the editor offers for a kind of object.
std::vector<simulator::Simulation::Kind> simulationKindChoices(simulator::ObjectKind kind);
QString kindName(simulator::Simulation::Kind kind);
QString kindHelp(simulator::Simulation::Kind kind);
// The symbol shown before the name.
QString kindSymbol(simulator::Simulation::Kind kind);

}  // namespace korvane::SimulationCell
