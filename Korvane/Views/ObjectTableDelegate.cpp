/*
 * Draws and edits the cells of the object table for an ObjectTableModel. paint picks a drawing
 * style per cell: a menu-picker look, text followed by a symbol, a switch, or the default item.
 * Clicks and the space key go through editorEvent to click, which opens menus and popups, flips
 * switches or releases priorities. createEditor returns in-place editors only for the No., name,
 * description and value columns. Every change reaches the SimulatorModel through the object's id,
 * either directly or through ObjectBinding, rather than through the row the cell was drawn from.
 */
#include "Korvane/Views/ObjectTableDelegate.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <functional>

#include "BACnetCore/BACnetNames.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/LiveNumberField.hpp"
#include "Korvane/Views/ObjectBinding.hpp"
#include "Korvane/Views/ObjectTableModel.hpp"
#include "Korvane/Views/PopupPlacement.hpp"
#include "Korvane/Views/PriorityCell.hpp"
#include "Korvane/Views/SimulationEditor.hpp"
#include "Korvane/Views/StatesEditor.hpp"
#include "Korvane/Views/TableControls.hpp"
#include "Korvane/Views/ThemedPickerBox.hpp"
#include "Korvane/Views/UnitCell.hpp"
#include "Korvane/Views/ValueCell.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using simulator::SimulatedObject;

namespace {

ObjectColumn columnOf(const QModelIndex& index) {
  return static_cast<ObjectColumn>(index.column());
}

QString text(const std::string& s) {
  return QString::fromStdString(s);
}

// The cells drawn as a menu picker: the type, an analog unit and a multi-state value.
bool isPickerCell(ObjectColumn column, const SimulatedObject& object) {
  // The type cell is always a picker. The unit cell is a picker only for analog objects, and the
  // value cell only for multi-state objects.
  return column == ObjectColumn::type || (column == ObjectColumn::unit && simulator::isAnalog(object.kind)) ||
         (column == ObjectColumn::value && simulator::isMultiState(object.kind));
}

// The track of a switch drawn in a cell: at the leading edge, centred vertically.
QRectF switchTrack(const QRect& cell) {
  // Example: a cell whose left edge is at 100 and whose centre is at y 20 gives a track from x 106
  // to 132, spanning y 13 to 27.
  return {cell.left() + 6.0, cell.center().y() - 7.0, 26.0, 14.0};
}

// Has no Q_OBJECT, so setEditorData tells it apart with dynamic_cast rather than qobject_cast.
class TextCellEditor : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
};

// One checkable entry of a cell's menu; choosing it runs `choose`.
void addChoice(QMenu* menu, const QString& label, bool checked, std::function<void()> choose) {
  QAction* action = menu->addAction(label);
  action->setCheckable(true);
  action->setChecked(checked);
  // The menu is the connection's context, so the connection ends when the menu is deleted.
  QObject::connect(action, &QAction::triggered, menu, std::move(choose));
}

}  // namespace

ObjectTableDelegate::ObjectTableDelegate(ObjectTableModel& table, QObject* parent)
    : QStyledItemDelegate(parent), table_(table), picker_(std::make_unique<ThemedPickerBox>()) {}

ObjectTableDelegate::~ObjectTableDelegate() = default;

void ObjectTableDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const auto column = columnOf(index);
  if (column == ObjectColumn::number || column == ObjectColumn::priority) {
    // Puts the symbol after the text; markedText relies on this order when it lays out the group.
    option->decorationPosition = QStyleOptionViewItem::Right;
  }
  if (option->text.isEmpty()) {
    // An empty cell falls back to the model's placeholder text, drawn in the palette's placeholder
    // colour.
    option->text = index.data(placeholderRole).toString();
    if (!option->text.isEmpty()) {
      option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
    }
  }
  // On the selection every text and symbol takes one colour that reads on it: an accent or a faint
  // text on the selection's colour would not.
  if (option->state & QStyle::State_Selected) {
    const QColor selected = TableControls::selectedTextColor(option->palette);
    option->palette.setColor(QPalette::HighlightedText, selected);
    const QString symbol = index.data(symbolNameRole).toString();
    if (!symbol.isEmpty()) option->icon = TableControls::symbol(symbol, selected);
  }
}

