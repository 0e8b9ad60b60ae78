/*
 * Maps simulation kinds to what the Simulation column shows. Names and help go through a private
 * conversion to the localization kinds, and each kind has its own symbol name.
 */
#include "Korvane/Views/SimulationCell.hpp"

#include "Localization/L10n.hpp"

namespace korvane::SimulationCell {

using Kind = simulator::Simulation::Kind;

namespace {

// Maps one to one; a value outside the enum falls back to none.
l10n::Simulation::Kind textKind(Kind kind) {
  switch (kind) {
    case Kind::none:
      return l10n::Simulation::Kind::none;
    case Kind::counter:
      return l10n::Simulation::Kind::counter;
    case Kind::ramp:
      return l10n::Simulation::Kind::ramp;
    case Kind::sine:
      return l10n::Simulation::Kind::sine;
    case Kind::random:
      return l10n::Simulation::Kind::random;
    case Kind::toggle:
      return l10n::Simulation::Kind::toggle;
  }
  return l10n::Simulation::Kind::none;
}

}  // namespace

// Binary objects are offered none, toggle and random. Multi-state objects get none, counter,
// random and toggle. Every other kind gets all kinds in their declared order.
std::vector<Kind> simulationKindChoices(simulator::ObjectKind kind) {
  if (simulator::isBinary(kind)) return {Kind::none, Kind::toggle, Kind::random};
  if (simulator::isMultiState(kind)) return {Kind::none, Kind::counter, Kind::random, Kind::toggle};
  return {simulator::Simulation::allKinds.begin(), simulator::Simulation::allKinds.end()};
}

QString kindName(Kind kind) {
  return QString::fromStdString(l10n::Simulation::kindName(textKind(kind)));
}

QString kindHelp(Kind kind) {
  return QString::fromStdString(l10n::Simulation::kindHelp(textKind(kind)));
}

// The table also passes these names to views through symbolNameRole. A kind outside the enum gives
// an empty name.
QString kindSymbol(Kind kind) {
  switch (kind) {
    case Kind::none:
      return QStringLiteral("minus");
    case Kind::counter:
      return QStringLiteral("number");
    case Kind::ramp:
      return QStringLiteral("chart.line.uptrend.xyaxis");
    case Kind::sine:
      return QStringLiteral("waveform.path");
    case Kind::random:
      return QStringLiteral("dice");
    case Kind::toggle:
      return QStringLiteral("switch.2");
  }
  return {};
}

}  // namespace korvane::SimulationCell
