/*
 * Shows the simulator model's object list as a Qt table by keeping its own copy of the objects in
 * rows_, with rowByID_ mapping each id to its row and rowsByObjectID_ mapping each packed object
 * identifier to every row that carries it. Reads go through cachedAt, which keeps the last cell
 * read with its context, and every change to the rows or signal from the model drops that cache.
 * Writes from setData become CellWrite values that apply sends to the model by object id. A new
 * list is followed in place when possible, then by row removals and inserts, and only reset when
 * the kept rows come back in another order.
 */
#include "Korvane/Views/Table/ObjectTableModel.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <variant>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using simulator::SimulatedObject;

// Reads the first eight bytes of the id as one integer and the next eight as another, multiplies
// the second by a fixed odd constant and XORs the two, so ids that differ only in their second
// half still spread across buckets.
std::size_t UUIDHash::operator()(const simulator::UUID& id) const noexcept {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::memcpy(&low, id.bytes.data(), sizeof low);
  std::memcpy(&high, id.bytes.data() + sizeof low, sizeof high);
  return static_cast<std::size_t>(low ^ (high * 0x9E3779B97F4A7C15ULL));
}

namespace {

// Picks the colour for a tone from the given palette, so the same tone follows the light or dark
// scheme it is drawn in.
QColor toneColor(CellTone tone, const QPalette& palette) {
  switch (tone) {
    case CellTone::normal:
      return palette.color(QPalette::Text);
    case CellTone::accent:
      return readableAccentColor(palette);
    case CellTone::secondary:
      return captionTextColor(palette, CaptionGround::backdrop);
    case CellTone::tertiary:
      return readableOnBackdrop(tertiaryTextColor(palette), palette);
    case CellTone::warning:
      return warningColor();
  }
  // Reached only for a value outside the listed enumerators.
  return palette.color(QPalette::Text);
}

// The normal tone gives an empty QVariant rather than the palette's Text colour, so the view keeps
// its own default text colour, for example the highlighted text of a selected row.
QVariant colorOf(CellTone tone) {
  if (tone == CellTone::normal) return {};
  return toneColor(tone, QApplication::palette());
}

}  // namespace

// rows_ and conflicts_ start as copies of the model's current state, and reindex must build both
// indexes before any signal can arrive and be compared against them.
ObjectTableModel::ObjectTableModel(SimulatorModel& model, QObject* parent)
    : QAbstractTableModel(parent),
      model_(model),
      rows_(model.objects()),
      conflicts_(model.conflictingObjectIDs()) {
  reindex();
  connect(&model_, &SimulatorModel::objectsChanged, this, &ObjectTableModel::objectsChanged);
  connect(&model_, &SimulatorModel::liveChanged, this, &ObjectTableModel::liveChanged);
  connect(&model_, &SimulatorModel::stateChanged, this, &ObjectTableModel::stateChanged);
}

// Finds the row through rowByID_, which reindex keeps in step with rows_.
int ObjectTableModel::rowOf(const simulator::UUID& id) const {
  const auto found = rowByID_.find(id);
  return found == rowByID_.end() ? -1 : found->second;
}

// The table is flat, so a valid parent has no rows under it.
int ObjectTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ObjectTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : objectColumnCount;
}

// Only horizontal display titles exist; the title is looked up in the current language on each
// call, so a language change shows at the header's next repaint.
QVariant ObjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= objectColumnCount)
    return {};
  return toQString(objectColumns[static_cast<std::size_t>(section)].title(l10n::currentLanguage()));
}

// Adds the table's own roles to Qt's default names so they can be asked for by name.
QHash<int, QByteArray> ObjectTableModel::roleNames() const {
  QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
  names.insert({{symbolNameRole, "symbolName"},
                {placeholderRole, "placeholder"},
                {lockedRole, "locked"},
                {valueLockRole, "valueLock"},
                {accentRole, "accent"},
                {conflictRole, "conflict"},
                {lookRole, "look"},
                {actionRole, "action"},
                {choiceLabelsRole, "choiceLabels"},
                {choiceValuesRole, "choiceValues"},
                {stateNamesRole, "stateNames"},
                {objectKindRole, "objectKind"},
                {simulationKindRole, "simulationKind"},
                {cutToolTipRole, "cutToolTip"}});
  return names;
}

// Builds a fresh context from the model on every call: the run state, the object's live priority
// and display value, and whether it is in the conflict set.
CellContext ObjectTableModel::contextOf(const SimulatedObject& object) const {
  return {.running = model_.isRunning(),
          .livePriority = model_.livePriority(object),
          .displayValue = model_.displayValue(object),
          .conflicting = isConflicting(object.id)};
}

