/*
 * Presents the simulator model's objects as a table with one row per object and nine columns, from
 * a copy of the model's list held in rows_. On a new list, objectsChanged first tries an in-place
 * update, then removals followed by inserts, and resets only when the surviving rows come back
 * reordered. Two indexes map back to rows, one by id and one by packed object identifier, and
 * reindex must rebuild them whenever rows_ shifts. Live value and run-state signals repaint only
 * the value through priority columns, batched into runs of neighbouring rows.
 */
#include "Korvane/Views/ObjectTableModel.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "BACnetCore/BACnetNames.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/ObjectColumns.hpp"
#include "Korvane/Views/PriorityCell.hpp"
#include "Korvane/Views/SimulationCell.hpp"
#include "Korvane/Views/TableControls.hpp"
#include "Korvane/Views/UnitCell.hpp"
#include "Korvane/Views/ValueCell.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using simulator::SimulatedObject;

// Copies the first sixteen bytes of the id into two 64-bit words with memcpy, which sidesteps
// alignment and aliasing, and multiplies the high word before the xor so ids whose halves are
// swapped hash differently.
std::size_t UUIDHash::operator()(const simulator::UUID& id) const noexcept {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::memcpy(&low, id.bytes.data(), sizeof low);
  std::memcpy(&high, id.bytes.data() + sizeof low, sizeof high);
  return static_cast<std::size_t>(low ^ (high * 0x9E3779B97F4A7C15ULL));
}

namespace {

QString text(const std::string& s) {
  return QString::fromStdString(s);
}

// Binary objects read active for any nonzero value and inactive for zero. Multi-state objects map
// to a 1-based state, so state 2 is labelled with the state text at index 1. The result is an
// empty string when no state is selected.
QString valueDisplay(const SimulatorModel& model, const SimulatedObject& object) {
  const double value = model.displayValue(object);
  if (simulator::isBinary(object.kind))
    return value != 0 ? QStringLiteral("active") : QStringLiteral("inactive");
  if (simulator::isAnalog(object.kind)) return text(ValueCell::valueText(value));
  const auto state = ValueCell::selectedState(object, value);
  if (!state) return {};
  return text(ValueCell::stateChoiceLabel(
      *state, object.effectiveStateTexts()[static_cast<std::size_t>(*state - 1)]));
}

// A multi-state object has no unit, so its cell shows a button titled from the number of its state
// texts; binary objects show the dash.
QString unitDisplay(const SimulatedObject& object) {
  if (simulator::isAnalog(object.kind)) return text(UnitCell::unitChoiceLabel(object.units));
  if (simulator::isBinary(object.kind)) return QString::fromUtf8(UnitCell::dash);
  return text(UnitCell::statesButtonTitle(object.effectiveStateTexts().size()));
}

}  // namespace

ObjectTableModel::ObjectTableModel(SimulatorModel& model, QObject* parent)
    : QAbstractTableModel(parent),
      model_(model),
      rows_(model.objects()),
      conflicts_(model.conflictingObjectIDs()) {
  // The indexes are built before the signals are connected, since every handler relies on rowByID_
  // matching rows_.
  reindex();
  connect(&model_, &SimulatorModel::objectsChanged, this, &ObjectTableModel::objectsChanged);
  connect(&model_, &SimulatorModel::liveChanged, this, &ObjectTableModel::liveChanged);
  connect(&model_, &SimulatorModel::stateChanged, this, &ObjectTableModel::stateChanged);
}

int ObjectTableModel::rowOf(const simulator::UUID& id) const {
  const auto found = rowByID_.find(id);
  return found == rowByID_.end() ? -1 : found->second;
}

int ObjectTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ObjectTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : objectColumnCount;
}

QVariant ObjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= objectColumnCount)
    return {};
  return text(objectColumns[static_cast<std::size_t>(section)].title(l10n::currentLanguage()));
}

Qt::ItemFlags ObjectTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const auto& object = objectAt(index.row());
  switch (static_cast<ObjectColumn>(index.column())) {
    case ObjectColumn::number:
    case ObjectColumn::name:
    case ObjectColumn::description:
      return flags | Qt::ItemIsEditable;
    case ObjectColumn::value:
      // Number, name and description are always editable. The value is editable only for analog
      // objects whose value is not locked, so binary and multi-state value cells never carry the
      // editable flag.
      if (simulator::isAnalog(object.kind) && !ValueCell::lockOf(model_, object).locked())
        flags |= Qt::ItemIsEditable;
      return flags;
    default:
      return flags;
  }
}

