// The table's cell editors: what a typed value sends, how the states editor and the simulation
// editor write through the table model, and how they look; the rules themselves are the model's
// (ObjectCellRulesTests).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <ostream>
#include <string>

#include "Korvane/Views/Controls/LiveNumberField.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Table/SimulationEditor.hpp"
#include "Korvane/Views/Table/StatesEditor.hpp"
#include "Korvane/Views/Table/ValueField.hpp"
#include "Korvane/Views/tests/TextContrast.hpp"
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

// Names the case in test output and in the test list: what is typed and what is sent.
void PrintTo(const TypedValue& value, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(value.typed)) << " sends ";
  if (value.sent) {
    *out << *value.sent;
  } else {
    *out << "nothing";
  }
}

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
    EXPECT_EQ(field.text().toStdString(), ObjectCellRules::valueText(*GetParam().sent));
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
  EXPECT_EQ(field.text().toStdString(), ObjectCellRules::valueText(3)) << "the value the cell was built with";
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
  EXPECT_EQ(field.text().toStdString(), ObjectCellRules::valueText(0.1f));
}

// A palette as a desktop theme hands it to every widget when the appearance changes while the
// program runs: the field's own palette is replaced whole.
QPalette schemePalette(Appearance appearance) {
  QPalette scheme;
  const bool dark = appearance == Appearance::dark;
  scheme.setColor(QPalette::Base, dark ? QColor(61, 61, 61) : QColor(255, 255, 255));
  scheme.setColor(QPalette::Window, dark ? QColor(34, 32, 32) : QColor(239, 239, 239));
  scheme.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
  scheme.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
  return scheme;
}

// A red (unreadable number) or a locked (accent) field keeps its colour, in the accent of the new
// appearance as it reads on the backdrop, through live changes of the desktop's appearance; a plain
// one takes the scheme's text. The accent as it reads: on the dark rows (#3d3d3d, the logo over
// them #4b4b4b) the light teal #4cc6c9 made lighter to #90dcde, which reads at 4.5:1 on both even
// where a thin stroke shows it at 85 %; on the white rows (the logo over them #ededed) the teal
// #008184 made darker to #006163.
TEST(ValueFieldLook, KeepsItsColourThroughAChangeOfAppearance) {
  const QPalette before = QApplication::palette();
  ValueField invalid([](double) {});
  invalid.setText(QStringLiteral("abc"));
  invalid.commitText();
  ASSERT_TRUE(invalid.isInvalid());
  ValueField locked([](double) {});
  locked.setLocked({.simulated = true});
  ValueField plain([](double) {});
  for (const Appearance appearance : {Appearance::dark, Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
    const QPalette scheme = schemePalette(appearance);
    QApplication::setPalette(scheme);
    for (ValueField* field : {&invalid, &locked, &plain}) field->setPalette(scheme);
    const QColor red = invalid.palette().color(QPalette::Text);
    EXPECT_TRUE(red.hslHue() <= 10 || red.hslHue() >= 350) << red.name().toStdString();
    EXPECT_GE(red.hslSaturation(), 200) << red.name().toStdString();
    invalid.resize(120, 24);
    invalid.show();
    EXPECT_TRUE(testing::textsThatDoNotRead(invalid).empty()) << "the red of a number that did not read";
    const char* accent = appearance == Appearance::dark ? "#90dcde" : "#006163";
    EXPECT_EQ(locked.palette().color(QPalette::Text).name().toStdString(), accent);
    EXPECT_EQ(plain.palette().color(QPalette::Text).name(), scheme.color(QPalette::Text).name());
  }
  QApplication::setPalette(before);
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
}

TEST_F(CellFixture, OpeningTheStatesEditorStoresTheDefaultNamesAndEveryChange) {
  makeObject(ObjectKind::multiStateValue, 1);
  publish();
  const auto id = objects[0].id;
  ObjectTableModel table(model);
  StatesEditor editor(table.index(0, int(ObjectColumn::unit)));
  EXPECT_EQ(editor.textEdit()->toPlainText(), QStringLiteral("State 1\nState 2\nState 3"));
  EXPECT_EQ(model.object(id)->stateTexts, (std::vector<std::string>{"State 1", "State 2", "State 3"}));
  editor.textEdit()->setPlainText(QStringLiteral("Off\n\n On "));
  EXPECT_EQ(model.object(id)->stateTexts, (std::vector<std::string>{"Off", "On"}));
  editor.textEdit()->setPlainText(QStringLiteral("Off"));
  EXPECT_TRUE(model.object(id)->stateTexts.empty());
  EXPECT_EQ(ObjectCellRules::statesButtonTitle(model.object(id)->effectiveStateTexts().size()),
            l10n::Table::states(3));
  EXPECT_EQ(editor.textEdit()->toPlainText(), QStringLiteral("Off")) << "the text is never rewritten";
}

TEST_F(CellFixture, TheStatesEditorsBorderIsTheHeaderColourFaded) {
  makeObject(ObjectKind::multiStateValue, 1);
  publish();
  ObjectTableModel table(model);
  StatesEditor editor(table.index(0, int(ObjectColumn::unit)));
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
    ObjectTableModel table(model);
    SimulationEditor editor(table.index(int(objects.size()) - 1, int(ObjectColumn::simulation)));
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

void PrintTo(const KindDefaults& c, std::ostream* out) {
  *out << c.objectKind << " with " << c.stateTexts.size() << " state texts, " << c.before << " to "
       << c.chosen << " at period " << c.periodBefore;
}

class SimulationDefaults : public testing::TableFixture,
                           public ::testing::WithParamInterface<KindDefaults> {};

TEST_P(SimulationDefaults, FollowTheKindOfObject) {
  const auto& c = GetParam();
  auto& object = makeObject(c.objectKind, 1);
  object.stateTexts = c.stateTexts;
  object.simulation = {.kind = c.before, .minimum = 5, .maximum = 50, .period = c.periodBefore};
  publish();
  ObjectTableModel table(model);
  SimulationEditor editor(table.index(0, int(ObjectColumn::simulation)));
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

}  // namespace
}  // namespace korvane
