#include "Korvane/Views/Table/ObjectTableDelegate.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Views/Controls/LiveNumberField.hpp"
#include "Korvane/Views/Controls/PopupPlacement.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SelectedItem.hpp"
#include "Korvane/Views/Style/SwitchPainter.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Korvane/Views/Style/ThemedPickerBox.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Korvane/Views/Table/SimulationEditor.hpp"
#include "Korvane/Views/Table/StatesEditor.hpp"
#include "Korvane/Views/Table/ValueField.hpp"

namespace korvane {

namespace {

CellLook lookOf(const QModelIndex& index) {
  return static_cast<CellLook>(index.data(lookRole).toInt());
}

CellAction actionOf(const QModelIndex& index) {
  return static_cast<CellAction>(index.data(actionRole).toInt());
}

bool isLocked(const QModelIndex& index) {
  return index.data(lockedRole).toBool();
}

constexpr int compactRowHeight = 26;
// The room around a cell's content: a picker's box, a value's text.
constexpr int pickerHorizontalInset = 4;
constexpr int cellVerticalInset = 3;
// The room between a drawn text (or a switch) and the cell's edges, so that a text never touches
// the next column's.
constexpr int cellTextInset = 6;

// The track of a switch drawn in a cell: at the leading edge, centred vertically.
QRectF switchTrack(const QRect& cell) {
  return {cell.left() + double(cellTextInset), cell.center().y() - switchTrackSize.height() / 2,
          switchTrackSize.width(), switchTrackSize.height()};
}

// Where a switch's label is drawn: after the track, up to the cell's inset.
QRect switchLabelRect(const QRect& cell) {
  const int left = int(switchTrack(cell).right()) + cellTextInset;
  return {left, cell.top(), std::max(0, cell.right() + 1 - cellTextInset - left), cell.height()};
}

// A switch's label as drawn in `cell`: whole, or ended short with "…" where it does not fit. Both
// the drawing and the tooltip of a cut label go by it.
QString shownSwitchLabel(const QFont& font, const QString& label, const QRect& cell) {
  return QFontMetricsF(font).elidedText(label, Qt::ElideRight, switchLabelRect(cell).width());
}

// The font of a cell's text: the table's, or the monospaced font at its size where the cell asks
// for the monospaced one, so both follow the desktop's text size together.
QFont cellFont(const QFont& body, const QModelIndex& index) {
  return index.data(Qt::FontRole).isValid() ? monospacedFont(body) : body;
}

class TextCellEditor : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
};

// Edits write to the cell they were opened on, wherever its row moves, and to nothing once it is gone.
void write(const QPersistentModelIndex& index, const QVariant& value, int role = Qt::EditRole) {
  if (index.isValid()) const_cast<QAbstractItemModel*>(index.model())->setData(index, value, role);
}

}  // namespace

ObjectTableDelegate::ObjectTableDelegate(QObject* parent)
    : QStyledItemDelegate(parent), picker_(std::make_unique<ThemedPickerBox>()) {}

ObjectTableDelegate::~ObjectTableDelegate() = default;

void ObjectTableDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  const QFont body = option->font;
  QStyledItemDelegate::initStyleOption(option, index);
  option->font = cellFont(body, index);
  option->fontMetrics = QFontMetrics(option->font);
  if (lookOf(index) == CellLook::markedText) option->decorationPosition = QStyleOptionViewItem::Right;
  if (option->text.isEmpty()) {
    option->text = index.data(placeholderRole).toString();
    if (!option->text.isEmpty()) {
      option->palette.setColor(QPalette::Text, captionTextColor(option->palette, CaptionGround::backdrop));
    }
  }
  showOnSelection(*option, index.data(symbolNameRole).toString());
}

int ObjectTableDelegate::rowHeight(const QFont& font) const {
  QStyleOptionComboBox combo;
  const int picker =
      picker_->sizeFromContents(QStyle::CT_ComboBox, &combo, QSize(0, QFontMetrics(font).height())).height();
  const int monospaced = QFontMetrics(monospacedFont(font)).height();
  return std::max({compactRowHeight, picker + 2 * cellVerticalInset, monospaced + 2 * cellVerticalInset});
}

