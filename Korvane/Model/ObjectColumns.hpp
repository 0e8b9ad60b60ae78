#pragma once

#include <QMetaType>
#include <QVariant>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "Korvane/Model/ObjectCell.hpp"
#include "Localization/L10n.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

// What a column's cells show beyond their own object; the cells to repaint after a change follow
// from it.
enum class ColumnFollows {
  object,      // the object alone
  duplicates,  // also whether an earlier object has the same type and number
  liveValues,  // also the live value, the commanding priority and the run state
};

// What writing a cell asks of the application model.
struct CellWrite {
  // The written value does not fit the cell, or the cell is locked: nothing changes.
  struct Refused {};
  // An edit of the stored object, applied to the object as the model holds it.
  using Change = std::function<void(simulator::SimulatedObject&)>;
  // Another kind, with what the model resets along with it.
  struct ChangeKind {
    simulator::ObjectKind kind;
  };
  // The present value, stored and, while running, on the device.
  struct SetValue {
    double value;
  };
  // Every priority a client commanded is emptied.
  struct ReleasePriorities {};

  std::variant<Refused, Change, ChangeKind, SetValue, ReleasePriorities> what;
};

// The body text's size, in points, that the columns' widths are given for.
inline constexpr double columnWidthsPointSize = 10;

// One column of the object table, all in one row: its title and width limits in pixels at a body
// text of columnWidthsPointSize (no maximum: 0), what its cells follow, what a cell says (read), the entries
// of its menu (none for a cell without one), the value its editor starts from and the edit role carries
// (null: none), what writing that role does, and what choosing a kind for the cell's content does (the
// simulation's, with the defaults that come with it; null where the column has none to choose).
struct ObjectColumnLayout {
  ObjectColumn column;
  std::string (*title)(l10n::Language);
  int minimum;
  int ideal;
  int maximum;
  ColumnFollows follows;
  ObjectCell (*read)(const simulator::SimulatedObject&, const CellContext&);
  std::vector<CellChoice> (*choices)(const simulator::SimulatedObject&);
  QVariant (*editValue)(const simulator::SimulatedObject&, const CellContext&);
  CellWrite (*write)(const simulator::SimulatedObject&, const QVariant&, const CellContext&);
  CellWrite (*writeKind)(const simulator::SimulatedObject&, const QVariant&);
};

// The columns in order; each sits at its ObjectColumn's place.
extern const std::span<const ObjectColumnLayout> objectColumns;
extern const int objectColumnCount;

inline const ObjectColumnLayout& columnLayout(ObjectColumn column) {
  return objectColumns[static_cast<std::size_t>(column)];
}

// A run of neighbouring columns, first to last.
struct ColumnSpan {
  ObjectColumn first;
  ObjectColumn last;
  friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

// The columns to repaint when what they follow changes; a changed object repaints every column.
ColumnSpan columnsToRepaint(ColumnFollows change);

}  // namespace korvane

Q_DECLARE_METATYPE(simulator::Simulation)
