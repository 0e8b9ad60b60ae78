#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

class SimulatorModel;
struct LiveChange;

struct UUIDHash {
  std::size_t operator()(const simulator::UUID& id) const noexcept;
};

// The table's own roles beside Qt's.
enum ObjectTableRole {
  // The name of the symbol a cell shows (the decoration's drawing), so a view can tint it anew.
  symbolNameRole = Qt::UserRole + 1,
  // The text an empty cell and its editor show in the placeholder colour.
  placeholderRole,
};

enum class ObjectColumn { type, number, name, value, unit, simulation, priority, outOfService, description };
inline constexpr int objectColumnCount = 9;

// The table's rows: a copy of each object of the model's list, keyed by the object's id. A change
// of the list becomes row removals, row inserts and dataChanged for the rows that differ, never a
// reset, so the selection, the focus and an open editor stay where they are; live values and the
// run state only touch the cells that show them.
class ObjectTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ObjectTableModel(SimulatorModel& model, QObject* parent = nullptr);

  SimulatorModel& simulator() const { return model_; }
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

 private:
  QVariant tooltip(const simulator::SimulatedObject& object, ObjectColumn column) const;
  void objectsChanged();
  void liveChanged(const LiveChange& change);
  void stateChanged();
  bool followInPlace(const std::vector<simulator::SimulatedObject>& objects);
  void removeMissingRows(const std::vector<simulator::SimulatedObject>& objects);
  bool insertNewRows(const std::vector<simulator::SimulatedObject>& objects);
  void reindex();
  void emitRowRanges(std::vector<int> rows, ObjectColumn first, ObjectColumn last);

  SimulatorModel& model_;
  std::vector<simulator::SimulatedObject> rows_;
  std::unordered_map<simulator::UUID, int, UUIDHash> rowByID_;
  std::unordered_multimap<std::uint32_t, int> rowsByObjectID_;
  std::set<simulator::UUID> conflicts_;
};

}  // namespace korvane