int ObjectTableDelegate::switchCellWidth(const QFont& font, const QString& label) {
  // The label starts where it does in a cell at 0 and ends an inset before the cell's edge.
  return switchLabelRect(QRect()).left() + int(std::ceil(QFontMetricsF(font).horizontalAdvance(label))) +
         cellTextInset;
}

// The colour of a cell's text as drawn: its own colour, or the selection's text colour.
QColor ObjectTableDelegate::textColor(const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (option.state & QStyle::State_Selected) return selectedTextColor(option.palette);
  const QVariant foreground = index.data(Qt::ForegroundRole);
  return foreground.canConvert<QColor>() ? foreground.value<QColor>() : option.palette.color(QPalette::Text);
}

void ObjectTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  switch (lookOf(index)) {
    case CellLook::picker:
      paintPicker(painter, option, index);
      return;
    case CellLook::markedText:
      paintTextWithMark(painter, option, index);
      return;
    case CellLook::toggle:
      paintSwitch(painter, option, index);
      return;
    case CellLook::text:
      QStyledItemDelegate::paint(painter, option, index);
      return;
  }
}

// The cell's background (the selection) without its text and symbol.
void ObjectTableDelegate::paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  background.icon = QIcon();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
}

// The No. and Priority cells: the text with its symbol right after it (spacing 4 and 3), as one
// group, centred in the No. column and leading in the Priority column. In the Priority column the
// group is the release button.
ObjectTableDelegate::MarkedText ObjectTableDelegate::markedText(const QStyleOptionViewItem& option,
                                                                const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  MarkedText layout{.label = item.text, .mark = item.icon, .font = item.font, .text = {}, .markRect = {}};
  const bool centred = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter;
  const int spacing = centred ? 4 : 3;
  const int markSide = centred ? 14 : 12;
  const QRect cell = option.rect.adjusted(cellTextInset, 0, -cellTextInset, 0);
  const QFontMetrics metrics(item.font);
  const int room = std::max(0, cell.width() - (layout.mark.isNull() ? 0 : spacing + markSide));
  if (metrics.horizontalAdvance(layout.label) > room) {
    layout.label = metrics.elidedText(layout.label, Qt::ElideRight, room);
    layout.cut = true;
  }
  const int textWidth = metrics.horizontalAdvance(layout.label);
  const int groupWidth = textWidth + (layout.mark.isNull() ? 0 : spacing + markSide);
  const int left = centred ? cell.left() + std::max(0, (cell.width() - groupWidth) / 2) : cell.left();
  layout.text = QRect(left, cell.top(), textWidth, cell.height());
  if (!layout.mark.isNull()) {
    layout.markRect = QRect(left + textWidth + spacing, cell.center().y() - markSide / 2, markSide, markSide);
  }
  return layout;
}

void ObjectTableDelegate::paintTextWithMark(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  paintBackground(painter, option, index);
  const MarkedText layout = markedText(option, index);
  painter->save();
  painter->setFont(layout.font);
  painter->setPen(textColor(option, index));
  painter->drawText(layout.text, Qt::AlignLeft | Qt::AlignVCenter, layout.label);
  if (!layout.mark.isNull()) layout.mark.paint(painter, layout.markRect);
  painter->restore();
}

