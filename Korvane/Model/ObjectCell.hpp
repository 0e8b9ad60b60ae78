#pragma once

#include <QMetaType>
#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

// The object table's columns in order.
enum class ObjectColumn { type, number, name, value, unit, simulation, priority, outOfService, description };

// What a row's cells need to know beyond the object itself: the model's run state and live values.
struct CellContext {
  bool running = false;
  // The priority a client commands the object at, while running.
  std::optional<std::uint8_t> livePriority;
  // The value the cell shows: the live value while the engine reports one, else the stored one.
  double displayValue = 0;
  // Another object earlier in the list has the same type and number.
  bool conflicting = false;
};

// Why the user cannot set a value right now: a running simulation or a client's command sets it.
struct ValueLock {
  bool simulated = false;
  bool commanded = false;
  bool locked() const { return simulated || commanded; }
  friend bool operator==(const ValueLock&, const ValueLock&) = default;
};

// The colour role of a cell's text or symbol; the view turns it into a colour of its palette.
enum class CellTone { normal, accent, secondary, tertiary, warning };

// How a cell is drawn.
enum class CellLook {
  text,        // its text, with its symbol before it
  markedText,  // its text with its symbol right after it, as one group
  picker,      // a menu button showing the text
  toggle,      // a switch, with the text after it
};

// What the user does with a cell.
enum class CellAction {
  none,
  edit,              // a text field over the cell (No., Name, analog Value, Description)
  menu,              // a menu of choices (Type, analog Unit, multi-state Value)
  toggle,            // the switch flips (binary Value, Out of service)
  release,           // the release button empties every command priority (Priority)
  statesEditor,      // the popup with the names of the states (multi-state Unit)
  simulationEditor,  // the popup with the simulation (Simulation)
};

// One entry of a cell's menu.
struct CellChoice {
  std::string label;
  std::int64_t value;
  friend bool operator==(const CellChoice&, const CellChoice&) = default;
};

// Everything a cell says, for one object and column.
struct ObjectCell {
  std::string text{};
  std::string tooltip{};  // empty: none
  CellTone tone = CellTone::normal;
  std::string symbol{};  // empty: none
  CellTone symbolTone = CellTone::normal;
  CellLook look = CellLook::text;
  CellAction action = CellAction::none;
  bool on = false;      // a switch's position
  bool locked = false;  // the control is shown but cannot be used
  bool monospaced = false;
  bool centred = false;
  std::string placeholder{};  // shown in the placeholder colour while the text is empty
  friend bool operator==(const ObjectCell&, const ObjectCell&) = default;
};

}  // namespace korvane

Q_DECLARE_METATYPE(korvane::ValueLock)