// The colour of a cell's text as drawn: its own colour, or the selection's text colour.
QColor ObjectTableDelegate::textColor(const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (option.state & QStyle::State_Selected) return TableControls::selectedTextColor(option.palette);
  const QVariant foreground = index.data(Qt::ForegroundRole);
  return foreground.canConvert<QColor>() ? foreground.value<QColor>() : option.palette.color(QPalette::Text);
}

// Checks are made in a fixed order: picker cells first, then No. and Priority, then switches, then
// the default drawing. A multi-state value is therefore drawn as a picker, even though it is in
// the value column.
void ObjectTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto column = columnOf(index);
  const SimulatedObject& object = table_.objectAt(index.row());
  if (isPickerCell(column, object)) {
    paintPicker(painter, option, index);
    return;
  }
  if (column == ObjectColumn::number || column == ObjectColumn::priority) {
    paintTextWithMark(painter, option, index);
    return;
  }
  const bool binaryValue = column == ObjectColumn::value && simulator::isBinary(object.kind);
  if (!binaryValue && column != ObjectColumn::outOfService) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  // The style draws only the cell's background and selection here; the switch draws the rest.
  background.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
  if (column == ObjectColumn::outOfService) {
    paintSwitch(painter, option, {.on = object.outOfService, .enabled = true, .labelColor = {}, .label = {}});
    return;
  }
  // A binary value shows its text next to the switch, and the switch is on only when that text is
  // "active". A locked value still shows its position but is drawn faint.
  paintSwitch(painter, option,
              {.on = index.data().toString() == QLatin1String("active"),
               .enabled = !ValueCell::lockOf(table_.simulator(), object).locked(),
               .labelColor = textColor(option, index),
               .label = index.data().toString()});
}

// The No. and Priority cells: the text with its symbol right after it (spacing 4 and 3), as one
// group, centred in the No. column and leading in the Priority column. In the Priority column the
// group is the release button.
ObjectTableDelegate::MarkedText ObjectTableDelegate::markedText(const QStyleOptionViewItem& option,
                                                                const QModelIndex& index) const {
  // Example: a No. cell 110 wide leaves 98 after the 6-pixel margins. Text 30 wide plus 4 spacing
  // and a 14-pixel mark make a group 48 wide, which starts 25 pixels into the margin-trimmed cell.
  // A group wider than the cell starts at its left edge.
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  MarkedText layout{.label = item.text, .mark = item.icon, .font = item.font, .text = {}, .markRect = {}};
  const bool centred = columnOf(index) == ObjectColumn::number;
  const int spacing = centred ? 4 : 3;
  const int markSide = centred ? 14 : 12;
  const int textWidth = QFontMetrics(item.font).horizontalAdvance(layout.label);
  const int groupWidth = textWidth + (layout.mark.isNull() ? 0 : spacing + markSide);
  const QRect cell = option.rect.adjusted(6, 0, -6, 0);
  const int left = centred ? cell.left() + std::max(0, (cell.width() - groupWidth) / 2) : cell.left();
  layout.text = QRect(left, cell.top(), textWidth, cell.height());
  if (!layout.mark.isNull()) {
    layout.markRect = QRect(left + textWidth + spacing, cell.center().y() - markSide / 2, markSide, markSide);
  }
  return layout;
}

void ObjectTableDelegate::paintTextWithMark(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // The style draws only the background, with the text and icon cleared, so the group can be drawn
  // as one unit below.
  item.text.clear();
  item.icon = QIcon();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  const MarkedText layout = markedText(option, index);
  painter->save();
  painter->setFont(layout.font);
  painter->setPen(textColor(option, index));
  painter->drawText(layout.text, Qt::AlignLeft | Qt::AlignVCenter, layout.label);
  if (!layout.mark.isNull()) layout.mark.paint(painter, layout.markRect);
  painter->restore();
}

