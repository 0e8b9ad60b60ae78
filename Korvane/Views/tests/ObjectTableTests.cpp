// The object table against a real model: rows follow the list without a reset, an open editor
// survives updates, the toolbar and context menu act on the right ids, the conflict marks.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <variant>

#include "Korvane/Views/Table/EmptyTableView.hpp"
#include "Korvane/Views/Table/ObjectTableDelegate.hpp"
#include "Korvane/Views/Table/ValueField.hpp"
#include "Localization/HelpTopic.hpp"
#include "Localization/L10n.hpp"
#include "TableFixture.hpp"
#include "WidgetEvents.hpp"
#include "tests/support/BACnetPeer.hpp"
#include "tests/support/CommandKeyNames.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;

// Each test starts from five analog values, which the tests expect as Object 1 to Object 5 in rows
// 0 to 4. The view's window must be exposed, because focus and clicks delivered through the window
// need it on screen.
class ObjectTable : public testing::TableFixture {
 protected:
  void SetUp() override {
    for (std::uint32_t n = 1; n <= 5; ++n) makeObject(ObjectKind::analogValue, n);
    publish();
    view = makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  QTableView& table() { return *view->table(); }
  QWidget* openEditor(int row, ObjectColumn column) {
    const QModelIndex index = cell(*view, row, column);
    // NoUpdate makes the cell current without touching the selection, so a selection set earlier
    // by a test stays as it was.
    table().selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    table().edit(index);
    QWidget* editor = table().indexWidget(index);
    // When the view reports no widget for the cell, the editor is taken to be whatever widget
    // edit() gave the focus.
    if (editor == nullptr) editor = QApplication::focusWidget();
    editor->setFocus();
    return editor;
  }
  // Returns the names in the model's order, the simplest view of which rows exist after deletes
  // and duplicates.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& object : model.objects()) result.push_back(object.name);
    return result;
  }

  std::unique_ptr<ObjectTableView> view;
};

TEST_F(ObjectTable, AnOpenEditorKeepsItsTextAndFocusWhileTheListAndLiveValuesChange) {
  // Rows 1 and 3 are selected while row 2 is edited, so the selection and the editor's row can be
  // told apart.
  view->setSelection({objects[1].id, objects[3].id});
  auto* field = qobject_cast<ValueField*>(openEditor(2, ObjectColumn::value));
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, "42");
  // Any reset would drop the open editor and the selection, so every change below must arrive as
  // row or data signals.
  QSignalSpy resets(&view->tableModel(), &QAbstractItemModel::modelReset);

  model.setValue(objects[0].id, 7);  // another row changes
  model.setValue(objects[2].id, 9);  // the row itself changes (a client write)
  emit model.liveChanged(LiveChange{.everything = true, .objects = {}});  // a batch of live values
  model.addObject(ObjectKind::analogInput, objects[0].id);                // a row is inserted above
  model.deleteObjects({objects[4].id});                                   // a row is removed below

  EXPECT_EQ(resets.count(), 0);
  ASSERT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(field->text(), QStringLiteral("42"));
  // addObject placed the new row right after row 0, so objects[2] moved from row 2 to row 3.
  EXPECT_EQ(view->tableModel().objectAt(3).id, objects[2].id) << "the editor's row moved down by one";
  EXPECT_EQ(view->selection(), (std::set{objects[1].id, objects[3].id}));

  // Return commits the typed text to the object the editor belongs to, wherever its row has moved.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(model.object(objects[2].id)->value, 42);

  // A text that is no number turns the open field red and leaves it open.
  field->selectAll();
  QTest::keyClicks(field, "abc");
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();
  // The field stays open and marked invalid, and the stored value keeps 42.
  EXPECT_TRUE(field->isInvalid());
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(model.object(objects[2].id)->value, 42);
}

// No Return is pressed, because each keystroke already writes the name.
TEST_F(ObjectTable, EditsGoToTheObjectByIdKeystrokeByKeystroke) {
  auto* name = qobject_cast<QLineEdit*>(openEditor(1, ObjectColumn::name));
  ASSERT_NE(name, nullptr);
  name->selectAll();
  QTest::keyClicks(name, "Fan");
  EXPECT_EQ(model.object(objects[1].id)->name, "Fan");
  model.deleteObjects({objects[1].id});
  // The editor is still open on a deleted object, and typing into it must not rename whichever
  // object now fills its row.
  QTest::keyClicks(name, "s");  // the row is gone: the edit is dropped
  EXPECT_EQ(names(), (std::vector<std::string>{"Object 1", "Object 3", "Object 4", "Object 5"}));
}

