#include "Korvane/Views/Table/TableFitter.hpp"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <cmath>

#include "Korvane/Views/Table/ColumnFit.hpp"

namespace korvane {

TableFitter::TableFitter(QTableView* table) : QObject(table), table_(table) {
  QHeaderView* columns = table->horizontalHeader();
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->viewport()->installEventFilter(this);
  columns->viewport()->installEventFilter(this);
  connect(columns, &QHeaderView::sectionResized, this, &TableFitter::sectionResized);
  connect(columns, &QHeaderView::sectionCountChanged, this, [this] {
    recordBaseWidths();
    scheduleFit();
  });
  recordBaseWidths();
  scheduleFit();
}

QHeaderView* TableFitter::header() const {
  return table_ ? table_->horizontalHeader() : nullptr;
}

void TableFitter::setColumnLimits(int column, ColumnLimits limits) {
  limits_[column] = limits;
  scheduleFit();
}

ColumnLimits TableFitter::limitsOf(int column) const {
  if (auto found = limits_.find(column); found != limits_.end()) return found->second;
  return {static_cast<double>(header()->minimumSectionSize()),
          static_cast<double>(header()->maximumSectionSize())};
}

void TableFitter::recordBaseWidths() {
  QHeaderView* columns = header();
  if (!columns) return;
  const auto count = static_cast<std::size_t>(columns->count());
  // A hidden section reports no size, so a hidden column keeps the width it was last seen with.
  baseWidths_.resize(count, static_cast<double>(columns->defaultSectionSize()));
  for (std::size_t column = 0; column < count; ++column) {
    const int logical = static_cast<int>(column);
    if (!columns->isSectionHidden(logical)) baseWidths_[column] = columns->sectionSize(logical);
  }
}

double TableFitter::availableWidth() const {
  return table_->viewport()->width();
}

void TableFitter::fit() {
  QHeaderView* columns = header();
  if (!columns) return;
  // Qt's equivalents of a table that lets only the last column follow and never scrolls sideways.
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  columns->setStretchLastSection(false);

  std::vector<int> order;
  std::vector<FitColumn> fitColumns;
  for (int visual = 0; visual < columns->count(); ++visual) {
    const int logical = columns->logicalIndex(visual);
    const ColumnLimits limits = limitsOf(logical);
    const bool hidden = columns->isSectionHidden(logical);
    const double width = columns->sectionSize(logical);
    const auto index = static_cast<std::size_t>(logical);
    const double base = index < baseWidths_.size() ? baseWidths_[index] : width;
    order.push_back(logical);
    fitColumns.push_back({.width = width,
                          .baseWidth = base,
                          .minimum = limits.minimum,
                          .maximum = limits.maximum,
                          .hidden = hidden});
  }
  // Qt draws grid lines inside the sections, so columns have no gap between them.
  applyWidths(order, fitColumnWidths(fitColumns, /*spacing=*/0, availableWidth()));
}

// Sections are whole pixels: the fractional widths are rounded at their running sums, so the
// visible columns still add up to the rounded total instead of drifting by a pixel per column.
void TableFitter::applyWidths(const std::vector<int>& columns, const std::vector<double>& widths) {
  QHeaderView* view = header();
  applying_ = true;
  double runningSum = 0;
  long roundedSum = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (view->isSectionHidden(columns[i])) continue;
    runningSum += widths[i];
    const long end = std::lround(runningSum);
    const int width = static_cast<int>(end - roundedSum);
    roundedSum = end;
    if (width != view->sectionSize(columns[i])) view->resizeSection(columns[i], width);
  }
  applying_ = false;
}

void TableFitter::sectionResized(int column, int oldSize, int newSize) {
  if (applying_) return;
  if (userPressing_) {
    followDrag(column, oldSize, newSize);
    recordBaseWidths();
    return;
  }
  // A column shown or hidden by code changes the room the others have.
  if (oldSize == 0 || newSize == 0) scheduleFit();
}

// Qt's header knows one minimum and maximum for all columns and lets a drag widen the table past
// its viewport. The dragged column is held to its own limits instead, and the columns after it
// make room or fill it, so the table keeps its width and never needs to scroll.
void TableFitter::followDrag(int draggedColumn, int oldSize, int newSize) {
  QHeaderView* columns = header();
  std::vector<int> order;
  std::vector<FitColumn> fitColumns;
  std::size_t dragged = 0;
  for (int visual = 0; visual < columns->count(); ++visual) {
    const int logical = columns->logicalIndex(visual);
    const ColumnLimits limits = limitsOf(logical);
    if (logical == draggedColumn) dragged = order.size();
    order.push_back(logical);
    fitColumns.push_back({.width = double(logical == draggedColumn ? oldSize : columns->sectionSize(logical)),
                          .baseWidth = 0,
                          .minimum = limits.minimum,
                          .maximum = limits.maximum,
                          .hidden = columns->isSectionHidden(logical)});
  }
  applyWidths(order, dragColumnWidths(fitColumns, dragged, newSize, availableWidth()));
}

void TableFitter::scheduleFit() {
  QTimer::singleShot(0, this, &TableFitter::fit);
}

bool TableFitter::eventFilter(QObject* watched, QEvent* event) {
  if (!table_) return false;
  if (watched == table_->viewport() && event->type() == QEvent::Resize) {
    fit();
  } else if (watched == header()->viewport()) {
    // Qt does not say who resized a section; a resize while a mouse button is held on the header
    // is the user dragging an edge (or double-clicking it to fit the contents).
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        userPressing_ = true;
        break;
      case QEvent::MouseButtonRelease:
        userPressing_ = false;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace korvane
