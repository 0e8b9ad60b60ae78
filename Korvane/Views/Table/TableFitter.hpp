#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

class QTableView;
class QHeaderView;

namespace korvane {

// A column's width limits in pixels.
struct ColumnLimits {
  double minimum = 0;
  double maximum = 1e9;
};

// Keeps a table's visible columns filling exactly the width of its viewport. Whenever the viewport
// changes size the columns are scaled from their base widths, each within its limits, and the
// table never shows a horizontal scroll bar. The base widths are the widths the columns had when
// the fitter was attached, or when the user last dragged a column edge, so the user's proportions
// survive later resizes. Width changes made by the fitter itself, or by code, leave them alone.
//
// The fitter is a child of the table and lives as long as it does. Give the columns their first
// widths before attaching, or call recordBaseWidths() after setting them.
class TableFitter : public QObject {
  Q_OBJECT

 public:
  explicit TableFitter(QTableView* table);

  // Limits for the column with the logical index `column`; columns without limits of their own
  // take the header's minimum and maximum section sizes.
  void setColumnLimits(int column, ColumnLimits limits);

  // Takes the columns' current widths as the widths to scale from (hidden columns keep theirs).
  void recordBaseWidths();
  // The widths scaled from, by logical column index.
  const std::vector<double>& baseWidths() const { return baseWidths_; }

  // Fits the columns to the viewport now; it also happens on its own after every resize.
  void fit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QHeaderView* header() const;
  ColumnLimits limitsOf(int column) const;
  double availableWidth() const;
  void sectionResized(int column, int oldSize, int newSize);
  void followDrag(int draggedColumn, int oldSize, int newSize);
  void applyWidths(const std::vector<int>& columns, const std::vector<double>& widths);
  void scheduleFit();

  QPointer<QTableView> table_;
  std::vector<double> baseWidths_;
  std::map<int, ColumnLimits> limits_;
  bool applying_ = false;
  bool userPressing_ = false;
};

}  // namespace korvane