TEST_F(ObjectTable, TheNumberFieldClampsToTheInstanceRange) {
  auto* number = qobject_cast<QLineEdit*>(openEditor(0, ObjectColumn::number));
  ASSERT_NE(number, nullptr);
  // Typed text is clamped before it is stored: -5 becomes 0 and 5000000 becomes 4194303, which is
  // 2^22 - 1, the largest BACnet instance number. selectAll makes each typed text replace the
  // previous one.
  for (const auto& [typed, stored] : std::vector<std::pair<const char*, std::uint32_t>>{
           {"-5", 0}, {"5000000", 4194303}, {"4194303", 4194303}, {"12", 12}}) {
    number->selectAll();
    QTest::keyClicks(number, typed);
    EXPECT_EQ(model.object(objects[0].id)->instance, stored) << typed;
  }
}

// Delete and Ctrl+Delete delete the selected objects from the table, and only the next character
// or word from a text field.
TEST_F(ObjectTable, DeleteAndCtrlDeleteDeleteOnlyWhileTheTableHasTheFocus) {
  view->setSelection({objects[0].id});
  auto* name = qobject_cast<QLineEdit*>(openEditor(1, ObjectColumn::name));
  ASSERT_NE(name, nullptr);
  // With the cursor at the start, Delete removes the O of Object 2, then Ctrl+Delete removes the
  // word up to 2. Each change is written to the object at once.
  name->setCursorPosition(0);
  QTest::keyClick(name, Qt::Key_Delete);
  EXPECT_EQ(model.objects().size(), 5u) << "in a text field Delete deletes a character";
  EXPECT_EQ(model.object(objects[1].id)->name, "bject 2");
  QTest::keyClick(name, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(model.objects().size(), 5u) << "in a text field Ctrl+Delete deletes a word";
  EXPECT_EQ(model.object(objects[1].id)->name, "2");

  for (const auto modifiers :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    SCOPED_TRACE(modifiers == Qt::NoModifier ? "Delete" : "Ctrl+Delete");
    // The list is read afresh on each pass, because the first pass has already deleted two
    // objects.
    const std::vector<simulator::SimulatedObject> before = model.objects();
    table().setFocus();
    view->setSelection({before[0].id, before[2].id});
    // The key goes to the table itself, not to the name field that is still open.
    QTest::keyClick(&table(), Qt::Key_Delete, modifiers);
    EXPECT_EQ(model.objects().size(), before.size() - 2);
    EXPECT_EQ(model.object(before[0].id), nullptr);
    EXPECT_EQ(model.object(before[2].id), nullptr);
    EXPECT_NE(model.object(before[1].id), nullptr);
    EXPECT_TRUE(view->selection().empty());
  }
}

// The help's shortcut table names the keys that delete objects in the table as the platform names
// them, and each key it names deletes the selected object when pressed in the table.
TEST_F(ObjectTable, TheHelpNamesTheKeysThatDelete) {
  // The shortcuts topic is expected last, with its key table as its first block.
  const l10n::HelpTopic topic = l10n::Help::topics(actions.keys(), l10n::Language::en).back();
  ASSERT_EQ(topic.id, "shortcuts");
  const auto& rows = std::get<l10n::HelpBlock::Table>(topic.blocks.at(0).content).rows;
  const auto row = std::find_if(rows.begin(), rows.end(), [](const l10n::HelpRow& candidate) {
    return candidate.value == "Delete the selected objects";
  });
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(row->key, korvane::testing::commandKeyNames(l10n::Language::en).deleteObjects);
  const QStringList named =
      QString::fromStdString(row->key).split(QString::fromUtf8(l10n::CommandKeys::separator));
  for (const QString& name : named) {
    SCOPED_TRACE(name.toStdString());
    const QKeySequence keys = QKeySequence::fromString(name, QKeySequence::NativeText);
    ASSERT_EQ(keys.count(), 1);
    const std::vector<simulator::SimulatedObject> before = model.objects();
    table().setFocus();
    // Row 1 is taken from the current list, so each key deletes a different object.
    view->setSelection({before[1].id});
    QTest::keyClick(&table(), keys[0].key(), keys[0].keyboardModifiers());
    EXPECT_EQ(model.objects().size(), before.size() - 1);
    EXPECT_EQ(model.object(before[1].id), nullptr);
  }
}

TEST_F(ObjectTable, ObjectAddsAfterTheSelectionAndSelectsTheNewRow) {
  view->setSelection({});
  view->objectButton()->click();
  EXPECT_EQ(model.objects().back().kind, ObjectKind::analogInput);
  // With nothing selected, the new analog input goes to the end and becomes the only selection.
  EXPECT_EQ(view->selection(), std::set{model.objects().back().id});

  view->setSelection({objects[1].id, objects[4].id});
  // The anchor is the first id in the std::set, which is ordered by id rather than by row. The new
  // object is expected in the row right after the anchor.
  const auto anchor = *view->selection().begin();
  view->objectButton()->click();
  const int anchorRow = view->tableModel().rowOf(anchor);
  const auto& added = view->tableModel().objectAt(anchorRow + 1);
  // An analog value is expected, the kind of every object selected here.
  EXPECT_EQ(added.kind, ObjectKind::analogValue);
  EXPECT_EQ(view->selection(), std::set{added.id});
}

TEST_F(ObjectTable, ContextMenuActsOnTheClickedRowOrTheSelection) {
  view->setSelection({objects[0].id, objects[1].id});
  // Row 3 is outside the selection of rows 0 and 1, so the menu acts on its object alone.
  EXPECT_EQ(view->contextMenuIDs(3), std::set{objects[3].id});
  // Action 1 is delete, the same entry the right-click test confirms by its text.
  view->contextMenu(view->contextMenuIDs(3))->actions().at(1)->trigger();
  EXPECT_EQ(view->selection(), (std::set{objects[0].id, objects[1].id})) << "the selection stays";
  EXPECT_EQ(model.objects().size(), 4u);

  view->contextMenu(view->contextMenuIDs(0))->actions().at(0)->trigger();  // duplicate both
  // Each copy lands right after its original.
  EXPECT_EQ(names(), (std::vector<std::string>{"Object 1", "Object 1", "Object 2", "Object 2", "Object 3",
                                               "Object 5"}));
  // Delete from row 0 removes two objects, taking the list from six to four, and leaves nothing
  // selected.
  view->contextMenu(view->contextMenuIDs(0))->actions().at(1)->trigger();
  EXPECT_TRUE(view->selection().empty());
  EXPECT_EQ(model.objects().size(), 4u);
}

// Clicks as the window system delivers them: a right-click also raises the context menu. A
// right-click on a row outside the selection acts on that row alone and leaves the selection as
// it was; on a selected row it acts on the whole selection.
TEST_F(ObjectTable, TheContextMenuOfARightClickActsOnTheClickedRowOrTheSelection) {
  struct Case {
    const char* name;
    int rightClickedRow;
    std::vector<std::string> names;
    std::vector<int> selectedAfter;  // indexes into `objects`
  };
  for (const Case& c :
       {Case{"outside the selection", 1, {"Object 1", "Object 3", "Object 4", "Object 5"}, {0, 2}},
        Case{"on a selected row", 2, {"Object 2", "Object 4", "Object 5"}, {}}}) {
    SCOPED_TRACE(c.name);
    // publish puts back the five fixture objects for each case, which is why the second case ends
    // with three names.
    publish();
    // The case before leaves rows 0 and 2 selected, and a click on a row that is already selected
    // starts renaming it instead of selecting it; each case builds its selection from nothing.
    view->setSelection({});
    const auto rowPoint = [&](int row) {
      const QRect rect = table().visualRect(cell(*view, row, ObjectColumn::name));
      // clickInWindow takes points in the view's coordinates, so cell centres are mapped out of
      // the viewport, which lies below the header.
      return table().viewport()->mapTo(view.get(), rect.center());
    };
    clickInWindow(view.get(), rowPoint(0));
    // Ctrl adds row 2 to the selection without dropping row 0.
    clickInWindow(view.get(), rowPoint(2), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(view->selection(), (std::set{objects[0].id, objects[2].id}));

    clickInWindow(view.get(), rowPoint(c.rightClickedRow), Qt::RightButton);
    EXPECT_EQ(view->selection(), (std::set{objects[0].id, objects[2].id}))
        << "a right-click keeps the selection";
    // The open context menu is the active popup, and its delete entry is clicked with the mouse as
    // a user would click it.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the context menu opens";
    QAction* remove = menu->actions().at(1);
    // The text check confirms that index 1 is the delete entry before it is clicked.
    ASSERT_EQ(remove->text().toStdString(), l10n::Table::deleteObject());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
    QApplication::processEvents();

    EXPECT_EQ(names(), c.names);
    std::set<simulator::UUID> expected;
    for (const int i : c.selectedAfter) expected.insert(objects[i].id);
    EXPECT_EQ(view->selection(), expected);
  }
}

TEST_F(ObjectTable, TheEmptyViewsObjectButtonAddsAnAnalogInputAndSelectsNothing) {
  // Clearing the document's objects brings up the empty view with its own object button.
  parts.document().setObjects({});
  table().setFocus();
  QPushButton* button = view->emptyView()->objectButton();
  ASSERT_TRUE(button->isVisible());
  // The click is delivered through the window at the button's centre, mapped into the view's
  // coordinates.
  clickInWindow(view.get(), button->mapTo(view.get(), button->rect().center()));
  QApplication::processEvents();
  ASSERT_EQ(model.objects().size(), 1u);
  EXPECT_EQ(model.objects()[0].kind, ObjectKind::analogInput);
  EXPECT_TRUE(view->selection().empty());
}

TEST_F(ObjectTable, ConflictMarksTheLaterObjectsAndTheToolbar) {
  // A row counts as marked when its number cell has a tooltip, and conflictRole must agree with
  // that on every row.
  const auto marked = [&] {
    std::vector<bool> result;
    for (int row = 0; row < view->tableModel().rowCount(); ++row) {
      const QModelIndex number = cell(*view, row, ObjectColumn::number);
      EXPECT_EQ(number.data(conflictRole).toBool(), !number.data(Qt::ToolTipRole).isNull()) << row;
      result.push_back(!number.data(Qt::ToolTipRole).isNull());
    }
    return result;
  };
  EXPECT_FALSE(view->conflictLabel()->isVisibleTo(view.get()));
  // Object 4 now shares number 1 with Object 1, so only the later object, in row 3, is marked and
  // the toolbar label shows.
  objects[3].instance = 1;
  publish();
  EXPECT_EQ(marked(), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_TRUE(view->conflictLabel()->isVisibleTo(view.get()));
  // A third object with number 1 marks row 4 as well, while row 0 stays unmarked as the first.
  objects[4].instance = 1;
  publish();
  EXPECT_EQ(marked(), (std::vector<bool>{false, false, false, true, true}));
  // Distinct numbers again clear every mark and hide the label.
  objects[3].instance = 4;
  objects[4].instance = 5;
  publish();
  EXPECT_EQ(marked(), (std::vector<bool>(5, false)));
  EXPECT_FALSE(view->conflictLabel()->isVisibleTo(view.get()));
}

TEST_F(ObjectTable, ToolbarFollowsSelectionAndListAndTheEmptyViewShowsWhileEmpty) {
  // With nothing selected, duplicate and delete are off.
  EXPECT_FALSE(view->duplicateButton()->isEnabled());
  EXPECT_FALSE(view->deleteButton()->isEnabled());
  view->setSelection({objects[0].id});
  EXPECT_TRUE(view->deleteButton()->isEnabled());
  EXPECT_FALSE(view->emptyView()->isVisible());
  parts.document().setObjects({});
  EXPECT_FALSE(view->csvButton()->isEnabled());
  EXPECT_TRUE(view->emptyView()->isVisible());
  view->emptyView()->objectButton()->click();
  ASSERT_EQ(model.objects().size(), 1u);
  EXPECT_EQ(model.objects()[0].kind, ObjectKind::analogInput);
  EXPECT_TRUE(view->selection().empty());
  EXPECT_FALSE(view->emptyView()->isVisible());

  parts.document().setObjects({});
  // Loading the example replaces both the objects and the port text, and the nonsense text shows
  // that the port really is set.
  model.setPortText("nonsense");
  view->emptyView()->loadExampleButton()->click();
  EXPECT_EQ(model.objects().size(), SimulatorProject::example().objects.size());
  EXPECT_EQ(model.portText(), portText(47809));
}

TEST_F(ObjectTable, ClicksOnSwitchesMenusAndButtonsWriteByObjectId) {
  // Row 0 becomes a binary value and row 1 an analog output with units 62, which the unit menu
  // must show as checked.
  objects[0].kind = ObjectKind::binaryValue;
  objects[1].kind = ObjectKind::analogOutput;
  objects[1].units = 62;
  publish();
  auto& delegate = view->delegate();
  const auto click = [&](int row, ObjectColumn column) {
    const QModelIndex index = cell(*view, row, column);
    // delegate.click reports whether the click did something in that cell.
    return delegate.click(index, table().visualRect(index), table().viewport());
  };
  EXPECT_TRUE(click(0, ObjectColumn::value));
  // The click flips the binary value from 0 to 1, which the cell shows as active.
  EXPECT_EQ(model.object(objects[0].id)->value, 1);
  EXPECT_EQ(cell(*view, 0, ObjectColumn::value).data().toString(), QStringLiteral("active"));
  EXPECT_TRUE(click(0, ObjectColumn::outOfService));
  EXPECT_TRUE(model.object(objects[0].id)->outOfService);
  EXPECT_FALSE(click(0, ObjectColumn::unit)) << "a binary object has no unit";
  // Without a unit, the cell shows an en dash.
  EXPECT_EQ(cell(*view, 0, ObjectColumn::unit).data().toString(), QStringLiteral("\u2013"));
  EXPECT_FALSE(click(0, ObjectColumn::priority)) << "nothing commands it";

  EXPECT_TRUE(click(1, ObjectColumn::unit));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  // The menu must have 23 entries, one of them checked for the current unit.
  ASSERT_EQ(actions.size(), 23);
  const auto checked =
      std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->isChecked(); });
  ASSERT_NE(checked, actions.end());
  EXPECT_EQ((*checked)->text(), QStringLiteral("°C · degrees-celsius"));
  // Choosing entry 7 writes units 54 to the object by its id.
  actions.at(7)->trigger();
  menu->close();
  EXPECT_EQ(model.object(objects[1].id)->units, 54u);
}

// A click on the switch flips it; a click in the cell's empty part selects the row and flips
// nothing; Space on the focused cell flips it.
TEST_F(ObjectTable, OnlyTheSwitchItselfTogglesAndSpaceTogglesTheFocusedCell) {
  objects[1].kind = ObjectKind::binaryValue;
  publish();
  struct Case {
    const char* name;
    ObjectColumn column;
    std::function<bool()> on;
  };
  const auto id = objects[1].id;
  const std::vector<Case> cases{
      {"binary value", ObjectColumn::value, [&] { return model.object(id)->value != 0; }},
      {"out of service", ObjectColumn::outOfService, [&] { return model.object(id)->outOfService; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 3 is selected first, so a click on row 1 shows up as a change of selection.
    view->setSelection({objects[3].id});
    const QRect rect = table().visualRect(cell(*view, 1, c.column));
    // A point 3 pixels inside the right edge is in the cell's empty part, away from the switch.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 3, rect.center().y()));
    EXPECT_FALSE(c.on()) << "a click beside the switch";
    EXPECT_EQ(view->selection(), std::set{id}) << "selects the row";

    // A point 19 pixels from the left edge lands on the switch.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 19, rect.center().y()));
    EXPECT_TRUE(c.on()) << "a click on the switch";

    table().setFocus();
    table().setCurrentIndex(cell(*view, 1, c.column));
    // Space on the focused cell flips the value back off.
    QTest::keyClick(&table(), Qt::Key_Space);
    EXPECT_FALSE(c.on()) << "Space on the focused cell";
  }
}

// A click on a menu cell or a popup cell opens it beside the cell, never over it: the cell's
// rectangle is taken where the table paints it, in the viewport below the header.
TEST_F(ObjectTable, MenusAndPopupsOpenBesideTheCellTheyCameFrom) {
  objects[1].kind = ObjectKind::analogOutput;
  objects[1].units = 62;
  publish();
  for (const ObjectColumn column : {ObjectColumn::unit, ObjectColumn::simulation}) {
    SCOPED_TRACE(static_cast<int>(column));
    // visualRect is in viewport coordinates, which start below the header, so the on-screen
    // rectangle is built from the viewport too.
    const QRect rect = table().visualRect(cell(*view, 1, column));
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rect.center());
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    const QRect onScreen(table().viewport()->mapToGlobal(rect.topLeft()), rect.size());
    // The popup's top must be at or below the cell's bottom on screen.
    EXPECT_GE(popup->geometry().top(), onScreen.bottom()) << "covers the cell";
    popup->close();
  }
}

// Keys typed right after the click that opens an editor go into its first field, through the
// window as the window system delivers them.
TEST_F(ObjectTable, TheStatesAndSimulationEditorsTakeTheKeysTypedRightAfterTheClick) {
  // A multi-state value's unit column holds its state texts, so a click there opens the states
  // editor.
  objects[0].kind = ObjectKind::multiStateValue;
  // A ramp from 0 to 100 gives the simulation editor a minimum of 0 for the typed 25 to replace.
  objects[1].simulation = {
      .kind = simulator::Simulation::Kind::ramp, .minimum = 0, .maximum = 100, .period = 10};
  publish();
  const auto openWithAClick = [&](int row, ObjectColumn column) {
    const QRect rect = table().visualRect(cell(*view, row, column));
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rect.center());
    return QApplication::activePopupWidget();
  };
  // Keys go to the popup's window, as the window system delivers them, rather than to a widget
  // inside it.
  const auto type = [](QWidget* popup, const std::vector<std::variant<char, Qt::Key>>& keys) {
    for (const auto& key : keys) {
      if (std::holds_alternative<char>(key))
        QTest::keyClick(popup->windowHandle(), std::get<char>(key));
      else
        QTest::keyClick(popup->windowHandle(), std::get<Qt::Key>(key));
    }
  };

  QWidget* states = openWithAClick(0, ObjectColumn::unit);
  ASSERT_NE(states, nullptr);
  // Return comes first, then Auto, and the last state text must read Auto.
  type(states, {Qt::Key_Return, 'A', 'u', 't', 'o'});
  ASSERT_FALSE(model.object(objects[0].id)->stateTexts.empty());
  EXPECT_EQ(model.object(objects[0].id)->stateTexts.back(), "Auto");
  states->close();

  QWidget* simulation = openWithAClick(1, ObjectColumn::simulation);
  ASSERT_NE(simulation, nullptr);
  type(simulation, {'2', '5', Qt::Key_Return});
  EXPECT_EQ(model.object(objects[1].id)->simulation.minimum, 25) << "the minimum, its old text replaced";
  simulation->close();
}

TEST_F(ObjectTable, AnEmptyNameShowsItsPlaceholderInTheCell) {
  objects[0].name.clear();
  publish();
  const QRect rect = table().visualRect(cell(*view, 0, ObjectColumn::name));
  // The delegate paints into a transparent image of the cell's size, so any drawn pixel has an
  // alpha above 0.
  QImage image(rect.size(), QImage::Format_ARGB32);
  const auto render = [&] {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&table());
    option.rect = QRect(QPoint(0, 0), rect.size());
    view->delegate().paint(&painter, option, cell(*view, 0, ObjectColumn::name));
  };
  render();
  const QColor text = table().palette().color(QPalette::Text);
  int placeholderPixels = 0;
  int textPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      placeholderPixels += pixel.alpha() > 0;
      // A pixel counts as text only when it is fully opaque and exactly the palette's text colour,
      // so a placeholder drawn fainter never matches.
      textPixels += pixel.alpha() == 255 && pixel.rgb() == text.rgb();
    }
  }
  // How well it reads on the table's grounds is measured with the desktop's schemes.
  EXPECT_GT(placeholderPixels, 5) << "the placeholder is drawn";
  EXPECT_EQ(textPixels, 0) << "fainter than the text";
  EXPECT_EQ(cell(*view, 0, ObjectColumn::name).data().toString(), QString()) << "the name itself stays empty";
  // The placeholder comes from placeholderRole, not from the display data.
  EXPECT_EQ(cell(*view, 0, ObjectColumn::name).data(placeholderRole).toString().toStdString(),
            l10n::Table::name());
  auto* name = qobject_cast<QLineEdit*>(openEditor(0, ObjectColumn::name));
  ASSERT_NE(name, nullptr);
  // The editor offers the same placeholder.
  EXPECT_EQ(name->placeholderText().toStdString(), l10n::Table::name());
}