// The cache is keyed only by row and column. A view that asks for the display, foreground and
// decoration of cell (3, 2) reads it once. Because the key ignores the object's content, every
// path that changes rows_ or the model's state calls invalidateCache before the next read.
const ObjectTableModel::CachedCell& ObjectTableModel::cachedAt(const QModelIndex& index) const {
  if (!cached_ || cached_->row != index.row() || cached_->column != index.column()) {
    const SimulatedObject& object = objectAt(index.row());
    CellContext context = contextOf(object);
    ObjectCell cell = columnLayout(static_cast<ObjectColumn>(index.column())).read(object, context);
    cached_ = CachedCell{index.row(), index.column(), std::move(context), std::move(cell)};
  }
  return *cached_;
}

const ObjectCell& ObjectTableModel::cellAt(const QModelIndex& index) const {
  return cachedAt(index).cell;
}

// A cell is editable only when its action is edit and it is not locked, so a locked value cannot
// open an editor.
Qt::ItemFlags ObjectTableModel::flags(const QModelIndex& index) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const ObjectCell& cell = cellAt(index);
  if (cell.action == CellAction::edit && !cell.locked) flags |= Qt::ItemIsEditable;
  return flags;
}

// Most roles come from the cached cell. The edit value, the lock, the choices and the state names
// are read again from the column layout or the object for each request.
QVariant ObjectTableModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const SimulatedObject& object = objectAt(index.row());
  const auto column = static_cast<ObjectColumn>(index.column());
  const CachedCell& cached = cachedAt(index);
  const ObjectCell& cell = cached.cell;
  switch (role) {
    case Qt::DisplayRole:
      return toQString(cell.text);
    case Qt::EditRole:
      return columnLayout(column).editValue(object, cached.context);
    case Qt::ToolTipRole:
      return cell.tooltip.empty() ? QVariant() : QVariant(toQString(cell.tooltip));
    case cutToolTipRole:
      // An empty text gives no tooltip. Text "Pump" with tooltip "Runs on start" gives the two
      // parts on separate lines, and without a tooltip only "Pump".
      if (cell.text.empty()) return {};
      return toQString(cell.tooltip.empty() ? cell.text : cell.text + "\n" + cell.tooltip);
    case Qt::ForegroundRole:
      return colorOf(cell.tone);
    case Qt::DecorationRole:
      if (cell.symbol.empty()) return {};
      return SymbolIcon::icon(toQString(cell.symbol), toneColor(cell.symbolTone, QApplication::palette()));
    case Qt::FontRole:
      // An empty variant leaves the view's own font.
      return cell.monospaced ? QVariant(QFontDatabase::systemFont(QFontDatabase::FixedFont)) : QVariant();
    case Qt::TextAlignmentRole:
      return cell.centred ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case symbolNameRole:
      return cell.symbol.empty() ? QVariant() : QVariant(toQString(cell.symbol));
    case placeholderRole:
      return cell.placeholder.empty() ? QVariant() : QVariant(toQString(cell.placeholder));
    case lockedRole:
      return cell.locked;
    case valueLockRole:
      // The lock is read with a newly built context, not the cached one.
      return QVariant::fromValue(ObjectCellRules::lockOf(object, contextOf(object)));
    case accentRole:
      return cell.tone == CellTone::accent;
    case conflictRole:
      return isConflicting(object.id);
    case lookRole:
      return static_cast<int>(cell.look);
    case actionRole:
      return static_cast<int>(cell.action);
    case choiceLabelsRole:
    // Both roles are built in one loop so that label i and value i belong to the same choice; only
    // the list that was asked for is returned.
    case choiceValuesRole: {
      QStringList labels;
      QVariantList values;
      for (const auto& choice : columnLayout(column).choices(object)) {
        labels << toQString(choice.label);
        values << QVariant::fromValue<qint64>(choice.value);
      }
      return role == choiceLabelsRole ? QVariant(labels) : QVariant(values);
    }
    case stateNamesRole:
      // Only multi-state kinds have state names; every other kind gives an empty variant.
      return simulator::isMultiState(object.kind) ? QVariant(toQStringList(object.effectiveStateTexts()))
                                                  : QVariant();
    case objectKindRole:
      return static_cast<int>(object.kind);
    default:
      return {};
  }
}

// The row's object is taken as a copy, so the write does not depend on rows_ staying the same
// while it runs.
bool ObjectTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
  const SimulatedObject object = objectAt(index.row());
  const ObjectColumnLayout& layout = columnLayout(static_cast<ObjectColumn>(index.column()));
  // The simulation-kind role is written only by columns that provide writeKind. In any other
  // column it falls through to the edit-role check below and is refused.
  if (role == simulationKindRole && layout.writeKind != nullptr)
    return apply(object, layout.writeKind(object, value));
  if (role != Qt::EditRole) return false;
  return apply(object, layout.write(object, value, contextOf(object)));
}

