// The object table's cell rules on their own, without a model or a display: what each cell says
// and offers for each kind of object and run state, the labels, the clamps and the defaults; what
// writing a cell asks of the application and which cells a change repaints.

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Model/ObjectColumns.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using Kind = simulator::Simulation::Kind;

// Every object made here has instance 7, which the number cell reads back as "7". It has no state
// texts; a multi-state object without texts reads as three default states named "State n". All
// other fields keep SimulatedObject's defaults.
SimulatedObject objectOf(ObjectKind kind, Kind simulation = Kind::none) {
  SimulatedObject object;
  object.kind = kind;
  object.instance = 7;
  object.simulation.kind = simulation;
  return object;
}

// When the value cell is locked, by whom, and what it then looks like.
struct ValueCase {
  const char* name;
  SimulatedObject object;
  CellContext context;
  // The cases write this as a pair: {true, false} where a simulation runs, {false, true} where a
  // live priority commands the value, and {false, false} otherwise.
  ValueLock lock;
  CellTone tone;
  CellLook look;
  CellAction action;
  std::string text;
  // An empty tooltip means the cell offers none.
  std::string tooltip;
};

// Names the case in test output and in the test list.
void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.name;
}

// One test instance per ValueCase; PrintTo gives each instance its case name.
class ValueCellRules : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueCellRules, LockToneAndControlFollowTheKindAndTheRunState) {
  const ValueCase& c = GetParam();
  // The lock rule alone and the value column's read must agree: the cell is locked exactly when
  // lockOf says so.
  EXPECT_EQ(ObjectCellRules::lockOf(c.object, c.context), c.lock);
  const ObjectCell cell = columnLayout(ObjectColumn::value).read(c.object, c.context);
  EXPECT_EQ(cell.locked, c.lock.locked());
  EXPECT_EQ(cell.tone, c.tone);
  EXPECT_EQ(cell.look, c.look);
  EXPECT_EQ(cell.action, c.action);
  EXPECT_EQ(cell.text, c.text);
  EXPECT_EQ(cell.tooltip, c.tooltip);
}

// Stopped: not running, no live priority, display value 1. Being stopped leaves a simulated value
// unlocked.
const CellContext stopped{.running = false, .livePriority = {}, .displayValue = 1, .conflicting = false};
// Running with the same display value, so only the run state differs from stopped. A simulated
// object's value is locked here.
const CellContext running{.running = true, .livePriority = {}, .displayValue = 1, .conflicting = false};
// Running with live priority 8 and display value 0. The 8 comes back as the priority cell's text
// and help, and the 0 as the value text "0" or the binary "inactive".
const CellContext commanded{.running = true, .livePriority = 8, .displayValue = 0, .conflicting = false};

// Analog cells edit as text, binary cells toggle, and multi-state cells open a menu from a picker.
// A running simulation turns the analog tone to accent, while the multi-state picker keeps its
// normal tone. A commanded value shows the accent tone whatever locks it. In the last case the
// display value 0 is below the first state, so the text is empty.
INSTANTIATE_TEST_SUITE_P(Cases, ValueCellRules,
                         ::testing::Values(ValueCase{"AnalogStopped",
                                                     objectOf(ObjectKind::analogValue, Kind::ramp),
                                                     stopped,
                                                     {false, false},
                                                     CellTone::normal,
                                                     CellLook::text,
                                                     CellAction::edit,
                                                     "1",
                                                     l10n::Table::valueHelp()},
                                           ValueCase{"AnalogSimulatedWhileRunning",
                                                     objectOf(ObjectKind::analogValue, Kind::ramp),
                                                     running,
                                                     {true, false},
                                                     CellTone::accent,
                                                     CellLook::text,
                                                     CellAction::edit,
                                                     "1",
                                                     l10n::Table::simulatedValueHelp()},
                                           ValueCase{"AnalogCommanded",
                                                     objectOf(ObjectKind::analogOutput),
                                                     commanded,
                                                     {false, true},
                                                     CellTone::accent,
                                                     CellLook::text,
                                                     CellAction::edit,
                                                     "0",
                                                     l10n::Table::valueHelp()},
                                           ValueCase{"BinaryActive",
                                                     objectOf(ObjectKind::binaryValue),
                                                     stopped,
                                                     {false, false},
                                                     CellTone::normal,
                                                     CellLook::toggle,
                                                     CellAction::toggle,
                                                     "active",
                                                     ""},
                                           ValueCase{"BinaryCommandedInactive",
                                                     objectOf(ObjectKind::binaryOutput),
                                                     commanded,
                                                     {false, true},
                                                     CellTone::accent,
                                                     CellLook::toggle,
                                                     CellAction::toggle,
                                                     "inactive",
                                                     ""},
                                           ValueCase{"MultiStateSimulatedKeepsThePickersColour",
                                                     objectOf(ObjectKind::multiStateValue, Kind::counter),
                                                     running,
                                                     {true, false},
                                                     CellTone::normal,
                                                     CellLook::picker,
                                                     CellAction::menu,
                                                     "1 · State 1",
                                                     l10n::Table::simulatedValueHelp()},
                                           ValueCase{"MultiStateWithoutAState",
                                                     objectOf(ObjectKind::multiStateInput),
                                                     commanded,
                                                     {false, true},
                                                     CellTone::normal,
                                                     CellLook::picker,
                                                     CellAction::menu,
                                                     "",
                                                     ""}));