// Qt's own checks of the item model, while rows come and go, cells are edited through setData and
// the running device reports live values.
TEST_F(ObjectTable, TheItemModelKeepsQtsRulesThroughEditsAndLiveValues) {
  // The list is static because a message handler is a plain function pointer, and its lambda
  // cannot capture.
  static QStringList failures;
  failures.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // Only non-debug messages in the qt.modeltest category count as failures, and all other
        // messages are ignored while this handler is installed.
        if (type != QtDebugMsg && QByteArray(context.category).startsWith("qt.modeltest"))
          failures << message;
      });
  auto& table = view->tableModel();
  // Warning mode makes the tester report broken rules as log messages, which the handler above
  // collects, instead of stopping the test.
  QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::Warning);
  const auto at = [&](const simulator::UUID& id, ObjectColumn column) {
    return table.index(table.rowOf(id), int(column));
  };

  // Rows are added, duplicated and removed, then setData is used on every column, and each call is
  // expected to succeed.
  const auto added = model.addObject(ObjectKind::binaryValue, objects[1].id);
  model.duplicateObjects({objects[3].id, added});
  model.deleteObjects({objects[0].id, objects[4].id});
  EXPECT_TRUE(table.setData(at(added, ObjectColumn::name), QStringLiteral("Pump")));
  EXPECT_TRUE(table.setData(at(added, ObjectColumn::value), true));
  EXPECT_TRUE(table.setData(at(added, ObjectColumn::outOfService), true));
  EXPECT_TRUE(table.setData(at(objects[2].id, ObjectColumn::number), qint64(-4)));
  EXPECT_TRUE(table.setData(at(objects[2].id, ObjectColumn::type), qint64(ObjectKind::multiStateValue)));
  EXPECT_TRUE(table.setData(at(objects[2].id, ObjectColumn::unit), QStringList{"Off", "On"}));
  // The simulation kind goes in through simulationKindRole, not the edit role.
  EXPECT_TRUE(table.setData(at(objects[3].id, ObjectColumn::simulation),
                            int(simulator::Simulation::Kind::ramp), simulationKindRole));
  auto reordered = model.objects();
  std::reverse(reordered.begin(), reordered.end());
  // Reversing the whole list through the document moves every row at once.
  parts.document().setObjects(reordered);

  // A free port lets the device start, and one simulation tick then produces live values to wait
  // for.
  model.setPortText(std::to_string(bacnet::test::freePort()));
  model.start();
  ASSERT_TRUE(model.isRunning());
  parts.run().simulationTick();
  EXPECT_TRUE(processEventsUntil([&] { return !parts.run().live().empty(); }));
  // objects[3] now has a ramp simulation, so setData on its value is refused.
  EXPECT_FALSE(table.setData(at(objects[3].id, ObjectColumn::value), 5.0)) << "a simulated value is locked";
  model.stop();
  // The previous handler is restored before any check, so a failed expectation cannot leave this
  // one installed.
  qInstallMessageHandler(previous);

  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
  const auto* pump = model.object(added);
  ASSERT_NE(pump, nullptr);
  EXPECT_EQ(pump->name, "Pump");
  EXPECT_EQ(pump->value, 1);
  EXPECT_TRUE(pump->outOfService);
  const auto* changed = model.object(objects[2].id);
  EXPECT_EQ(changed->kind, ObjectKind::multiStateValue);
  EXPECT_EQ(changed->stateTexts, (std::vector<std::string>{"Off", "On"}));
  EXPECT_EQ(model.object(objects[3].id)->simulation.kind, simulator::Simulation::Kind::ramp);
}

}  // namespace
}  // namespace korvane