QVariant ObjectTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SimulatedObject& object = objectAt(index.row());
  const auto column = static_cast<ObjectColumn>(index.column());
  // Read on each call, so colours follow the current application palette.
  const QPalette palette = QApplication::palette();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (column) {
        case ObjectColumn::type: {
          const auto type = simulator::objectType(object.kind).rawValue;
          return text(bacnet::BACnetNames::objectTypeShortName(type) + " · " +
                      bacnet::BACnetNames::objectTypeName(type));
        }
        case ObjectColumn::number:
          return QString::number(object.instance);
        case ObjectColumn::name:
          return text(object.name);
        case ObjectColumn::value:
          return valueDisplay(model_, object);
        case ObjectColumn::unit:
          return unitDisplay(object);
        case ObjectColumn::simulation:
          return SimulationCell::kindName(object.simulation.kind);
        case ObjectColumn::priority: {
          const auto priority = PriorityCell::activePriority(model_, object);
          return priority ? QString::number(*priority) : QString::fromUtf8(UnitCell::dash);
        }
        case ObjectColumn::outOfService:
          return {};
        case ObjectColumn::description:
          return text(object.description);
      }
      return {};
    case Qt::ForegroundRole:
      switch (column) {
        case ObjectColumn::value:
          // A locked value is drawn in the accent colour, except on multi-state objects.
          if (!simulator::isMultiState(object.kind) && ValueCell::lockOf(model_, object).locked()) {
            return TableControls::accentColor(palette);
          }
          return {};
        case ObjectColumn::unit:
          if (simulator::isBinary(object.kind)) return TableControls::tertiaryColor(palette);
          if (simulator::isMultiState(object.kind)) return TableControls::accentColor(palette);
          return {};
        case ObjectColumn::simulation:
          return object.simulation.kind == simulator::Simulation::Kind::none
                     ? TableControls::secondaryColor(palette)
                     : TableControls::accentColor(palette);
        case ObjectColumn::priority:
          return PriorityCell::activePriority(model_, object) ? TableControls::accentColor(palette)
                                                              : TableControls::tertiaryColor(palette);
        default:
          return {};
      }
    case Qt::DecorationRole:
      switch (column) {
        case ObjectColumn::number:
          if (isConflicting(object.id)) {
            return TableControls::symbol(QStringLiteral("exclamationmark.triangle.fill"),
                                         TableControls::warningColor());
          }
          return {};
        case ObjectColumn::simulation: {
          const auto kind = object.simulation.kind;
          const QColor color = kind == simulator::Simulation::Kind::none
                                   ? TableControls::secondaryColor(palette)
                                   : TableControls::accentColor(palette);
          return TableControls::symbol(SimulationCell::kindSymbol(kind), color);
        }
        case ObjectColumn::priority:
          if (PriorityCell::activePriority(model_, object)) {
            return TableControls::symbol(QStringLiteral("xmark.circle.fill"),
                                         TableControls::accentColor(palette));
          }
          return {};
        default:
          return {};
      }
    case placeholderRole:
      return column == ObjectColumn::name ? QVariant(text(l10n::Table::name())) : QVariant();
    // Repeats the symbol names used by the decoration role, so a delegate can draw the same symbol
    // in another tint. The two switches must name the same symbols.
    case symbolNameRole:
      switch (column) {
        case ObjectColumn::number:
          return isConflicting(object.id) ? QStringLiteral("exclamationmark.triangle.fill") : QVariant();
        case ObjectColumn::simulation:
          return SimulationCell::kindSymbol(object.simulation.kind);
        case ObjectColumn::priority:
          return PriorityCell::activePriority(model_, object) ? QStringLiteral("xmark.circle.fill")
                                                              : QVariant();
        default:
          return {};
      }
    // Number, value and priority use the system fixed-width font so that digits line up from row
    // to row.
    case Qt::FontRole:
      if (column == ObjectColumn::number || column == ObjectColumn::value ||
          column == ObjectColumn::priority) {
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
      }
      return {};
    case Qt::TextAlignmentRole:
      if (column == ObjectColumn::number) return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
      return tooltip(object, column);
    default:
      return {};
  }
}

