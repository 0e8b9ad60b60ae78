#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::UnitCell {

// The engineering units the menu of an analog object offers, plus the object's own unit at the
// end when it is none of them, so the menu can always show the current unit.
std::vector<std::uint32_t> unitChoices(std::uint32_t current);
// "°C · degrees-celsius", or the name alone when the unit has no symbol of its own.
std::string unitChoiceLabel(std::uint32_t units);
// The text of a multi-state object's button: "3 states".
std::string statesButtonTitle(std::size_t stateCount);

// The en dash shown where a cell has nothing: binary units, no active priority.
inline constexpr const char* dash = "\u2013";

}  // namespace korvane::UnitCell