TEST(ObjectCells, TheBinaryStateIsThePositionNotTheText) {
  const auto object = objectOf(ObjectKind::binaryInput);
  // The on position follows the display value, not the text: only 0 is off, and any other number,
  // including -3, is on.
  for (const auto& [value, on] : {std::pair{0.0, false}, {1.0, true}, {-3.0, true}}) {
    CellContext context = stopped;
    context.displayValue = value;
    EXPECT_EQ(columnLayout(ObjectColumn::value).read(object, context).on, on) << value;
  }
  // The out-of-service cell reads the flag as its on position and toggles it.
  auto outOfService = object;
  outOfService.outOfService = true;
  EXPECT_TRUE(columnLayout(ObjectColumn::outOfService).read(outOfService, stopped).on);
  EXPECT_EQ(columnLayout(ObjectColumn::outOfService).read(outOfService, stopped).action, CellAction::toggle);
}

TEST(ObjectCells, UnitPriorityNumberAndSimulationCellsSayWhatTheyOffer) {
  const auto analog = [] {
    auto object = objectOf(ObjectKind::analogInput);
    object.units = 62;
    return object;
  }();
  const auto unit = columnLayout(ObjectColumn::unit).read(analog, stopped);
  // Units 62 are labelled with symbol and name, and the cell offers the unit menu.
  EXPECT_EQ(unit.text, "°C · degrees-celsius");
  EXPECT_EQ(unit.action, CellAction::menu);

  // Binary objects have no unit: the cell shows the dash in the tertiary tone and offers nothing.
  const auto binaryUnit = columnLayout(ObjectColumn::unit).read(objectOf(ObjectKind::binaryValue), stopped);
  EXPECT_EQ(binaryUnit.text, ObjectCellRules::dash);
  EXPECT_EQ(binaryUnit.tone, CellTone::tertiary);
  EXPECT_EQ(binaryUnit.action, CellAction::none);

  // For a multi-state object the unit column shows how many states it has (three by default) and
  // opens the states editor.
  const auto states = columnLayout(ObjectColumn::unit).read(objectOf(ObjectKind::multiStateValue), stopped);
  EXPECT_EQ(states.text, l10n::Table::states(3));
  EXPECT_EQ(states.action, CellAction::statesEditor);
  EXPECT_EQ(states.tone, CellTone::accent);

  // While running with no live priority there is nothing to release, so the cell shows the dash.
  // With priority 8 it shows "8", a release symbol and the help for that priority.
  const auto released = columnLayout(ObjectColumn::priority).read(analog, running);
  EXPECT_EQ(released.text, ObjectCellRules::dash);
  EXPECT_EQ(released.action, CellAction::none);
  const auto priority = columnLayout(ObjectColumn::priority).read(analog, commanded);
  EXPECT_EQ(priority.text, "8");
  EXPECT_EQ(priority.action, CellAction::release);
  EXPECT_EQ(priority.symbol, "xmark.circle.fill");
  EXPECT_EQ(priority.tooltip, l10n::Table::priorityHelp(8));

  // Only a conflicting context adds the warning symbol and the duplicate help to the number cell;
  // otherwise it has no symbol.
  CellContext conflicting = stopped;
  conflicting.conflicting = true;
  const auto number = columnLayout(ObjectColumn::number).read(analog, conflicting);
  EXPECT_EQ(number.text, "7");
  EXPECT_EQ(number.symbolTone, CellTone::warning);
  EXPECT_EQ(number.tooltip, l10n::Table::duplicateObjectsHelp());
  EXPECT_TRUE(columnLayout(ObjectColumn::number).read(analog, stopped).symbol.empty());

  // With no simulation the cell is secondary in tone. A ramp shows the accent tone and its chart
  // symbol, and the cell opens the simulation editor.
  EXPECT_EQ(columnLayout(ObjectColumn::simulation).read(analog, stopped).tone, CellTone::secondary);
  const auto ramp =
      columnLayout(ObjectColumn::simulation).read(objectOf(ObjectKind::analogValue, Kind::ramp), stopped);
  EXPECT_EQ(ramp.tone, CellTone::accent);
  EXPECT_EQ(ramp.symbol, "chart.line.uptrend.xyaxis");
  EXPECT_EQ(ramp.action, CellAction::simulationEditor);

  EXPECT_EQ(columnLayout(ObjectColumn::name).read(analog, stopped).placeholder, l10n::Table::name());
}

