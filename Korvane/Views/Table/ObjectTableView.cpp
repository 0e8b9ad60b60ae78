/*
 * Builds the object panel: a toolbar, a divider and a QTableView that shows ObjectTableModel
 * through ObjectTableDelegate, with an EmptyTableView laid over the table while the model has no
 * objects. Toolbar buttons and the context menu turn the selected rows into object ids before
 * calling the model, and the model's signals then update the table model and, through
 * refreshToolbar, the buttons, the conflict label and the empty view. followFont derives row
 * height and column limits from the table's font and hands them to TableFitter. An event filter on
 * the table and its viewport follows resizes, font changes and right clicks.
 */
#include "Korvane/Views/Table/ObjectTableView.hpp"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Controls/ElidingHeaderView.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Korvane/Views/Style/ThemedButtonStyle.hpp"
#include "Korvane/Views/Table/EmptyTableView.hpp"
#include "Korvane/Views/Table/ObjectTableDelegate.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Korvane/Views/Table/TableFitter.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

// The icon is tinted once, with the parent's button-text colour at creation time.
QToolButton* toolButton(const std::string& title, const QString& symbol, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(toQString(title));
  button->setIcon(SymbolIcon::icon(symbol, parent->palette().color(QPalette::ButtonText)));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ThemedButtonStyle::apply(button);
  return button;
}

// Covers press, release and double click alike, so eventFilter can swallow every right-button
// event the viewport gets.
bool isRightButtonPress(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
    default:
      return false;
  }
}

}  // namespace

// setUpTable has to run before the selectionChanged connection, because the table has no selection
// model until a model is set.
ObjectTableView::ObjectTableView(SimulatorModel& model, CommandActions& actions, QWidget* parent)
    : QWidget(parent),
      model_(model),
      tableModel_(new ObjectTableModel(model, this)),
      delegate_(new ObjectTableDelegate(this)),
      table_(new QTableView(this)),
      emptyView_(nullptr) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeToolbar(actions));
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);
  layout->addWidget(divider);
  layout->addWidget(table_, 1);
  setUpTable();
  // The delete keys belong to the table only while it has the focus: in a text field the same keys
  // delete the next character or word and never an object.
  table_->addAction(&actions.deleteObjects);
  connect(&actions.deleteObjects, &QAction::triggered, this, &ObjectTableView::deleteSelection);
  // A child of the table, so it is drawn over the table's area and placeEmptyView centres it
  // there.
  emptyView_ = new EmptyTableView(actions, table_);

  connect(&model_, &SimulatorModel::objectsChanged, this, &ObjectTableView::refreshToolbar);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ObjectTableView::refreshToolbar);
  // Sets the buttons, the conflict label and the empty view for the list the model already holds.
  refreshToolbar();
}

// The left group holds add, duplicate, delete and the conflict label, a stretch follows, and CSV
// and Project sit at the right edge.
QWidget* ObjectTableView::makeToolbar(CommandActions& actions) {
  auto* bar = new QWidget(this);
  bar->setBackgroundRole(QPalette::Window);
  bar->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(8);

  objectButton_ = toolButton(l10n::Table::object(), QStringLiteral("plus"), bar);
  // The button adds after the selection and has no keys of its own; its tooltip names the menu's
  // command, which appends.
  objectButton_->setToolTip(
      toQString(l10n::Table::addHelp(CommandActions::keyNames(actions.addObject).toStdString())));
  duplicateButton_ = toolButton(l10n::Table::duplicate(), QStringLiteral("plus.square.on.square"), bar);
  deleteButton_ = toolButton(l10n::Table::deleteObject(), QStringLiteral("trash"), bar);

  conflictLabel_ = new QWidget(bar);
  auto* conflictRow = new QHBoxLayout(conflictLabel_);
  conflictRow->setContentsMargins(0, 0, 0, 0);
  conflictRow->setSpacing(4);
  conflictSymbol_ = new QLabel(conflictLabel_);
  conflictText_ = new QLabel(toQString(l10n::Table::duplicateObjects()), conflictLabel_);
  conflictRow->addWidget(conflictSymbol_);
  conflictRow->addWidget(conflictText_);
  // Needs both conflict labels created first, since it tints the symbol and the text.
  showConflictColour();
  conflictLabel_->setToolTip(toQString(l10n::Table::duplicateObjectsHelp()));

  csvButton_ = new QToolButton(bar);
  csvButton_->setText(toQString(l10n::Table::csv()));
  csvButton_->setToolTip(toQString(l10n::Table::csvHelp()));
  ThemedButtonStyle::apply(csvButton_);

  projectButton_ = toolButton(l10n::Project::title(), QStringLiteral("folder"), bar);
  projectButton_->setToolTip(toQString(l10n::Project::help()));
  // The button opens its menu on a click and has no action of its own.
  projectButton_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(projectButton_);
  menu->addActions({&actions.newProject, &actions.openProject, &actions.saveProjectAs});
  menu->addSeparator();
  menu->addAction(&actions.loadExample);
  projectButton_->setMenu(menu);

  for (QWidget* item : {static_cast<QWidget*>(objectButton_), static_cast<QWidget*>(duplicateButton_),
                        static_cast<QWidget*>(deleteButton_), static_cast<QWidget*>(conflictLabel_)}) {
    row->addWidget(item);
  }
  row->addStretch(1);
  row->addWidget(csvButton_);
  row->addWidget(projectButton_);

  connect(objectButton_, &QToolButton::clicked, this, &ObjectTableView::addAfterSelection);
  connect(duplicateButton_, &QToolButton::clicked, this, &ObjectTableView::duplicateSelection);
  connect(deleteButton_, &QToolButton::clicked, this, &ObjectTableView::deleteSelection);
  // The button keeps its short title; what it does and when it can are the Export command's.
  connect(csvButton_, &QToolButton::clicked, &actions.exportObjects, &QAction::trigger);
  // The CSV button follows the Export action's enabled state; the line below copies the current
  // state, since the signal only reports later changes.
  connect(&actions.exportObjects, &QAction::enabledChanged, csvButton_, &QToolButton::setEnabled);
  csvButton_->setEnabled(actions.exportObjects.isEnabled());
  return bar;
}

