// Every text of a selected row reads on the selection (at least 4.5:1), light and dark: accents,
// faint texts and symbols included; and a value, locked or not, reads on an unselected row too.
// Measured on the rendered pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <cmath>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/tests/TextContrast.hpp"
#include "TableFixture.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using testing::readDrawnText;
using testing::TextReading;

struct Scheme {
  const char* name;
  QColor base, text, selection, selectedText;
  // What a desktop's scheme gives the texts of disabled controls: faint on purpose.
  QColor disabledText;
};

void PrintTo(const Scheme& scheme, std::ostream* out) {
  *out << scheme.name;
}

// The light one is the platform's usual blue selection with white text (which itself reads below
// 4.5:1); the dark one is the program's teal selection with black text.
const Scheme schemes[] = {
    {"Light", Qt::white, QColor(20, 20, 20), QColor(48, 140, 198), Qt::white, QColor(190, 190, 190)},
    {"Dark", QColor(30, 30, 32), QColor(235, 235, 235), QColor(76, 198, 201), Qt::black,
     QColor(128, 128, 128)},
    {"PaleSelection", Qt::white, QColor(20, 20, 20), QColor(208, 226, 246), QColor(20, 20, 20),
     QColor(190, 190, 190)},
    // A light scheme whose rows are grey: the brand teal itself reads at only 2.8:1 on them.
    {"GreyRows", QColor(200, 200, 200), Qt::black, QColor(9, 134, 211), QColor(10, 10, 10),
     QColor(128, 128, 128)},
    // A dark scheme whose text is a dim grey: its faint texts at 60 % of it would read at 3.8:1.
    {"DimText", QColor(1, 11, 44), QColor(176, 176, 176), QColor(48, 47, 46), QColor(176, 176, 176),
     QColor(128, 128, 128)},
    // A mid grey scheme with black text, which reads on the rows at only 5.2:1, thin strokes less.
    {"MidGrey", QColor(127, 127, 127), Qt::black, QColor(48, 140, 198), Qt::white, QColor(190, 190, 190)},
};

class CellContrast : public testing::TableFixture, public ::testing::WithParamInterface<Scheme> {
 protected:
  void SetUp() override {
    before = QApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Base, GetParam().base);
    palette.setColor(QPalette::Window, GetParam().base);
    palette.setColor(QPalette::Text, GetParam().text);
    palette.setColor(QPalette::WindowText, GetParam().text);
    palette.setColor(QPalette::ButtonText, GetParam().text);
    palette.setColor(QPalette::Highlight, GetParam().selection);
    palette.setColor(QPalette::HighlightedText, GetParam().selectedText);
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
      palette.setColor(QPalette::Disabled, role, GetParam().disabledText);
    }
    QApplication::setPalette(palette);
  }
  void TearDown() override {
    model.stop();
    QApplication::setPalette(before);
  }

  // Objects whose cells show every kind of text; the first, fourth and fifth values are locked while
  // running.
  void runWithLockedValues() {
    auto& simulated = makeObject(ObjectKind::analogValue, 1);  // a teal value, name and symbol
    simulated.simulation = {
        .kind = simulator::Simulation::Kind::ramp, .minimum = 0, .maximum = 100, .period = 10};
    simulated.description = "Supply air";
    makeObject(ObjectKind::multiStateValue, 2);              // "3 states" in teal
    makeObject(ObjectKind::binaryValue, 3);                  // the faint dash of a binary unit, "None"
    makeObject(ObjectKind::multiStateValue, 4).simulation = {// a locked menu
                                                             .kind = simulator::Simulation::Kind::counter,
                                                             .minimum = 1,
                                                             .maximum = 3,
                                                             .period = 5};
    makeObject(ObjectKind::binaryValue, 5).simulation = {// a locked switch with its label
                                                         .kind = simulator::Simulation::Kind::toggle,
                                                         .minimum = 0,
                                                         .maximum = 1,
                                                         .period = 5};
    publish();
    model.setPortText(std::to_string(bacnet::test::freePort()));
    model.start();
    ASSERT_TRUE(model.isRunning()) << model.startProblem().value_or("");
  }

  struct Cell {
    int row;
    ObjectColumn column;
  };

  QPalette before;
};