QVariant ObjectTableModel::tooltip(const SimulatedObject& object, ObjectColumn column) const {
  switch (column) {
    case ObjectColumn::number:
      return isConflicting(object.id) ? QVariant(text(l10n::Table::duplicateObjectsHelp())) : QVariant();
    case ObjectColumn::value: {
      const auto lock = ValueCell::lockOf(model_, object);
      // A simulated object gets the simulated-value hint whatever its kind. Otherwise only analog
      // objects get a hint.
      if (lock.simulated) return text(l10n::Table::simulatedValueHelp());
      return simulator::isAnalog(object.kind) ? QVariant(text(l10n::Table::valueHelp())) : QVariant();
    }
    case ObjectColumn::unit:
      return simulator::isMultiState(object.kind) ? QVariant(text(l10n::Table::stateNames())) : QVariant();
    case ObjectColumn::simulation:
      return text(l10n::Simulation::help());
    case ObjectColumn::priority: {
      const auto priority = PriorityCell::activePriority(model_, object);
      return priority ? QVariant(text(l10n::Table::priorityHelp(*priority))) : QVariant();
    }
    case ObjectColumn::outOfService:
      return text(l10n::Table::outOfServiceHelp());
    default:
      return {};
  }
}

void ObjectTableModel::objectsChanged() {
  const auto& objects = model_.objects();
  if (!followInPlace(objects)) {
    removeMissingRows(objects);
    if (!insertNewRows(objects)) {
      beginResetModel();
      rows_ = objects;
      reindex();
      endResetModel();
    }
  }
  // Both the new and the old conflicting ids are marked, so rows that gain the warning and rows
  // that lose it both repaint their number cell. Ids without a row give -1 and are dropped. This
  // runs after the row update so that rowOf sees current indexes.
  auto conflicts = model_.conflictingObjectIDs();
  if (conflicts != conflicts_) {
    std::vector<int> marked;
    for (const auto& id : conflicts) marked.push_back(rowOf(id));
    for (const auto& id : conflicts_) marked.push_back(rowOf(id));
    conflicts_ = std::move(conflicts);
    std::erase(marked, -1);
    emitRowRanges(std::move(marked), ObjectColumn::number, ObjectColumn::number);
  }
}

// The usual edit: the same objects in the same order, some of them changed.
bool ObjectTableModel::followInPlace(const std::vector<SimulatedObject>& objects) {
  // A size or id mismatch means rows were added, removed or moved, and the caller falls back to
  // the other paths.
  if (objects.size() != rows_.size()) return false;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].id != rows_[i].id) return false;
  }
  std::vector<int> changed;
  bool identifiersChanged = false;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i] == rows_[i]) continue;
    identifiersChanged = identifiersChanged || objects[i].objectID() != rows_[i].objectID();
    rows_[i] = objects[i];
    changed.push_back(static_cast<int>(i));
  }
  // Ids and positions are unchanged, so rowByID_ stays valid. Only a changed object identifier
  // makes rowsByObjectID_ stale.
  if (identifiersChanged) reindex();
  // Type through description spans every column, so each differing row repaints whole.
  emitRowRanges(std::move(changed), ObjectColumn::type, ObjectColumn::description);
  return true;
}

void ObjectTableModel::removeMissingRows(const std::vector<SimulatedObject>& objects) {
  std::unordered_set<simulator::UUID, UUIDHash> kept;
  kept.reserve(objects.size());
  for (const auto& object : objects) kept.insert(object.id);
  int row = static_cast<int>(rows_.size()) - 1;
  // Walks from the last row upward, so removing a block never shifts rows still to be visited.
  // Each run of missing neighbours becomes one removal: with rows A B C D and only A and D kept, B
  // and C go in a single removal of rows 1 to 2.
  while (row >= 0) {
    if (kept.contains(rows_[static_cast<std::size_t>(row)].id)) {
      --row;
      continue;
    }
    int first = row;
    while (first > 0 && !kept.contains(rows_[static_cast<std::size_t>(first - 1)].id)) --first;
    beginRemoveRows({}, first, row);
    rows_.erase(rows_.begin() + first, rows_.begin() + row + 1);
    endRemoveRows();
    row = first - 1;
  }
  // insertNewRows looks surviving ids up in rowByID_, so the indexes must match the shortened
  // rows_ first.
  reindex();
}