TEST(ObjectCells, MenusListTheirChoices) {
  // The type menu lists nine kinds, from analog input first to multi-state value last, each
  // labelled abbreviation · name.
  const auto type = columnLayout(ObjectColumn::type).choices(objectOf(ObjectKind::analogInput));
  ASSERT_EQ(type.size(), 9u);
  EXPECT_EQ(type.front().label, "AI · analog-input");
  EXPECT_EQ(type.back().label, "MSV · multi-state-value");
  auto named = objectOf(ObjectKind::multiStateValue);
  named.stateTexts = {"Off", "Low", "High"};
  // Multi-state choices are numbered from 1 in the order of the state texts; each choice's value
  // is its state number.
  EXPECT_EQ(columnLayout(ObjectColumn::value).choices(named),
            (std::vector<CellChoice>{{"1 · Off", 1}, {"2 · Low", 2}, {"3 · High", 3}}));
  EXPECT_TRUE(columnLayout(ObjectColumn::value).choices(objectOf(ObjectKind::analogValue)).empty());
  EXPECT_TRUE(columnLayout(ObjectColumn::unit).choices(objectOf(ObjectKind::binaryValue)).empty());
}

// A double is shown as the text of its single-precision value, so 0.1 reads the same whether it
// was held as a double or a float. Parsing accepts a comma as the decimal mark.
TEST(ValueText, IsTheSinglePrecisionTextOfTheLog) {
  EXPECT_EQ(ObjectCellRules::valueText(0.1), ObjectCellRules::valueText(static_cast<double>(0.1f)));
  EXPECT_EQ(ObjectCellRules::parseNumber("21,5"), 21.5);
}

TEST(SelectedState, OnlyANumberOfAStateSelectsIt) {
  const auto object = objectOf(ObjectKind::multiStateValue);  // three default states
  // With three states, 1 selects state 1 and 3.9 selects state 3. 4 lies past the last state and
  // 0.5 before the first, and NaN selects nothing.
  for (const auto& [value, state] : std::vector<std::pair<double, std::optional<int>>>{
           {1, 1}, {3.9, 3}, {4, std::nullopt}, {0.5, std::nullopt}, {std::nan(""), std::nullopt}}) {
    EXPECT_EQ(ObjectCellRules::selectedState(object, value), state) << value;
  }
}