TEST_P(CellContrast, EveryTextReadsOnTheSelection) {
  runWithLockedValues();
  auto view = makeView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  view->setSelection({objects[0].id, objects[1].id, objects[2].id, objects[3].id, objects[4].id});
  QTest::qWait(50);
  const QImage image = view->table()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

  for (const Cell c :
       {Cell{0, ObjectColumn::number}, Cell{0, ObjectColumn::name}, Cell{0, ObjectColumn::value},
        Cell{0, ObjectColumn::simulation}, Cell{0, ObjectColumn::description}, Cell{1, ObjectColumn::unit},
        Cell{2, ObjectColumn::unit}, Cell{2, ObjectColumn::simulation}, Cell{3, ObjectColumn::value},
        Cell{4, ObjectColumn::value}}) {
    const QRect rect = view->table()->visualRect(cell(*view, c.row, c.column)).adjusted(2, 2, -2, -2);
    const QColor background = image.pixelColor(rect.right(), rect.center().y());
    ASSERT_EQ(background.rgb(), GetParam().selection.rgb()) << "row " << c.row << " is drawn selected";
    // On its ground: the selection, or a picker's box on it.
    const TextReading reading = readDrawnText(image, rect);
    EXPECT_TRUE(reading.reads()) << "row " << c.row << ", column " << int(c.column) << ": "
                                 << reading.contrast;
  }
}

// The value is the cell's whole point: locked by a simulation or not, in a field, a switch's label or
// a menu, it reads on the row's own background (a menu's: on its box).
TEST_P(CellContrast, EveryValueReadsOffTheSelection) {
  runWithLockedValues();
  auto view = makeView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  view->setSelection({});
  QTest::qWait(50);
  const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint viewport = view->table()->viewport()->mapTo(view.get(), QPoint(0, 0));

  for (const Cell c : {Cell{0, ObjectColumn::value}, Cell{1, ObjectColumn::value},
                       Cell{3, ObjectColumn::value}, Cell{4, ObjectColumn::value}}) {
    const QRect cellRect = view->table()->visualRect(cell(*view, c.row, c.column)).translated(viewport);
    // The text's ground: a picker's box just inside its border at the trailing side, else the row's.
    const bool picker = c.row == 1 || c.row == 3;
    const QPoint ground = picker ? QPoint(cellRect.right() - 22, cellRect.center().y())
                                 : QPoint(cellRect.right() - 2, cellRect.center().y());
    const QColor background = image.pixelColor(ground);
    // A picker's chevron is left out; a field's number runs to the cell's trailing edge, where a
    // value with few digits has all of its strokes.
    const QRect text = cellRect.adjusted(2, 2, picker ? -24 : -2, -2);
    const TextReading reading = readDrawnText(image, text);
    EXPECT_EQ(reading.ground.rgb(), background.rgb()) << "row " << c.row << ", column " << int(c.column);
    EXPECT_TRUE(reading.reads()) << "row " << c.row << ", column " << int(c.column) << ": "
                                 << reading.contrast;
  }
}

// A faint text ("None" of an object without a simulation) is fainter than the others but still
// reads: its colour, over the row, at 4.5:1 (a glyph's thin strokes never show it whole, so the
// colour is measured rather than the pixels).
TEST_P(CellContrast, FaintTextsReadOnTheRow) {
  makeObject(ObjectKind::analogValue, 1);
  publish();
  auto view = makeView();
  const QVariant foreground = cell(*view, 0, ObjectColumn::simulation).data(Qt::ForegroundRole);
  ASSERT_TRUE(foreground.canConvert<QColor>());
  const QColor faint = foreground.value<QColor>();
  const QColor base = GetParam().base;
  const auto mix = [&](int top, int bottom) {
    return int(std::lround(top * faint.alphaF() + bottom * (1 - faint.alphaF())));
  };
  const QColor shown(mix(faint.red(), base.red()), mix(faint.green(), base.green()),
                     mix(faint.blue(), base.blue()));
  EXPECT_GE(contrastRatio(shown, base), 4.5)
      << shown.name().toStdString() << " on " << base.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemes, CellContrast, ::testing::ValuesIn(schemes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