QStyleOptionComboBox ObjectTableDelegate::pickerOption(const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const {
  QStyleOptionComboBox combo;
  combo.initFrom(option.widget);
  combo.rect = option.rect.adjusted(pickerHorizontalInset, cellVerticalInset, -pickerHorizontalInset,
                                    -cellVerticalInset);
  combo.currentText = index.data().toString();
  combo.fontMetrics = option.fontMetrics;
  combo.direction = option.direction;
  return combo;
}

void ObjectTableDelegate::paintPicker(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  paintBackground(painter, option, index);
  QStyleOptionComboBox combo = pickerOption(option, index);
  if (isLocked(index)) combo.state &= ~QStyle::State_Enabled;
  // On the selection the chevron takes the selection's text colour like every other symbol there.
  const bool selected = option.state & QStyle::State_Selected;
  if (selected) {
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      combo.palette.setColor(group, QPalette::ButtonText, selectedTextColor(option.palette));
    }
  }
  picker_->drawComplexControl(QStyle::CC_ComboBox, &combo, painter, nullptr);
  // A locked picker shows that it cannot be used by its fainter box and chevron alone: its text is
  // the value the cell is there for, and a disabled text colour would leave it unreadable.
  const QColor text = selected ? selectedTextColor(option.palette)
                               : option.palette.color(QPalette::Active, QPalette::ButtonText);
  combo.palette.setColor(QPalette::Disabled, QPalette::ButtonText, text);
  picker_->drawControl(QStyle::CE_ComboBoxLabel, &combo, painter, nullptr);
}

void ObjectTableDelegate::paintSwitch(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  paintBackground(painter, option, index);
  const bool on = index.data(Qt::EditRole).toBool();
  const QString label = index.data().toString();
  painter->save();
  const QRect cell = option.rect;
  const QRectF track = switchTrack(cell);
  // A locked switch keeps its position but is drawn faint, like a disabled control.
  korvane::paintSwitch(*painter, track, on, isLocked(index) ? SwitchUse::disabled : SwitchUse::enabled,
                       option.palette);
  if (!label.isEmpty()) {
    painter->setPen(textColor(option, index));
    const QFont font = cellFont(option.font, index);
    painter->setFont(font);
    painter->drawText(switchLabelRect(cell), Qt::AlignLeft | Qt::AlignVCenter,
                      shownSwitchLabel(font, label, cell));
  }
  painter->restore();
}

// The editor follows the type of the cell's value: a whole number, a value, or a text.
QWidget* ObjectTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  if (actionOf(index) != CellAction::edit) return nullptr;
  const QPersistentModelIndex cell(index);
  const QVariant value = index.data(Qt::EditRole);
  switch (value.typeId()) {
    case QMetaType::LongLong: {
      auto* field = new LiveNumberField(NumberKind::integer, QStringLiteral("1"), parent);
      field->setFont(monospacedFont(parent->font()));
      field->setAlignment(Qt::AlignCenter);
      field->setFrame(false);
      connect(field, &LiveNumberField::valueCommitted, field,
              [cell](double typed) { write(cell, QVariant::fromValue(static_cast<qint64>(typed))); });
      return field;
    }
    case QMetaType::Double: {
      auto* field = new ValueField([cell](double number) { write(cell, number); }, parent);
      field->setFont(monospacedFont(parent->font()));
      return field;
    }
    default: {
      auto* field = new TextCellEditor(parent);
      field->setFrame(false);
      field->setPlaceholderText(index.data(placeholderRole).toString());
      keepPlaceholderColour(*field);
      connect(field, &QLineEdit::textEdited, field, [cell](const QString& typed) { write(cell, typed); });
      return field;
    }
  }
}

void ObjectTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* field = qobject_cast<LiveNumberField*>(editor)) {
    field->setValue(index.data(Qt::EditRole).toDouble());
  } else if (auto* value = qobject_cast<ValueField*>(editor)) {
    value->setLocked(index.data(valueLockRole).value<ValueLock>());
    value->showValue(index.data(Qt::EditRole).toDouble());
  } else if (auto* line = dynamic_cast<TextCellEditor*>(editor); line && !line->hasFocus()) {
    line->setText(index.data(Qt::EditRole).toString());
  }
}

void ObjectTableDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

bool ObjectTableDelegate::eventFilter(QObject* editor, QEvent* event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<ValueField*>(editor) != nullptr) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return false;
  }
  return QStyledItemDelegate::eventFilter(editor, event);
}