// Turns one CellWrite alternative into a model call. Refused gives false, a Change is left to
// edit, and every other alternative is passed to the model and counts as done.
bool ObjectTableModel::apply(const SimulatedObject& object, CellWrite write) {
  return std::visit(
      [this, &object](auto& what) {
        using What = std::decay_t<decltype(what)>;
        if constexpr (std::is_same_v<What, CellWrite::Refused>) {
          return false;
        } else if constexpr (std::is_same_v<What, CellWrite::Change>) {
          return edit(object.id, what);
        } else if constexpr (std::is_same_v<What, CellWrite::ChangeKind>) {
          model_.changeKind(object.id, what.kind);
          return true;
        } else if constexpr (std::is_same_v<What, CellWrite::SetValue>) {
          model_.setValue(object.id, what.value);
          return true;
        } else {
          // Any new CellWrite alternative fails to compile here until it is handled.
          static_assert(std::is_same_v<What, CellWrite::ReleasePriorities>);
          // Priorities are released by the object identifier, not by the row's id.
          model_.releasePriorities(object.objectID());
          return true;
        }
      },
      write.what);
}

// Applies the change to the model's current copy of the object, not to the row's copy, so an edit
// lands on the latest version. An id the model no longer has gives false.
bool ObjectTableModel::edit(const simulator::UUID& id, const CellWrite::Change& change) {
  const SimulatedObject* current = model_.object(id);
  if (current == nullptr) return false;
  SimulatedObject edited = *current;
  change(edited);
  // An edit that changes nothing counts as done but leaves the model alone, so the list does not
  // change for it.
  if (edited == *current) return true;
  model_.replaceObject(edited);
  return true;
}

// Tries the cheapest way to follow the list first. For example, rows A B C and list A C D: the
// sizes match but the ids differ at index 1, so followInPlace refuses; removeMissingRows takes out
// B; insertNewRows matches A and C and inserts D at row 2. Only a reorder of kept rows reaches the
// reset.
void ObjectTableModel::objectsChanged() {
  invalidateCache();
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
  // Repaints the rows of both the old and the new conflict sets, so marks appear on new conflicts
  // and disappear from solved ones.
  auto conflicts = model_.conflictingObjectIDs();
  if (conflicts != conflicts_) {
    std::vector<int> marked;
    for (const auto& id : conflicts) marked.push_back(rowOf(id));
    for (const auto& id : conflicts_) marked.push_back(rowOf(id));
    conflicts_ = std::move(conflicts);
    // Ids without a row, such as deleted objects from the old set, give -1 and are dropped.
    std::erase(marked, -1);
    emitRowRanges(std::move(marked), ColumnFollows::duplicates);
  }
}

// The usual edit: the same objects in the same order, some of them changed.
bool ObjectTableModel::followInPlace(const std::vector<SimulatedObject>& objects) {
  // Any difference in ids or their order sends the list to the slower path.
  if (objects.size() != rows_.size()) return false;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].id != rows_[i].id) return false;
  }
  std::vector<int> changed;
  bool identifiersChanged = false;
  // Row ids cannot change here, so rowByID_ stays valid. Only a changed object identifier makes
  // rowsByObjectID_ stale and calls for a reindex.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i] == rows_[i]) continue;
    identifiersChanged = identifiersChanged || objects[i].objectID() != rows_[i].objectID();
    rows_[i] = objects[i];
    invalidateCache();
    changed.push_back(static_cast<int>(i));
  }
  if (identifiersChanged) reindex();
  emitRowRanges(std::move(changed), ColumnFollows::object);
  return true;
}

// Walks from the bottom so removing a block never shifts the rows still to be checked, and removes
// each run of missing rows with one begin/end pair. Rows A B C D with A and D kept: D is kept, C
// is missing and the run extends to B, so rows 1 to 2 go in one removal.
void ObjectTableModel::removeMissingRows(const std::vector<SimulatedObject>& objects) {
  std::unordered_set<simulator::UUID, UUIDHash> kept;
  kept.reserve(objects.size());
  for (const auto& object : objects) kept.insert(object.id);
  int row = static_cast<int>(rows_.size()) - 1;
  while (row >= 0) {
    if (kept.contains(rows_[static_cast<std::size_t>(row)].id)) {
      --row;
      continue;
    }
    int first = row;
    while (first > 0 && !kept.contains(rows_[static_cast<std::size_t>(first - 1)].id)) --first;
    beginRemoveRows({}, first, row);
    rows_.erase(rows_.begin() + first, rows_.begin() + row + 1);
    invalidateCache();
    endRemoveRows();
    row = first - 1;
  }
  // insertNewRows tells new objects from kept ones through rowByID_, so the index must describe
  // the rows that are left.
  reindex();
}

