#pragma once

#include <QWidget>
#include <set>

#include "SimulatorCore/UUID.hpp"

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace korvane {

class SimulatorModel;
class CommandActions;
class ObjectTableModel;
class ObjectTableDelegate;
class EmptyTableView;
class TableFitter;

// The editable list of objects: a toolbar with the list commands and the project menu above the
// table. The project menu, the CSV button and the empty table's buttons are the shared commands. While the
// list is empty an EmptyTableView lies centred over the (empty) table, so the window places this one widget
// and nothing else.
class ObjectTableView : public QWidget {
  Q_OBJECT

 public:
  ObjectTableView(SimulatorModel& model, CommandActions& actions, QWidget* parent = nullptr);

  // The ids of the selected rows.
  std::set<simulator::UUID> selection() const;
  void setSelection(const std::set<simulator::UUID>& ids);

  // The toolbar's commands.
  void addAfterSelection();
  void duplicateSelection();
  void deleteSelection();
  // The context menu's commands, on the ids of a click: the selection when the clicked row is in
  // it, else that row alone.
  std::set<simulator::UUID> contextMenuIDs(int row) const;
  QMenu* contextMenu(const std::set<simulator::UUID>& ids);

  QTableView* table() const { return table_; }
  ObjectTableModel& tableModel() const { return *tableModel_; }
  ObjectTableDelegate& delegate() const { return *delegate_; }
  EmptyTableView* emptyView() const { return emptyView_; }
  QToolButton* objectButton() const { return objectButton_; }
  QToolButton* duplicateButton() const { return duplicateButton_; }
  QToolButton* deleteButton() const { return deleteButton_; }
  QWidget* conflictLabel() const { return conflictLabel_; }
  QToolButton* csvButton() const { return csvButton_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* makeToolbar(CommandActions& actions);
  void setUpTable();
  // Rows as high and columns as wide as the table's font needs, now and whenever the font changes.
  void followFont();
  void refreshToolbar();
  void showConflictColour();
  void placeEmptyView();

  SimulatorModel& model_;
  ObjectTableModel* tableModel_;
  ObjectTableDelegate* delegate_;
  QTableView* table_;
  TableFitter* fitter_ = nullptr;
  EmptyTableView* emptyView_;
  QToolButton* objectButton_ = nullptr;
  QToolButton* duplicateButton_ = nullptr;
  QToolButton* deleteButton_ = nullptr;
  QWidget* conflictLabel_ = nullptr;
  QLabel* conflictSymbol_ = nullptr;
  QLabel* conflictText_ = nullptr;
  QToolButton* csvButton_ = nullptr;
  QToolButton* projectButton_ = nullptr;
};

}  // namespace korvane
