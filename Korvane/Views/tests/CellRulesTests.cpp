// The rules of the table's cells: what a typed value sends, how units, state names and simulation
// defaults come out, and the No. clamp, each as a table of cases.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include "Korvane/Views/BrandColors.hpp"
#include "Korvane/Views/LiveNumberField.hpp"
#include "Korvane/Views/ObjectBinding.hpp"
#include "Korvane/Views/SimulationCell.hpp"
#include "Korvane/Views/SimulationEditor.hpp"
#include "Korvane/Views/StatesEditor.hpp"
#include "Korvane/Views/TableControls.hpp"
#include "Korvane/Views/UnitCell.hpp"
#include "Korvane/Views/ValueCell.hpp"
#include "Localization/L10n.hpp"
#include "TableFixture.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using Kind = simulator::Simulation::Kind;

struct TypedValue {
  const char* typed;
  std::optional<double> sent;  // none: the field turns red on Return and nothing is sent
};

class ValueFieldRules : public ::testing::TestWithParam<TypedValue> {};

TEST_P(ValueFieldRules, ReturnSendsTheNumberOrTurnsRed) {
  std::vector<double> sent;
  ValueField field([&](double v) { sent.push_back(v); });
  field.showValue(3);
  field.setText(QString::fromUtf8(GetParam().typed));
  field.commitText();
  if (GetParam().sent) {
    ASSERT_EQ(sent, std::vector<double>{*GetParam().sent});
    EXPECT_FALSE(field.isInvalid());
    EXPECT_EQ(field.text().toStdString(), ValueCell::valueText(*GetParam().sent));
  } else {
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(field.isInvalid());
    EXPECT_EQ(field.text(), QString::fromUtf8(GetParam().typed)) << "the typed text stays";
    EXPECT_EQ(field.toolTip().toStdString(), l10n::Table::invalidNumber());
  }
}

TEST_P(ValueFieldRules, LeavingTheFieldSendsQuietlyAndShowsTheCurrentValue) {
  std::vector<double> sent;
  ValueField field([&](double v) { sent.push_back(v); });
  field.showValue(3);
  field.setText(QString::fromUtf8(GetParam().typed));
  field.commitText();  // a red field, if it turns red, is cleared by leaving it
  sent.clear();
  field.setText(QString::fromUtf8(GetParam().typed));
  field.commitOnFocusLoss();
  if (GetParam().sent) {
    EXPECT_EQ(sent, std::vector<double>{*GetParam().sent});
  } else {
    EXPECT_TRUE(sent.empty());
  }
  EXPECT_FALSE(field.isInvalid());
  EXPECT_EQ(field.text().toStdString(), ValueCell::valueText(3)) << "the value the cell was built with";
}

INSTANTIATE_TEST_SUITE_P(Typed, ValueFieldRules,
                         ::testing::Values(TypedValue{"21,5", 21.5}, TypedValue{" 7 ", 7},
                                           TypedValue{"\t1e3", 1000}, TypedValue{"0x10", 16},
                                           TypedValue{"-0.25", -0.25}, TypedValue{"inf", {}},
                                           TypedValue{"nan", {}}, TypedValue{"1e999", {}},
                                           TypedValue{"abc", {}}, TypedValue{"12abc", {}}, TypedValue{"", {}},
                                           TypedValue{"1,000.5", {}}));

TEST(ValueFieldFocus, LeavingWithTheShownTextUnchangedSendsNothing) {
  std::vector<double> sent;
  ValueField field([&](double v) { sent.push_back(v); });
  field.showValue(0.1);
  field.commitOnFocusLoss();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(field.text().toStdString(), ValueCell::valueText(0.1f));
}

TEST(ValueText, IsTheSinglePrecisionTextOfTheLog) {
  EXPECT_EQ(ValueCell::valueText(0.1), ValueCell::valueText(static_cast<double>(0.1f)));
  EXPECT_EQ(ValueCell::parseNumber("21,5"), 21.5);
}

using CellFixture = testing::TableFixture;

