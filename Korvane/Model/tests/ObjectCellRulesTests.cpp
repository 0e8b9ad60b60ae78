// The object table's cell rules on their own, without a model or a display: what each cell says
// and offers for each kind of object and run state, the labels, the clamps and the defaults.

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using Kind = simulator::Simulation::Kind;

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
  ValueLock lock;
  CellTone tone;
  CellLook look;
  CellAction action;
  std::string text;
  std::string tooltip;
};

// Names the case in test output and in the test list.
void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.name;
}

class ValueCellRules : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueCellRules, LockToneAndControlFollowTheKindAndTheRunState) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(ObjectCellRules::lockOf(c.object, c.context), c.lock);
  const ObjectCell cell = ObjectCellRules::cell(ObjectColumn::value, c.object, c.context);
  EXPECT_EQ(cell.locked, c.lock.locked());
  EXPECT_EQ(cell.tone, c.tone);
  EXPECT_EQ(cell.look, c.look);
  EXPECT_EQ(cell.action, c.action);
  EXPECT_EQ(cell.text, c.text);
  EXPECT_EQ(cell.tooltip, c.tooltip);
}

const CellContext stopped{.running = false, .livePriority = {}, .displayValue = 1, .conflicting = false};
const CellContext running{.running = true, .livePriority = {}, .displayValue = 1, .conflicting = false};
const CellContext commanded{.running = true, .livePriority = 8, .displayValue = 0, .conflicting = false};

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
  for (const auto& [value, on] : {std::pair{0.0, false}, {1.0, true}, {-3.0, true}}) {
    CellContext context = stopped;
    context.displayValue = value;
    EXPECT_EQ(ObjectCellRules::cell(ObjectColumn::value, object, context).on, on) << value;
  }
  auto outOfService = object;
  outOfService.outOfService = true;
  EXPECT_TRUE(ObjectCellRules::cell(ObjectColumn::outOfService, outOfService, stopped).on);
  EXPECT_EQ(ObjectCellRules::cell(ObjectColumn::outOfService, outOfService, stopped).action,
            CellAction::toggle);
}

TEST(ObjectCells, UnitPriorityNumberAndSimulationCellsSayWhatTheyOffer) {
  const auto analog = [] {
    auto object = objectOf(ObjectKind::analogInput);
    object.units = 62;
    return object;
  }();
  const auto unit = ObjectCellRules::cell(ObjectColumn::unit, analog, stopped);
  EXPECT_EQ(unit.text, "°C · degrees-celsius");
  EXPECT_EQ(unit.action, CellAction::menu);

  const auto binaryUnit =
      ObjectCellRules::cell(ObjectColumn::unit, objectOf(ObjectKind::binaryValue), stopped);
  EXPECT_EQ(binaryUnit.text, ObjectCellRules::dash);
  EXPECT_EQ(binaryUnit.tone, CellTone::tertiary);
  EXPECT_EQ(binaryUnit.action, CellAction::none);

  const auto states =
      ObjectCellRules::cell(ObjectColumn::unit, objectOf(ObjectKind::multiStateValue), stopped);
  EXPECT_EQ(states.text, l10n::Table::states(3));
  EXPECT_EQ(states.action, CellAction::statesEditor);
  EXPECT_EQ(states.tone, CellTone::accent);

  const auto released = ObjectCellRules::cell(ObjectColumn::priority, analog, running);
  EXPECT_EQ(released.text, ObjectCellRules::dash);
  EXPECT_EQ(released.action, CellAction::none);
  const auto priority = ObjectCellRules::cell(ObjectColumn::priority, analog, commanded);
  EXPECT_EQ(priority.text, "8");
  EXPECT_EQ(priority.action, CellAction::release);
  EXPECT_EQ(priority.symbol, "xmark.circle.fill");
  EXPECT_EQ(priority.tooltip, l10n::Table::priorityHelp(8));

  CellContext conflicting = stopped;
  conflicting.conflicting = true;
  const auto number = ObjectCellRules::cell(ObjectColumn::number, analog, conflicting);
  EXPECT_EQ(number.text, "7");
  EXPECT_EQ(number.symbolTone, CellTone::warning);
  EXPECT_EQ(number.tooltip, l10n::Table::duplicateObjectsHelp());
  EXPECT_TRUE(ObjectCellRules::cell(ObjectColumn::number, analog, stopped).symbol.empty());

  EXPECT_EQ(ObjectCellRules::cell(ObjectColumn::simulation, analog, stopped).tone, CellTone::secondary);
  const auto ramp =
      ObjectCellRules::cell(ObjectColumn::simulation, objectOf(ObjectKind::analogValue, Kind::ramp), stopped);
  EXPECT_EQ(ramp.tone, CellTone::accent);
  EXPECT_EQ(ramp.symbol, "chart.line.uptrend.xyaxis");
  EXPECT_EQ(ramp.action, CellAction::simulationEditor);

  EXPECT_EQ(ObjectCellRules::cell(ObjectColumn::name, analog, stopped).placeholder, l10n::Table::name());
}