void ObjectTableView::setUpTable() {
  table_->setHorizontalHeader(new ElidingHeaderView(Qt::Horizontal, table_));
  table_->setModel(tableModel_);
  table_->setItemDelegate(delegate_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Any key press on a cell starts editing, in addition to double clicks and clicks on a selected
  // cell.
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // The view uses tableModel_ directly with no sorting, so view rows are model rows, which
  // selection and setSelection rely on.
  table_->setSortingEnabled(false);
  table_->setAlternatingRowColors(false);
  table_->setShowGrid(false);
  table_->setFrameShape(QFrame::NoFrame);
  table_->setWordWrap(false);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->viewport()->setAutoFillBackground(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setSectionsClickable(false);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->horizontalHeader()->setStretchLastSection(false);
  fitter_ = new TableFitter(table_);
  followFont();
  // The table is watched for resizes and font changes and the viewport for mouse presses.
  table_->installEventFilter(this);
  table_->viewport()->installEventFilter(this);

  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  // A click below the last row opens no menu. The menu acts on the ids known when it opens and
  // deletes itself when closed.
  connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
    const int row = table_->rowAt(point.y());
    if (row < 0) return;
    contextMenu(contextMenuIDs(row))->popup(table_->viewport()->mapToGlobal(point));
  });
}

// Works with the SelectRows behaviour, under which selectedRows reports each selected row once;
// the set also removes duplicates and orders the ids.
std::set<simulator::UUID> ObjectTableView::selection() const {
  std::set<simulator::UUID> ids;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    ids.insert(tableModel_->objectAt(index.row()).id);
  }
  return ids;
}

// Ids without a row are skipped. Each row is selected across all columns so that selectedRows
// counts it.
void ObjectTableView::setSelection(const std::set<simulator::UUID>& ids) {
  QItemSelection rows;
  for (const auto& id : ids) {
    const int row = tableModel_->rowOf(id);
    if (row >= 0) rows.select(tableModel_->index(row, 0), tableModel_->index(row, objectColumnCount - 1));
  }
  table_->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

// The anchor is the first id in set order, which follows the ids' ordering and not the rows'. The
// new object is then selected and scrolled to, but only if the table already has its row.
void ObjectTableView::addAfterSelection() {
  const auto selected = selection();
  std::optional<simulator::UUID> anchor;
  if (!selected.empty()) anchor = *selected.begin();
  const simulator::UUID added = model_.addObject(simulator::ObjectKind::analogInput, anchor);
  setSelection({added});
  const int row = tableModel_->rowOf(added);
  if (row >= 0) table_->scrollTo(tableModel_->index(row, 0));
}

// Sends the selected ids to the model in the set's order.
void ObjectTableView::duplicateSelection() {
  const auto selected = selection();
  model_.duplicateObjects({selected.begin(), selected.end()});
}

// An empty selection does nothing, and the selection is cleared after the model call.
void ObjectTableView::deleteSelection() {
  const auto selected = selection();
  if (selected.empty()) return;
  model_.deleteObjects(selected);
  table_->clearSelection();
}

// A right click on a selected row acts on the whole selection; on any other row it acts on that
// row alone and leaves the selection as it was.
std::set<simulator::UUID> ObjectTableView::contextMenuIDs(int row) const {
  const simulator::UUID clicked = tableModel_->objectAt(row).id;
  auto selected = selection();
  if (selected.contains(clicked)) return selected;
  return {clicked};
}

// The ids are captured by value, so the actions apply to the rows chosen when the menu opened even
// if the selection changes while it is open.
QMenu* ObjectTableView::contextMenu(const std::set<simulator::UUID>& ids) {
  auto* menu = new QMenu(table_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(toQString(l10n::Table::duplicate()), this, [this, ids] {
    model_.duplicateObjects({ids.begin(), ids.end()});
  });
  // Deleted rows leave the selection with their rows; the other selected rows stay selected.
  menu->addAction(toQString(l10n::Table::deleteObject()), this, [this, ids] { model_.deleteObjects(ids); });
  return menu;
}

// The warning's orange where it reads on the toolbar, else darker or lighter as the scheme needs;
// chosen again whenever the scheme changes.
void ObjectTableView::showConflictColour() {
  const QColor colour = readableWarningColor(palette());
  conflictSymbol_->setPixmap(
      SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), colour).pixmap(14, 14));
  keepTextColour(*conflictText_, colour);
}