TEST(UnitCellChoices, OfferTheListAndTheCurrentUnitAsLabelled) {
  struct Case {
    std::uint32_t units;
    std::size_t options;
    const char* currentLabel;
  };
  for (const Case c :
       {Case{62, 23, "°C · degrees-celsius"}, Case{200, 24, "units-200"}, Case{95, 23, "no-units"}}) {
    const auto choices = ObjectCellRules::unitChoices(c.units);
    EXPECT_EQ(choices.size(), c.options) << c.units;
    EXPECT_EQ(ObjectCellRules::unitChoiceLabel(c.units), c.currentLabel);
    EXPECT_NE(std::find(choices.begin(), choices.end(), c.units), choices.end());
  }
  // The added unit goes to the end of the list.
  EXPECT_EQ(ObjectCellRules::unitChoices(200).back(), 200u);
  EXPECT_EQ(ObjectCellRules::unitChoiceLabel(54), "kPa · kilopascals");
}

TEST(StatesEditorParsing, StoresTrimmedNamesFromTwoToSixtyFour) {
  QStringList seventy;
  for (int i = 1; i <= 70; ++i) seventy << QStringLiteral("S%1").arg(i);
  const auto first64 = [] {
    std::vector<std::string> names;
    for (int i = 1; i <= 64; ++i) names.push_back(QStringLiteral("S%1").arg(i).toStdString());
    return names;
  }();
  struct Case {
    QString text;
    std::vector<std::string> stored;
  };
  for (const auto& c :
       {Case{QStringLiteral("Off\n\n On \t"), {"Off", "On"}}, Case{QStringLiteral("Only"), {}},
        Case{QString(), {}}, Case{seventy.join('\n'), first64}}) {
    EXPECT_EQ(ObjectCellRules::parseStateLines(c.text), c.stored) << c.text.toStdString();
  }
}

TEST(SimulationChoices, DependOnTheKindOfObject) {
  using V = std::vector<Kind>;
  // The choices are compared as ordered lists, so the order in each menu is part of the rule as
  // well as its members.
  EXPECT_EQ(ObjectCellRules::simulationKindChoices(ObjectKind::binaryInput),
            (V{Kind::none, Kind::toggle, Kind::random}));
  EXPECT_EQ(ObjectCellRules::simulationKindChoices(ObjectKind::multiStateOutput),
            (V{Kind::none, Kind::counter, Kind::random, Kind::toggle}));
  EXPECT_EQ(ObjectCellRules::simulationKindChoices(ObjectKind::analogInput).size(), 6u);
}

TEST(InstanceClamp, KeepsTheFullRange) {
  // Negative numbers become 0. Numbers above 4194303 come down to it, and numbers within the range
  // are kept as typed.
  for (const auto& [typed, stored] : {std::pair<std::int64_t, std::uint32_t>{-5, 0},
                                      {0, 0},
                                      {5000000, 4194303},
                                      {4194303, 4194303},
                                      {4194302, 4194302}}) {
    EXPECT_EQ(ObjectCellRules::clampInstance(typed), stored) << typed;
  }
}

// What writing a cell asks of the application, and the columns repainted after a change.

CellWrite written(ObjectColumn column, const SimulatedObject& object, const QVariant& value,
                  const CellContext& context = stopped) {
  // Writes a value into a column of the given object; the context is the stopped one unless a case
  // gives another.
  return columnLayout(column).write(object, value, context);
}

// The object an edit leaves; the object unchanged for any other write.
SimulatedObject changed(const CellWrite& write, SimulatedObject object) {
  // Only a Change carries an edit to apply to the object. The other outcomes tested here
  // (ChangeKind, SetValue, ReleasePriorities, Refused) are requests to the model and leave the
  // copy untouched. The object is taken by value, so the caller's object never changes.
  if (const auto* change = std::get_if<CellWrite::Change>(&write.what)) (*change)(object);
  return object;
}