TEST(ObjectCells, MenusListTheirChoices) {
  const auto type = ObjectCellRules::choices(ObjectColumn::type, objectOf(ObjectKind::analogInput));
  ASSERT_EQ(type.size(), 9u);
  EXPECT_EQ(type.front().label, "AI · analog-input");
  EXPECT_EQ(type.back().label, "MSV · multi-state-value");
  auto named = objectOf(ObjectKind::multiStateValue);
  named.stateTexts = {"Off", "Low", "High"};
  EXPECT_EQ(ObjectCellRules::choices(ObjectColumn::value, named),
            (std::vector<CellChoice>{{"1 · Off", 1}, {"2 · Low", 2}, {"3 · High", 3}}));
  EXPECT_TRUE(ObjectCellRules::choices(ObjectColumn::value, objectOf(ObjectKind::analogValue)).empty());
  EXPECT_TRUE(ObjectCellRules::choices(ObjectColumn::unit, objectOf(ObjectKind::binaryValue)).empty());
}

TEST(ValueText, IsTheSinglePrecisionTextOfTheLog) {
  EXPECT_EQ(ObjectCellRules::valueText(0.1), ObjectCellRules::valueText(static_cast<double>(0.1f)));
  EXPECT_EQ(ObjectCellRules::parseNumber("21,5"), 21.5);
}

TEST(SelectedState, OnlyANumberOfAStateSelectsIt) {
  const auto object = objectOf(ObjectKind::multiStateValue);  // three default states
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
  EXPECT_EQ(ObjectCellRules::unitChoices(200).back(), 200u);
  EXPECT_EQ(ObjectCellRules::unitChoiceLabel(54), "kPa · kilopascals");
}

TEST(StatesEditorParsing, StoresTrimmedNamesFromTwoToSixtyFour) {
  QStringList seventy;
  for (int i = 1; i <= 70; ++i) seventy << QStringLiteral("S%1").arg(i);
  const auto first64 = [] {
    std::vector<std::string> names;
    for (int i = 1; i <= 64; ++i) names.push_back("S" + std::to_string(i));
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
  EXPECT_EQ(ObjectCellRules::simulationKindChoices(ObjectKind::binaryInput),
            (V{Kind::none, Kind::toggle, Kind::random}));
  EXPECT_EQ(ObjectCellRules::simulationKindChoices(ObjectKind::multiStateOutput),
            (V{Kind::none, Kind::counter, Kind::random, Kind::toggle}));
  EXPECT_EQ(ObjectCellRules::simulationKindChoices(ObjectKind::analogInput).size(), 6u);
}

TEST(InstanceClamp, KeepsTheFullRange) {
  for (const auto& [typed, stored] : {std::pair<std::int64_t, std::uint32_t>{-5, 0},
                                      {0, 0},
                                      {5000000, 4194303},
                                      {4194303, 4194303},
                                      {4194302, 4194302}}) {
    EXPECT_EQ(ObjectCellRules::clampInstance(typed), stored) << typed;
  }
}

}  // namespace
}  // namespace korvane
