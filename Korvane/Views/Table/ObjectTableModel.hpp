#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "Korvane/Model/ObjectColumns.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

class SimulatorModel;
struct LiveChange;

struct UUIDHash {
  std::size_t operator()(const simulator::UUID& id) const noexcept;
};

// The table's own roles beside Qt's. Qt's roles carry what they usually do: the display text, the
// tooltip, the colour of the text, the symbol, the font and the alignment; the edit role carries the
// cell's value as it is edited and written back with setData:
//   Type: the object kind (qint64)             No.: the instance (qint64, clamped when written)
//   Name, Description: the text                Value: a number (analog), a bool (binary), the state
//   Unit: the units number (analog), the stored state names (multi-state, a QStringList)
//   Simulation: a simulator::Simulation        Priority: the active priority; writing null releases
//   Out of service: a bool
enum ObjectTableRole {
  // The name of the symbol a cell shows (the decoration's drawing), so a view can tint it anew.
  symbolNameRole = Qt::UserRole + 1,
  // The text an empty cell and its editor show in the placeholder colour.
  placeholderRole,
  // Whether the cell's control is shown but cannot be used (a value set by a simulation or a client).
  lockedRole,
  // Why the value is locked, a ValueLock.
  valueLockRole,
  // Whether the text is drawn in the accent colour.
  accentRole,
  // Whether an earlier object has the same type and number.
  conflictRole,
  // How the cell is drawn (CellLook) and what a click on it does (CellAction), as int.
  lookRole,
  actionRole,
  // The entries of the cell's menu: their labels (QStringList) and the values the edit role takes.
  choiceLabelsRole,
  choiceValuesRole,
  // The names of a multi-state object's states as shown (stored or default), a QStringList.
  stateNamesRole,
  // The row object's kind (int).
  objectKindRole,
  // Written only: the simulation kind the user chose (int), with the defaults that come with it.
  simulationKindRole,
  // The tooltip of a cell whose text is drawn cut short: the whole text, then the cell's own help
  // on the next line where it has one.
  cutToolTipRole,
};

// The table's rows: a copy of each object of the model's list, keyed by the object's id. A change
// of the list becomes row removals, row inserts and dataChanged for the rows that differ, never a
// reset, so the selection, the focus and an open editor stay where they are; live values and the
// run state only touch the cells that show them.
class ObjectTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ObjectTableModel(SimulatorModel& model, QObject* parent = nullptr);

  const simulator::SimulatedObject& objectAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  // The row of the object with the id, or -1.
  int rowOf(const simulator::UUID& id) const;
  bool isConflicting(const simulator::UUID& id) const { return conflicts_.contains(id); }
  bool hasConflicts() const { return !conflicts_.empty(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Writes through the application model by the row's object id, so an edit made while the list
  // changes lands on the right object; nothing for a row that is gone or an edit that changes nothing.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  CellContext contextOf(const simulator::SimulatedObject& object) const;
  const ObjectCell& cellAt(const QModelIndex& index) const;
  bool apply(const simulator::SimulatedObject& object, CellWrite write);
  bool edit(const simulator::UUID& id, const CellWrite::Change& change);
  void invalidateCache() { cached_.reset(); }
  void objectsChanged();
  void liveChanged(const LiveChange& change);
  void stateChanged();
  bool followInPlace(const std::vector<simulator::SimulatedObject>& objects);
  void removeMissingRows(const std::vector<simulator::SimulatedObject>& objects);
  bool insertNewRows(const std::vector<simulator::SimulatedObject>& objects);
  void reindex();
  void emitRowRanges(std::vector<int> rows, ColumnFollows change);

  SimulatorModel& model_;
  std::vector<simulator::SimulatedObject> rows_;
  std::unordered_map<simulator::UUID, int, UUIDHash> rowByID_;
  std::unordered_multimap<std::uint32_t, int> rowsByObjectID_;
  std::set<simulator::UUID> conflicts_;
  // The cell drawn last: a view asks for several roles of one cell in a row.
  struct CachedCell {
    int row;
    int column;
    CellContext context;
    ObjectCell cell;
  };
  // The cell at `index` with the context it was read in, kept for the next question about it.
  const CachedCell& cachedAt(const QModelIndex& index) const;
  mutable std::optional<CachedCell> cached_;
};

}  // namespace korvane