// Tints the conflict symbol and text again when the scheme changes, once the labels exist.
void ObjectTableView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && conflictText_ != nullptr) showConflictColour();
}

// Duplicate and Delete are enabled only with a selection, and the conflict label shows only while
// the table model reports conflicts.
void ObjectTableView::refreshToolbar() {
  const bool selected = table_->selectionModel()->hasSelection();
  duplicateButton_->setEnabled(selected);
  deleteButton_->setEnabled(selected);
  conflictLabel_->setVisible(tableModel_->hasConflicts());
  if (emptyView_) {
    // The empty view lies inside the table: hiding it with the focus on one of its buttons would
    // hand the focus on as a Tab press to the table, which would select the first new row.
    const bool empty = model_.objects().empty();
    if (!empty && emptyView_->isAncestorOf(QApplication::focusWidget()))
      table_->setFocus(Qt::OtherFocusReason);
    emptyView_->setVisible(empty);
    placeEmptyView();
  }
}

// Row height comes from the delegate. A font 1.5 times columnWidthsPointSize scales a column with
// minimum 60, ideal 120 and maximum 200 to 90, 180 and 300. Smaller fonts keep scale 1. A maximum
// of 0 means no upper bound beyond ColumnLimits' default, and the Value column is never narrower
// than the wider of its two switch labels.
void ObjectTableView::followFont() {
  const QFont font = table_->font();
  table_->verticalHeader()->setDefaultSectionSize(delegate_->rowHeight(font));

  // The columns' widths are given for the usual text size; a larger text widens them alike, and
  // the Value column always has room for a switch's label whole.
  const double scale = std::max(1.0, QFontInfo(font).pointSizeF() / columnWidthsPointSize);
  const QFont values = monospacedFont(font);
  int valueLeast = 0;
  for (const bool active : {false, true}) {
    valueLeast = std::max(valueLeast, ObjectTableDelegate::switchCellWidth(
                                          values, toQString(ObjectCellRules::binaryLabel(active))));
  }
  // Starts at the default maximum so that the first column's lower limit replaces it.
  double narrowest = ColumnLimits{}.maximum;
  for (int column = 0; column < objectColumnCount; ++column) {
    const auto& layout = objectColumns[static_cast<std::size_t>(column)];
    double least = std::round(layout.minimum * scale);
    if (layout.column == ObjectColumn::value) least = std::max(least, double(valueLeast));
    const double most =
        layout.maximum > 0 ? std::max(least, std::round(layout.maximum * scale)) : ColumnLimits{}.maximum;
    narrowest = std::min(narrowest, least);
    fitter_->setColumnLimits(column, {.minimum = least, .maximum = most});
    // The ideal width is clamped into the column's scaled limits before the fitter fits the
    // columns.
    table_->setColumnWidth(column, int(std::clamp(std::round(layout.ideal * scale), least, most)));
  }
  // The header lets every column get as narrow as the narrowest column's limit.
  table_->horizontalHeader()->setMinimumSectionSize(int(narrowest));
  // A new text size starts from the columns' own widths again, scaled to the table's width.
  fitter_->recordBaseWidths();
  fitter_->fit();
}

// The table's own resize re-centres the empty view, and the table's font changes rescale rows and
// columns.
bool ObjectTableView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::Resize) placeEmptyView();
  if (watched == table_ &&
      (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)) {
    followFont();
  }
  // A right-click only asks for the context menu, which acts on the clicked row or the selection;
  // Qt's table would first make the clicked row the whole selection.
  if (watched == table_->viewport() && isRightButtonPress(event)) return true;
  return QWidget::eventFilter(watched, event);
}

// Centres the empty view at its size hint, capped at the table's size. A 400 by 300 table with a
// 200 by 100 hint puts it at (100, 100).
void ObjectTableView::placeEmptyView() {
  if (!emptyView_) return;
  const QSize size = emptyView_->sizeHint().boundedTo(table_->size());
  emptyView_->setGeometry(
      QRect(QPoint((table_->width() - size.width()) / 2, (table_->height() - size.height()) / 2), size));
}

}  // namespace korvane