namespace {

// Item rectangles are in the viewport's coordinates (below the header), not the view's: menus
// and popups are placed from there.
QWidget* cellArea(const QStyleOptionViewItem& option) {
  auto* widget = const_cast<QWidget*>(option.widget);
  if (auto* itemView = qobject_cast<QAbstractItemView*>(widget)) return itemView->viewport();
  return widget;
}

}  // namespace

bool ObjectTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Only the control acts; a click beside it is left to the table, which selects the row.
    if (mouse->button() == Qt::LeftButton &&
        controlRect(option, index).contains(mouse->position().toPoint()) &&
        click(index, option.rect, cellArea(option))) {
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && lookOf(index) == CellLook::toggle &&
      click(index, option.rect, cellArea(option))) {
    return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ObjectTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && isCut(option, index)) {
    QToolTip::showText(event->globalPos(), index.data(cutToolTipRole).toString(), view->viewport(),
                       option.rect);
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool ObjectTableDelegate::isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (index.data().toString().isEmpty()) return false;  // a placeholder is no text of the cell's
  switch (lookOf(index)) {
    case CellLook::picker: {
      const QStyleOptionComboBox combo = pickerOption(option, index);
      return ThemedPickerBox::shownText(combo) != combo.currentText;
    }
    case CellLook::text: {
      // Where the style draws the text, inside its margins, in the cell's own font.
      QStyleOptionViewItem item = option;
      initStyleOption(&item, index);
      const QWidget* widget = option.widget;
      const QStyle* style = widget ? widget->style() : QApplication::style();
      const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
      const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
      return QFontMetricsF(item.font).horizontalAdvance(item.text) > text.width() - 2 * margin;
    }
    case CellLook::markedText:
      return markedText(option, index).cut;
    case CellLook::toggle: {
      const QString label = index.data().toString();
      return shownSwitchLabel(cellFont(option.font, index), label, option.rect) != label;
    }
  }
  return false;
}

QRect ObjectTableDelegate::controlRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (lookOf(index) == CellLook::toggle)
    return switchTrack(option.rect).toAlignedRect().adjusted(-3, -4, 3, 4);
  if (actionOf(index) == CellAction::release) {
    const MarkedText layout = markedText(option, index);
    return layout.text.united(layout.markRect).adjusted(-3, 0, 3, 0);
  }
  return option.rect;
}

bool ObjectTableDelegate::click(const QModelIndex& index, const QRect& cell, QWidget* view) {
  if (isLocked(index)) return false;
  switch (actionOf(index)) {
    case CellAction::menu:
      showMenu(index, cell, view);
      return true;
    case CellAction::toggle:
      write(index, !index.data(Qt::EditRole).toBool());
      return true;
    case CellAction::release:
      write(index, QVariant());
      return true;
    case CellAction::statesEditor:
      showPopup(new StatesEditor(index, view), cell, view);
      return true;
    case CellAction::simulationEditor:
      showPopup(new SimulationEditor(index, view), cell, view);
      return true;
    case CellAction::none:
    case CellAction::edit:
      return false;
  }
  return false;
}

// The cell's menu: one checkable entry per choice, the current one checked.
void ObjectTableDelegate::showMenu(const QModelIndex& index, const QRect& cell, QWidget* view) {
  auto* menu = new QMenu(view);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QPersistentModelIndex target(index);
  const QStringList labels = index.data(choiceLabelsRole).toStringList();
  const QVariantList values = index.data(choiceValuesRole).toList();
  const QVariant current = index.data(Qt::EditRole);
  for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i) {
    QAction* action = menu->addAction(labels[i]);
    action->setCheckable(true);
    action->setChecked(values[i] == current);
    connect(action, &QAction::triggered, menu, [target, value = values[i]] { write(target, value); });
  }
  menu->popup(view->mapToGlobal(cell.bottomLeft()));
}

void ObjectTableDelegate::showPopup(QWidget* popup, const QRect& cell, QWidget* view) {
  popup->adjustSize();
  keepPopupPlaced(*popup, QRect(view->mapToGlobal(cell.topLeft()), cell.size()), PopupSide::below);
  popup->show();
}

}  // namespace korvane