// Inserts the objects that have no row yet where the list has them. Returns false when the rows
// that stayed are in another order than the list (only a replaced list does that).
bool ObjectTableModel::insertNewRows(const std::vector<SimulatedObject>& objects) {
  // Walks the list and the rows together. With rows A C and list A B C, A matches; B has no row
  // and C does, so B alone is inserted at row 1; then C matches row 2.
  std::size_t row = 0;
  std::vector<int> changed;
  for (std::size_t i = 0; i < objects.size();) {
    if (row < rows_.size() && rows_[row].id == objects[i].id) {
      if (!(rows_[row] == objects[i])) {
        rows_[row] = objects[i];
        changed.push_back(static_cast<int>(row));
      }
      ++row;
      ++i;
      continue;
    }
    // An id that has a row, but not at the current position, means the survivors are reordered.
    // rows_ may be partly updated at that point, and the caller's reset replaces it.
    if (rowByID_.contains(objects[i].id)) return false;
    std::size_t end = i;
    while (end < objects.size() && !rowByID_.contains(objects[end].id)) ++end;
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + (end - i) - 1));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row),
                 objects.begin() + static_cast<std::ptrdiff_t>(i),
                 objects.begin() + static_cast<std::ptrdiff_t>(end));
    endInsertRows();
    row += end - i;
    i = end;
  }
  // Rows still unmatched after the list ends also mean another order.
  if (row != rows_.size()) return false;
  reindex();
  emitRowRanges(std::move(changed), ObjectColumn::type, ObjectColumn::description);
  return true;
}

void ObjectTableModel::liveChanged(const LiveChange& change) {
  if (change.everything) {
    // With no rows this passes 0 and -1, which emitRowRanges ignores because rows_ is empty.
    emitRowRanges({0, rowCount() - 1}, ObjectColumn::value, ObjectColumn::priority);
    return;
  }
  std::vector<int> rows;
  rows.reserve(change.objects.size());
  for (const auto& objectID : change.objects) {
    // Several rows can share one object identifier, and each of them repaints.
    const auto [first, last] = rowsByObjectID_.equal_range(objectID.packed());
    for (auto it = first; it != last; ++it) rows.push_back(it->second);
  }
  emitRowRanges(std::move(rows), ObjectColumn::value, ObjectColumn::priority);
}

void ObjectTableModel::stateChanged() {
  // index(-1, …) would be invalid, so an empty table emits nothing.
  if (rows_.empty()) return;
  emit dataChanged(index(0, static_cast<int>(ObjectColumn::value)),
                   index(rowCount() - 1, static_cast<int>(ObjectColumn::priority)));
}

void ObjectTableModel::reindex() {
  rowByID_.clear();
  rowsByObjectID_.clear();
  rowByID_.reserve(rows_.size());
  rowsByObjectID_.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // try_emplace keeps the first row for a repeated id, while the multimap keeps every row that
    // shares an object identifier.
    rowByID_.try_emplace(rows_[i].id, static_cast<int>(i));
    rowsByObjectID_.emplace(rows_[i].objectID().packed(), static_cast<int>(i));
  }
}

// One dataChanged per run of neighbouring rows, so a tick that changes every value is one signal.
void ObjectTableModel::emitRowRanges(std::vector<int> rows, ObjectColumn first, ObjectColumn last) {
  if (rows.empty() || rows_.empty()) return;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::size_t start = 0;
  // Rows are sorted and deduplicated first. A run is flushed when the next row isn't its
  // successor, and the loop runs to i == size to flush the last run. Rows 5, 1, 2, 2, 3 become 1,
  // 2, 3, 5 and give two signals: rows 1 to 3 and row 5.
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    if (i < rows.size() && rows[i] == rows[i - 1] + 1) continue;
    emit dataChanged(index(rows[start], static_cast<int>(first)), index(rows[i - 1], static_cast<int>(last)));
    start = i;
  }
}

}  // namespace korvane