TEST_F(CellFixture, BinaryAndMultiStateValuesReadAsTheCellShowsThem) {
  makeObject(ObjectKind::binaryValue, 1).value = 0;
  makeObject(ObjectKind::binaryValue, 2).value = 1;
  makeObject(ObjectKind::multiStateValue, 3).value = 3;
  auto& named = makeObject(ObjectKind::multiStateValue, 4);
  named.stateTexts = {"Off", "Low", "High"};
  named.value = 2;
  publish();
  ObjectTableModel table(model);
  const auto shown = [&](int row) {
    return table.index(row, int(ObjectColumn::value)).data().toString().toStdString();
  };
  EXPECT_EQ(shown(0), "inactive");
  EXPECT_EQ(shown(1), "active");
  EXPECT_EQ(shown(2), "3 · State 3");
  EXPECT_EQ(shown(3), "2 · Low");
  EXPECT_EQ(ValueCell::selectedState(objects[2], 4), std::nullopt);
}

TEST(UnitCellChoices, OfferTheListAndTheCurrentUnitAsLabelled) {
  struct Case {
    std::uint32_t units;
    std::size_t options;
    const char* currentLabel;
  };
  for (const Case c :
       {Case{62, 23, "°C · degrees-celsius"}, Case{200, 24, "units-200"}, Case{95, 23, "no-units"}}) {
    const auto choices = UnitCell::unitChoices(c.units);
    EXPECT_EQ(choices.size(), c.options) << c.units;
    EXPECT_EQ(UnitCell::unitChoiceLabel(c.units), c.currentLabel);
    EXPECT_NE(std::find(choices.begin(), choices.end(), c.units), choices.end());
  }
  EXPECT_EQ(UnitCell::unitChoices(200).back(), 200u);
  EXPECT_EQ(UnitCell::unitChoiceLabel(54), "kPa · kilopascals");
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
    EXPECT_EQ(StatesEditor::parseStateLines(c.text), c.stored) << c.text.toStdString();
  }
}

TEST_F(CellFixture, OpeningTheStatesEditorStoresTheDefaultNamesAndEveryChange) {
  makeObject(ObjectKind::multiStateValue, 1);
  publish();
  const auto id = objects[0].id;
  StatesEditor editor(model, id, objects[0].effectiveStateTexts());
  EXPECT_EQ(editor.textEdit()->toPlainText(), QStringLiteral("State 1\nState 2\nState 3"));
  EXPECT_EQ(model.object(id)->stateTexts, (std::vector<std::string>{"State 1", "State 2", "State 3"}));
  editor.textEdit()->setPlainText(QStringLiteral("Off\n\n On "));
  EXPECT_EQ(model.object(id)->stateTexts, (std::vector<std::string>{"Off", "On"}));
  editor.textEdit()->setPlainText(QStringLiteral("Off"));
  EXPECT_TRUE(model.object(id)->stateTexts.empty());
  EXPECT_EQ(UnitCell::statesButtonTitle(model.object(id)->effectiveStateTexts().size()),
            l10n::Table::states(3));
  EXPECT_EQ(editor.textEdit()->toPlainText(), QStringLiteral("Off")) << "the text is never rewritten";
}

TEST_F(CellFixture, TheStatesEditorsBorderIsTheHeaderColourFaded) {
  makeObject(ObjectKind::multiStateValue, 1);
  publish();
  StatesEditor editor(model, objects[0].id, objects[0].effectiveStateTexts());
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  const QImage image = editor.grab().toImage();
  const QRect edit = editor.textEdit()->geometry();
  const QColor border = image.pixelColor(edit.left(), edit.center().y());
  const QColor behind = image.pixelColor(edit.left() - 3, edit.center().y());
  const QColor header = headerBackgroundColor();
  const auto blended = [&](int over, int under) { return 0.35 * over + 0.65 * under; };
  EXPECT_NEAR(border.red(), blended(header.red(), behind.red()), 12);
  EXPECT_NEAR(border.green(), blended(header.green(), behind.green()), 12);
  EXPECT_NEAR(border.blue(), blended(header.blue(), behind.blue()), 12);
}

