/*
 * Builds what the Units column offers: a fixed list of unit numbers, extended by the object's own
 * unit when it is missing, and labels that join the symbol and the name from the BACnet name
 * tables.
 */
#include "Korvane/Views/UnitCell.hpp"

#include <algorithm>
#include <array>

#include "BACnetCore/BACnetNames.hpp"
#include "Localization/L10n.hpp"

namespace korvane::UnitCell {

namespace {

constexpr std::array<std::uint32_t, 23> offeredUnits{95, 62, 64, 63, 98, 29, 53, 54, 55,  5,  124, 3,
                                                     2,  47, 48, 19, 27, 96, 37, 87, 135, 74, 104};

}  // namespace

std::vector<std::uint32_t> unitChoices(std::uint32_t current) {
  std::vector<std::uint32_t> choices(offeredUnits.begin(), offeredUnits.end());
  // Appending keeps the fixed order, and a unit already in the list is not repeated, so the result
  // holds 23 or 24 entries.
  if (std::find(choices.begin(), choices.end(), current) == choices.end()) choices.push_back(current);
  return choices;
}

std::string unitChoiceLabel(std::uint32_t units) {
  const std::string name = bacnet::BACnetNames::unitName(units);
  const std::string symbol = bacnet::BACnetNames::unitSymbol(units);
  // A symbol that is empty or equal to the name would only repeat the name.
  if (symbol.empty() || symbol == name) return name;
  return symbol + " · " + name;
}

std::string statesButtonTitle(std::size_t stateCount) {
  return l10n::Table::states(static_cast<std::int64_t>(stateCount));
}

}  // namespace korvane::UnitCell