// Inserts the objects that have no row yet where the list has them. Returns false when the rows
// that stayed are in another order than the list (only a replaced list does that).
bool ObjectTableModel::insertNewRows(const std::vector<SimulatedObject>& objects) {
  std::size_t row = 0;
  std::vector<int> changed;
  for (std::size_t i = 0; i < objects.size();) {
    if (row < rows_.size() && rows_[row].id == objects[i].id) {
      if (!(rows_[row] == objects[i])) {
        rows_[row] = objects[i];
        invalidateCache();
        changed.push_back(static_cast<int>(row));
      }
      ++row;
      ++i;
      continue;
    }
    // Only contains is used between inserts, so row numbers in rowByID_ going stale during this
    // loop does no harm; the ids it holds are still the ones from before this call.
    if (rowByID_.contains(objects[i].id)) return false;
    std::size_t end = i;
    while (end < objects.size() && !rowByID_.contains(objects[end].id)) ++end;
    // With row 2, i 2 and end 3, rows 2 to 2 are inserted: one object at the position the list
    // gives it.
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + (end - i) - 1));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row),
                 objects.begin() + static_cast<std::ptrdiff_t>(i),
                 objects.begin() + static_cast<std::ptrdiff_t>(end));
    invalidateCache();
    endInsertRows();
    row += end - i;
    i = end;
  }
  // Rows left unmatched after the whole list has been walked mean the kept rows came in another
  // order.
  if (row != rows_.size()) return false;
  reindex();
  emitRowRanges(std::move(changed), ColumnFollows::object);
  return true;
}

// A change of everything repaints all rows in one range; {0, -1} for an empty table is dropped by
// emitRowRanges. Otherwise each object identifier selects every row that carries it, so duplicated
// identifiers all repaint.
void ObjectTableModel::liveChanged(const LiveChange& change) {
  invalidateCache();
  if (change.everything) {
    emitRowRanges({0, rowCount() - 1}, ColumnFollows::liveValues);
    return;
  }
  std::vector<int> rows;
  rows.reserve(change.objects.size());
  for (const auto& objectID : change.objects) {
    const auto [first, last] = rowsByObjectID_.equal_range(objectID.packed());
    for (auto it = first; it != last; ++it) rows.push_back(it->second);
  }
  emitRowRanges(std::move(rows), ColumnFollows::liveValues);
}

// The run state can change any live-value cell, so those columns repaint for every row. An empty
// table is skipped because index(-1, …) would be invalid.
void ObjectTableModel::stateChanged() {
  invalidateCache();
  if (rows_.empty()) return;
  const ColumnSpan columns = columnsToRepaint(ColumnFollows::liveValues);
  emit dataChanged(index(0, static_cast<int>(columns.first)),
                   index(rowCount() - 1, static_cast<int>(columns.last)));
}

// try_emplace keeps the first row for an id that appears twice. The multimap keeps every row for
// each object identifier, which liveChanged relies on.
void ObjectTableModel::reindex() {
  invalidateCache();
  rowByID_.clear();
  rowsByObjectID_.clear();
  rowByID_.reserve(rows_.size());
  rowsByObjectID_.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rowByID_.try_emplace(rows_[i].id, static_cast<int>(i));
    rowsByObjectID_.emplace(rows_[i].objectID().packed(), static_cast<int>(i));
  }
}

// One dataChanged per run of neighbouring rows, so a tick that changes every value is one signal.
void ObjectTableModel::emitRowRanges(std::vector<int> rows, ColumnFollows change) {
  invalidateCache();
  if (rows.empty() || rows_.empty()) return;
  const ColumnSpan columns = columnsToRepaint(change);
  // Sorts and removes duplicates, then emits once per run of consecutive rows. Rows {5, 2, 3, 3,
  // 7} become 2 3 5 7 and give three signals: 2 to 3, 5 and 7. The loop runs to rows.size() so the
  // last run is also emitted.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::size_t start = 0;
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    if (i < rows.size() && rows[i] == rows[i - 1] + 1) continue;
    emit dataChanged(index(rows[start], static_cast<int>(columns.first)),
                     index(rows[i - 1], static_cast<int>(columns.last)));
    start = i;
  }
}

}  // namespace korvane