void ObjectTableDelegate::paintPicker(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

  QStyleOptionComboBox combo;
  combo.initFrom(widget);
  // Inset 4 by 3 so the picker sits inside the cell with a margin around it.
  combo.rect = option.rect.adjusted(4, 3, -4, -3);
  combo.currentText = index.data().toString();
  combo.fontMetrics = option.fontMetrics;
  combo.direction = option.direction;
  const SimulatedObject& object = table_.objectAt(index.row());
  const bool locked =
      columnOf(index) == ObjectColumn::value && ValueCell::lockOf(table_.simulator(), object).locked();
  // Only the value column can be locked. Clearing State_Enabled makes the picker look disabled,
  // matching click, which ignores a locked value.
  if (locked) combo.state &= ~QStyle::State_Enabled;
  picker_->drawComplexControl(QStyle::CC_ComboBox, &combo, painter, nullptr);
  picker_->drawControl(QStyle::CE_ComboBoxLabel, &combo, painter, nullptr);
}

void ObjectTableDelegate::paintSwitch(QPainter* painter, const QStyleOptionViewItem& option,
                                      const SwitchLook& look) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect cell = option.rect;
  const QRectF track = switchTrack(cell);
  // A locked switch keeps its position but is drawn faint, like a disabled control.
  painter->setOpacity(look.enabled ? 1.0 : 0.45);
  painter->setPen(Qt::NoPen);
  painter->setBrush(look.on ? TableControls::accentColor(option.palette)
                            : option.palette.color(QPalette::Mid));
  painter->drawRoundedRect(track, 7, 7);
  painter->setBrush(Qt::white);
  // The 12-pixel knob sits one pixel inside the 14-pixel track: at the right end when on, at the
  // left end when off.
  const qreal knobX = look.on ? track.right() - 13 : track.left() + 1;
  painter->drawEllipse(QRectF(knobX, track.top() + 1, 12, 12));
  // Opacity is reset so the label is always drawn at full strength, even next to a faint switch.
  painter->setOpacity(1.0);
  if (!look.label.isEmpty()) {
    painter->setPen(look.labelColor);
    painter->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    painter->drawText(
        QRect(int(track.right()) + 6, cell.top(), cell.right() - int(track.right()) - 6, cell.height()),
        Qt::AlignLeft | Qt::AlignVCenter, look.label);
  }
  painter->restore();
}

QWidget* ObjectTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  const SimulatedObject& row = table_.objectAt(index.row());
  SimulatorModel& model = table_.simulator();
  // Only the id is kept, not a reference to the row, so a commit made after the list has changed
  // still reaches the right object or does nothing.
  const simulator::UUID id = row.id;
  switch (columnOf(index)) {
    case ObjectColumn::number: {
      auto* field = new LiveNumberField(NumberKind::integer, QStringLiteral("1"), parent);
      field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      field->setAlignment(Qt::AlignCenter);
      field->setFrame(false);
      // The instance is written when the field commits its value, and is clamped into the instance
      // range first.
      connect(field, &LiveNumberField::valueCommitted, field, [&model, id](double typed) {
        ObjectBinding::write(model, id, [typed](SimulatedObject& object) {
          object.instance = ObjectBinding::clampInstance(static_cast<std::int64_t>(typed));
        });
      });
      return field;
    }
    case ObjectColumn::name:
    case ObjectColumn::description: {
      const bool name = columnOf(index) == ObjectColumn::name;
      auto* field = new TextCellEditor(parent);
      field->setFrame(false);
      field->setPlaceholderText(index.data(placeholderRole).toString());
      // Writes on every keystroke. Typing that leaves the text as it was is dropped by
      // ObjectBinding::write's comparison.
      connect(field, &QLineEdit::textEdited, field, [&model, id, name](const QString& typed) {
        ObjectBinding::write(model, id, [&](SimulatedObject& object) {
          (name ? object.name : object.description) = typed.toStdString();
        });
      });
      return field;
    }
    case ObjectColumn::value: {
      auto* field = new ValueField([&model, id](double number) { model.setValue(id, number); }, parent);
      return field;
    }
    // Type, unit, simulation, priority and out-of-service have no in-place editor; click handles
    // them instead.
    default:
      return nullptr;
  }
}

void ObjectTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const SimulatedObject& object = table_.objectAt(index.row());
  if (auto* field = qobject_cast<LiveNumberField*>(editor)) {
    field->setValue(object.instance);
  } else if (auto* value = qobject_cast<ValueField*>(editor)) {
    value->setLocked(ValueCell::lockOf(table_.simulator(), object));
    value->showValue(table_.simulator().displayValue(object));
  } else if (auto* line = dynamic_cast<TextCellEditor*>(editor); line && !line->hasFocus()) {
    line->setText(text(columnOf(index) == ObjectColumn::name ? object.name : object.description));
  }
}

void ObjectTableDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

bool ObjectTableDelegate::eventFilter(QObject* editor, QEvent* event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<ValueField*>(editor) != nullptr) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning false passes Return and Enter on to the value field itself, so the base filter
    // does not commit and close the editor on those keys.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return false;
  }
  return QStyledItemDelegate::eventFilter(editor, event);
}

bool ObjectTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Only the control acts; a click beside it is left to the table, which selects the row.
    if (mouse->button() == Qt::LeftButton &&
        controlRect(option, index).contains(mouse->position().toPoint()) &&
        click(index, option.rect, const_cast<QWidget*>(option.widget))) {
      return true;
    }
  }
  // Space without modifiers flips a switch cell from the keyboard, just like a click.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && isSwitchCell(index) &&
      click(index, option.rect, const_cast<QWidget*>(option.widget))) {
    return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ObjectTableDelegate::isSwitchCell(const QModelIndex& index) const {
  const auto column = columnOf(index);
  return column == ObjectColumn::outOfService ||
         (column == ObjectColumn::value && simulator::isBinary(table_.objectAt(index.row()).kind));
}

QRect ObjectTableDelegate::controlRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Widens the 26 by 14 track by 3 pixels on each side and 4 above and below, which gives a 32 by
  // 22 target.
  if (isSwitchCell(index)) return switchTrack(option.rect).toAlignedRect().adjusted(-3, -4, 3, 4);
  if (columnOf(index) == ObjectColumn::priority) {
    const MarkedText layout = markedText(option, index);
    // The release button covers the priority text and its mark, plus 3 pixels on each side.
    return layout.text.united(layout.markRect).adjusted(-3, 0, 3, 0);
  }
  return option.rect;
}