// Qt's warnings while the editor opens on each kind; a hidden description must not ask for a
// negative height.
TEST_F(CellFixture, TheSimulationEditorOpensWithoutWarnings) {
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // The offscreen platform's own notes about popups are no fault of the editor.
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !message.startsWith(QLatin1String("This plugin does not support")))
          warnings << message;
      });
  for (const Kind kind : {Kind::none, Kind::ramp, Kind::none}) {
    auto& object = makeObject(ObjectKind::analogValue, static_cast<std::uint32_t>(objects.size() + 1));
    object.simulation.kind = kind;
    publish();
    SimulationEditor editor(model, objects.back());
    editor.show();
    QTest::qWait(10);
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

struct KindDefaults {
  ObjectKind objectKind;
  std::vector<std::string> stateTexts;
  Kind before;
  double periodBefore;
  Kind chosen;
  double minimum, maximum, period;  // expected afterwards (minimum 5 and maximum 50 before)
};

class SimulationDefaults : public testing::TableFixture,
                           public ::testing::WithParamInterface<KindDefaults> {};

TEST_P(SimulationDefaults, FollowTheKindOfObject) {
  const auto& c = GetParam();
  auto& object = makeObject(c.objectKind, 1);
  object.stateTexts = c.stateTexts;
  object.simulation = {.kind = c.before, .minimum = 5, .maximum = 50, .period = c.periodBefore};
  publish();
  SimulationEditor editor(model, objects[0]);
  editor.chooseKind(c.chosen);
  const auto simulation = model.object(objects[0].id)->simulation;
  EXPECT_EQ(simulation.kind, c.chosen);
  EXPECT_EQ(simulation.minimum, c.minimum);
  EXPECT_EQ(simulation.maximum, c.maximum);
  EXPECT_EQ(simulation.period, c.period);
  EXPECT_EQ(editor.minimumField()->isVisibleTo(&editor),
            c.chosen != Kind::none && !simulator::isBinary(c.objectKind));
  EXPECT_EQ(editor.periodField()->isVisibleTo(&editor), c.chosen != Kind::none);
}

INSTANTIATE_TEST_SUITE_P(
    PerObjectKind, SimulationDefaults,
    ::testing::Values(
        KindDefaults{ObjectKind::binaryOutput, {}, Kind::none, 0.05, Kind::toggle, 0, 1, 1},
        KindDefaults{ObjectKind::binaryOutput, {}, Kind::toggle, 0.05, Kind::none, 0, 1, 0.05},
        KindDefaults{
            ObjectKind::multiStateValue, {"A", "B", "C", "D"}, Kind::none, 10, Kind::counter, 1, 4, 10},
        KindDefaults{ObjectKind::multiStateValue, {}, Kind::none, 10, Kind::random, 1, 3, 10},
        KindDefaults{ObjectKind::analogValue, {}, Kind::none, 0.05, Kind::sine, 5, 50, 1},
        KindDefaults{ObjectKind::analogValue, {}, Kind::none, 0.2, Kind::sine, 5, 50, 0.2}));

TEST(SimulationChoices, DependOnTheKindOfObject) {
  using V = std::vector<Kind>;
  EXPECT_EQ(SimulationCell::simulationKindChoices(ObjectKind::binaryInput),
            (V{Kind::none, Kind::toggle, Kind::random}));
  EXPECT_EQ(SimulationCell::simulationKindChoices(ObjectKind::multiStateOutput),
            (V{Kind::none, Kind::counter, Kind::random, Kind::toggle}));
  EXPECT_EQ(SimulationCell::simulationKindChoices(ObjectKind::analogInput).size(), 6u);
}

TEST(InstanceClamp, KeepsTheFullRange) {
  for (const auto& [typed, stored] : {std::pair<std::int64_t, std::uint32_t>{-5, 0},
                                      {0, 0},
                                      {5000000, 4194303},
                                      {4194303, 4194303},
                                      {4194302, 4194302}}) {
    EXPECT_EQ(ObjectBinding::clampInstance(typed), stored) << typed;
  }
}

}  // namespace
}  // namespace korvane
