#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Korvane/Model/ObjectCell.hpp"
#include "Localization/L10n.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

// The rules the object table's cells share, free of widgets: when a value is locked, the labels, the
// clamps and the defaults that come with a choice. What each column's cells say, offer and write is
// the column's own (ObjectColumns.hpp).
class ObjectCellRules {
 public:
  static ValueLock lockOf(const simulator::SimulatedObject& object, const CellContext& context);

  // "AI · analog-input".
  static std::string typeLabel(simulator::ObjectKind kind);
  // The number a typed text holds: trimmed, every "," read as ".", then the whole text in the strtod
  // grammar of the "C" locale (hexadecimal included), whatever the process's locale. Not finite: none.
  static std::optional<double> parseNumber(std::string_view text);
  // A number as the value cell shows it: single precision, written the way the log writes a real.
  static std::string valueText(double value);
  // "2 · Heating" for the state number 2.
  static std::string stateChoiceLabel(int number, const std::string& name);
  // The state number the menu selects for a value; none when no state has it.
  static std::optional<int> selectedState(const simulator::SimulatedObject& object, double value);
  // Whether a binary object's value is active.
  static bool isActive(double value) { return value != 0; }
  // The label beside a binary object's switch, the same in every language.
  static std::string binaryLabel(bool active) { return active ? "active" : "inactive"; }
  // The instance a number typed into the No. column stores: the full 22-bit range.
  static std::uint32_t clampInstance(std::int64_t typed);

  // The engineering units the menu of an analog object offers, plus the object's own unit at the
  // end when it is none of them, so the menu can always show the current unit.
  static std::vector<std::uint32_t> unitChoices(std::uint32_t current);
  // "°C · degrees-celsius", or the name alone when the unit has no symbol of its own.
  static std::string unitChoiceLabel(std::uint32_t units);
  // The text of a multi-state object's button: "3 states".
  static std::string statesButtonTitle(std::size_t stateCount);

  // The names a states text stores: trimmed lines without the empty ones; fewer than two give none,
  // more than 64 give the first 64.
  static std::vector<std::string> parseStateLines(const QString& text);
  // The text the states editor opens with: the stored names, or the fallback when fewer than two are
  // stored.
  static QString loadStateText(const std::vector<std::string>& texts,
                               const std::vector<std::string>& fallback);

  // The kinds of simulation the editor offers for a kind of object.
  static std::vector<simulator::Simulation::Kind> simulationKindChoices(simulator::ObjectKind kind);
  static std::string simulationName(simulator::Simulation::Kind kind);
  static std::string simulationHelp(simulator::Simulation::Kind kind);
  // The symbol shown before the name.
  static std::string simulationSymbol(simulator::Simulation::Kind kind);
  // Whether the simulation editor offers a minimum and a maximum (binary objects go from 0 to 1).
  static bool simulationHasRange(simulator::ObjectKind kind) { return !simulator::isBinary(kind); }
  // The object's simulation after the user chose a kind, with the defaults that come with a change
  // of kind: binary objects go from 0 to 1, multi-state ones from 1 to their number of states, and
  // a period under 0.1 becomes 1.
  static simulator::Simulation simulationWithKind(const simulator::SimulatedObject& object,
                                                  simulator::Simulation::Kind kind);

  // The en dash shown where a cell has nothing: binary units, no active priority.
  static constexpr const char* dash = "\u2013";
};

}  // namespace korvane