TEST(ObjectColumnWrites, EditsChangeTheStoredObjectAsTheCellShowsIt) {
  const SimulatedObject analog = objectOf(ObjectKind::analogValue);
  SimulatedObject multiState = objectOf(ObjectKind::multiStateValue);
  multiState.stateTexts = {"Off", "Low", "High"};

  // The number column clamps as clampInstance does: 5 000 000 is stored as 4 194 303 and -3 as 0.
  EXPECT_EQ(changed(written(ObjectColumn::number, analog, qint64{5'000'000}), analog).instance, 4'194'303u);
  EXPECT_EQ(changed(written(ObjectColumn::number, analog, qint64{-3}), analog).instance, 0u);
  EXPECT_EQ(changed(written(ObjectColumn::name, analog, QStringLiteral("Zuluft °C")), analog).name,
            "Zuluft °C");
  EXPECT_EQ(
      changed(written(ObjectColumn::description, analog, QStringLiteral("Floor 2")), analog).description,
      "Floor 2");
  // The unit column takes a number for an analog object but a list of state names for a
  // multi-state one. The list replaces the state texts.
  EXPECT_EQ(changed(written(ObjectColumn::unit, analog, qint64{62}), analog).units, 62u);
  EXPECT_EQ(changed(written(ObjectColumn::unit, multiState, QStringList{"A", "B"}), multiState).stateTexts,
            (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(changed(written(ObjectColumn::outOfService, analog, true), analog).outOfService);

  // The simulation column takes a whole Simulation in the variant and stores it as given.
  simulator::Simulation ramp = analog.simulation;
  ramp.kind = Kind::ramp;
  ramp.period = 5;
  EXPECT_EQ(changed(written(ObjectColumn::simulation, analog, QVariant::fromValue(ramp)), analog).simulation,
            ramp);
}

TEST(ObjectColumnWrites, KindValueAndPriorityGoToTheModel) {
  const SimulatedObject analog = objectOf(ObjectKind::analogValue);
  // A kind change is not applied in place: it comes back as a request to the model, carrying the
  // new kind.
  const auto kind = written(ObjectColumn::type, analog, qint64{static_cast<int>(ObjectKind::binaryOutput)});
  ASSERT_TRUE(std::holds_alternative<CellWrite::ChangeKind>(kind.what));
  EXPECT_EQ(std::get<CellWrite::ChangeKind>(kind.what).kind, ObjectKind::binaryOutput);

  struct ValueCase {
    ObjectKind kind;
    QVariant typed;
    double stored;
  };
  for (const auto& c :
       {ValueCase{ObjectKind::analogValue, 21.5, 21.5}, ValueCase{ObjectKind::binaryValue, true, 1},
        ValueCase{ObjectKind::binaryValue, false, 0}, ValueCase{ObjectKind::multiStateValue, qint64{3}, 3}}) {
    const auto value = written(ObjectColumn::value, objectOf(c.kind), c.typed);
    ASSERT_TRUE(std::holds_alternative<CellWrite::SetValue>(value.what)) << c.typed.toString().toStdString();
    EXPECT_EQ(std::get<CellWrite::SetValue>(value.what).value, c.stored);
  }

  // A null value in the priority column asks to release the commanded priorities.
  EXPECT_TRUE(std::holds_alternative<CellWrite::ReleasePriorities>(
      written(ObjectColumn::priority, analog, QVariant(), commanded).what));
}

TEST(ObjectColumnWrites, LockedValuesAndValuesOfTheWrongShapeAreRefused) {
  const SimulatedObject analog = objectOf(ObjectKind::analogValue);
  const struct {
    const char* name;
    ObjectColumn column;
    SimulatedObject object;
    QVariant value;
    CellContext context;
  } cases[] = {
      {"SimulatedValueWhileRunning", ObjectColumn::value, objectOf(ObjectKind::analogValue, Kind::ramp), 4.0,
       running},
      {"CommandedValue", ObjectColumn::value, analog, 4.0, commanded},
      {"BinaryUnit", ObjectColumn::unit, objectOf(ObjectKind::binaryInput), qint64{62}, stopped},
      {"SimulationFromText", ObjectColumn::simulation, analog, QStringLiteral("ramp"), stopped},
      {"PriorityOtherThanNull", ObjectColumn::priority, analog, qint64{8}, commanded},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(
        std::holds_alternative<CellWrite::Refused>(written(c.column, c.object, c.value, c.context).what))
        << c.name;
  }
  // A simulation only locks the value while it runs.
  EXPECT_FALSE(std::holds_alternative<CellWrite::Refused>(
      written(ObjectColumn::value, objectOf(ObjectKind::analogValue, Kind::ramp), 4.0, stopped).what));
}

// An editor that opens on a cell's edit value and is closed without a change must not change the
// object: each column's read of the edit role and its write agree.
TEST(ObjectColumnWrites, TheEditValueWrittenBackChangesNothing) {
  // Every kind, given a name, units, a description and, for multi-state kinds, three state texts,
  // so that no edit value is empty by default.
  for (const auto kind : simulator::allObjectKinds) {
    SimulatedObject object = objectOf(kind, Kind::none);
    object.name = "Supply";
    if (simulator::isMultiState(kind)) object.stateTexts = {"Off", "Low", "High"};
    object.units = 62;
    object.description = "Floor 2";
    for (const auto& layout : objectColumns) {
      // Type and priority are skipped: their writes are requests to the model, not edits of the
      // object.
      if (layout.column == ObjectColumn::type || layout.column == ObjectColumn::priority) continue;
      const QVariant value = layout.editValue(object, stopped);
      // An invalid edit value means the column offers no editor for this kind, so there is nothing
      // to write back.
      if (!value.isValid()) continue;
      const CellWrite write = layout.write(object, value, stopped);
      const std::string where = layout.title(l10n::Language::en) + " of " + ObjectCellRules::typeLabel(kind);
      // A value written back comes out as SetValue. Binary kinds store an active value as 1;
      // others store the display value. Both are 1 here, since the stopped display value is 1.
      if (const auto* set = std::get_if<CellWrite::SetValue>(&write.what)) {
        EXPECT_EQ(set->value, ObjectCellRules::isActive(stopped.displayValue) && simulator::isBinary(kind)
                                  ? 1.0
                                  : stopped.displayValue)
            << where;
        continue;
      }
      // Every other column must answer with an in-place edit that leaves the object equal to what
      // it was.
      ASSERT_TRUE(std::holds_alternative<CellWrite::Change>(write.what)) << where;
      EXPECT_EQ(changed(write, object), object) << where;
    }
  }
}

// Every cell that shows something beyond its object lies in the columns repainted when that changes.
TEST(ObjectColumnRepaints, CoverEveryCellThatShowsTheChange) {
  // The span is inclusive and compares columns by their order.
  const auto covers = [](ColumnSpan span, ObjectColumn column) {
    return span.first <= column && column <= span.last;
  };
  // A change to the object itself repaints every column, from the first to objectColumnCount - 1.
  const ColumnSpan everything = columnsToRepaint(ColumnFollows::object);
  EXPECT_EQ(static_cast<int>(everything.first), 0);
  EXPECT_EQ(static_cast<int>(everything.last), objectColumnCount - 1);

  CellContext conflicting = stopped;
  conflicting.conflicting = true;
  CellContext otherValue = stopped;
  otherValue.displayValue = 2;
  for (const auto kind : simulator::allObjectKinds) {
    // A ramp simulation makes the live contexts change more cells, such as the lock and tone of
    // the value cell.
    const SimulatedObject object = objectOf(kind, Kind::ramp);
    for (const auto& layout : objectColumns) {
      const ObjectCell plain = layout.read(object, stopped);
      const std::string where = layout.title(l10n::Language::en) + " of " + ObjectCellRules::typeLabel(kind);
      // A cell that reads differently when its object conflicts must lie in the span repainted
      // when duplicates change.
      if (!(layout.read(object, conflicting) == plain)) {
        EXPECT_TRUE(covers(columnsToRepaint(ColumnFollows::duplicates), layout.column)) << where;
      }
      // Running, commanded and a display value of 2 are each compared with the stopped read. Any
      // cell that differs must lie in the live-values span.
      for (const auto& live : {running, commanded, otherValue}) {
        if (layout.read(object, live) == plain) continue;
        EXPECT_TRUE(covers(columnsToRepaint(ColumnFollows::liveValues), layout.column)) << where;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