bool ObjectTableDelegate::click(const QModelIndex& index, const QRect& cell, QWidget* view) {
  const int row = index.row();
  // Works on a copy, because the changes made below can alter the model's list while this runs.
  const SimulatedObject object = table_.objectAt(row);
  SimulatorModel& model = table_.simulator();
  switch (columnOf(index)) {
    case ObjectColumn::type:
      showKindMenu(row, cell, view);
      return true;
    case ObjectColumn::value:
      // Returns false for an analog or locked value. An analog value then goes to its default
      // editing; a locked one does not change.
      if (simulator::isAnalog(object.kind) || ValueCell::lockOf(model, object).locked()) return false;
      if (simulator::isBinary(object.kind)) {
        // Flips a binary value between 0 and 1 based on the value currently displayed: any nonzero
        // value becomes 0.
        model.setValue(object.id, model.displayValue(object) != 0 ? 0 : 1);
      } else {
        showStateMenu(row, cell, view);
      }
      return true;
    case ObjectColumn::unit:
      if (simulator::isAnalog(object.kind)) showUnitMenu(row, cell, view);
      if (simulator::isMultiState(object.kind)) {
        showPopup(new StatesEditor(model, object.id, object.effectiveStateTexts(), view), cell, view);
      }
      // An analog object opens the unit menu and a multi-state object opens the states editor.
      // Only binary objects leave the click unhandled.
      return !simulator::isBinary(object.kind);
    case ObjectColumn::simulation:
      showPopup(new SimulationEditor(model, object, view), cell, view);
      return true;
    case ObjectColumn::priority:
      // Does nothing when no priority is active, so a click on an empty priority cell is not
      // consumed.
      if (!PriorityCell::activePriority(model, object)) return false;
      PriorityCell::releasePriorities(model, object);
      return true;
    case ObjectColumn::outOfService:
      // Goes through ObjectBinding, so the flip applies to whatever the model currently holds
      // under this id.
      ObjectBinding::write(model, object.id, [](SimulatedObject& o) { o.outOfService = !o.outOfService; });
      return true;
    default:
      return false;
  }
}

void ObjectTableDelegate::showKindMenu(int row, const QRect& cell, QWidget* view) {
  auto* menu = new QMenu(view);
  // Each menu deletes itself when closed, so opening one on every click builds up no menus.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const SimulatedObject& object = table_.objectAt(row);
  SimulatorModel& model = table_.simulator();
  const simulator::UUID id = object.id;
  for (const auto kind : simulator::allObjectKinds) {
    const auto type = simulator::objectType(kind).rawValue;
    addChoice(menu,
              text(bacnet::BACnetNames::objectTypeShortName(type) + " · " +
                   bacnet::BACnetNames::objectTypeName(type)),
              kind == object.kind, [&model, id, kind] { model.changeKind(id, kind); });
  }
  menu->popup(view->mapToGlobal(cell.bottomLeft()));
}

void ObjectTableDelegate::showUnitMenu(int row, const QRect& cell, QWidget* view) {
  auto* menu = new QMenu(view);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const SimulatedObject& object = table_.objectAt(row);
  SimulatorModel& model = table_.simulator();
  const simulator::UUID id = object.id;
  // The choices depend on the object's current unit. Picking a unit goes through ObjectBinding, so
  // picking the current unit changes nothing.
  for (const auto units : UnitCell::unitChoices(object.units)) {
    addChoice(menu, text(UnitCell::unitChoiceLabel(units)), units == object.units, [&model, id, units] {
      ObjectBinding::write(model, id, [units](SimulatedObject& o) { o.units = units; });
    });
  }
  menu->popup(view->mapToGlobal(cell.bottomLeft()));
}

void ObjectTableDelegate::showStateMenu(int row, const QRect& cell, QWidget* view) {
  auto* menu = new QMenu(view);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const SimulatedObject& object = table_.objectAt(row);
  SimulatorModel& model = table_.simulator();
  const simulator::UUID id = object.id;
  const auto selected = ValueCell::selectedState(object, model.displayValue(object));
  const auto names = object.effectiveStateTexts();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // States are numbered from 1: the first name is state 1, and that is the value written when it
    // is chosen.
    const int number = static_cast<int>(i) + 1;
    addChoice(menu, text(ValueCell::stateChoiceLabel(number, names[i])), selected == number,
              [&model, id, number] { model.setValue(id, number); });
  }
  menu->popup(view->mapToGlobal(cell.bottomLeft()));
}

void ObjectTableDelegate::showPopup(QWidget* popup, const QRect& cell, QWidget* view) {
  // Sizes the popup before placing it, so placePopup works with its real size below the cell.
  popup->adjustSize();
  placePopup(*popup, QRect(view->mapToGlobal(cell.topLeft()), cell.size()), PopupSide::below);
  popup->show();
}

}  // namespace korvane
