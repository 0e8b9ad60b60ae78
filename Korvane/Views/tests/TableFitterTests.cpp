/*
 * Tests column fitting at three levels. The first level is the pure functions fitColumnWidths and
 * dragColumnWidths, fed tables of named cases with hand-worked expected widths. The second is
 * TableFitter attached to a plain three-column QTableView. The third is the program's own object
 * table dragged with the mouse. The widget tests resize or show a window, let queued events run,
 * then compare header section sizes with the viewport width. They also compare the fitter's base
 * widths after a user drag and after a resize made by code.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Views/Table/ColumnFit.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
#include "Korvane/Views/Table/TableFitter.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"

namespace korvane {
namespace {

// One input to fitColumnWidths and the widths expected back, in column order.
struct FitCase {
  std::string name;
  std::vector<FitColumn> columns;
  double spacing;
  double available;
  std::vector<double> expected;
};

// GoogleTest calls this overload when it prints a parameter, so failure messages name the case
// instead of dumping its columns.
void PrintTo(const FitCase& fitCase, std::ostream* out) {
  *out << fitCase.name;
}

// A column sitting at its base width, with the other fields left at their defaults.
FitColumn base(double width) {
  return {.width = width, .baseWidth = width};
}

class ColumnFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ColumnFitTest, GivesTheExpectedWidths) {
  const FitCase& fitCase = GetParam();
  const std::vector<double> widths = fitColumnWidths(fitCase.columns, fitCase.spacing, fitCase.available);
  ASSERT_EQ(widths.size(), fitCase.expected.size());
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // Expected values such as 433.33 are rounded to two places, hence the 0.01 tolerance.
    EXPECT_NEAR(widths[i], fitCase.expected[i], 0.01) << "column " << i;
  }
}

// Worked example for MinimumHoldsAndTheOthersShrink: the bases sum to 400 with 200 of room, so
// each is scaled by 0.5 to 50, 50, 100. The first column's minimum of 80 then holds, and the 120
// left is shared 100:200, giving 40 and 80. In WithinOnePixelNothingChanges the current widths sum
// to 400.8 against 400 of room, so they are kept. For SpacingIsTakenFromTheRoom, the columns get
// 400 of the 420, so spacing 10 removes 20 across the two columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnFitTest,
    ::testing::Values(
        FitCase{"ScalesProportionally", {base(100), base(200), base(100)}, 0, 800, {200, 400, 200}},
        FitCase{"MaximumHoldsAndTheOthersShareTheRest",
                {{.width = 100, .baseWidth = 100, .maximum = 150}, base(200), base(100)},
                0,
                800,
                {150, 433.33, 216.67}},
        FitCase{"MinimumHoldsAndTheOthersShrink",
                {{.width = 100, .baseWidth = 100, .minimum = 80}, base(100), base(200)},
                0,
                200,
                {80, 40, 80}},
        FitCase{"MinimumsAboveTheWidthKeepTheirClampedWidths",
                {{.width = 100, .baseWidth = 100, .minimum = 300},
                 {.width = 100, .baseWidth = 100, .minimum = 300}},
                0,
                400,
                {300, 300}},
        FitCase{"MaximumWinsWhenLimitsCross",
                {{.width = 100, .baseWidth = 100, .minimum = 300, .maximum = 120}, base(100)},
                0,
                400,
                {120, 280}},
        FitCase{"WithinOnePixelNothingChanges",
                {{.width = 100, .baseWidth = 50}, {.width = 200.8, .baseWidth = 300}, base(100)},
                0,
                400,
                {100, 200.8, 100}},
        FitCase{"HiddenColumnKeepsItsWidthAndTakesNoRoom",
                {base(100), {.width = 300, .baseWidth = 300, .hidden = true}, base(100)},
                0,
                400,
                {200, 300, 200}},
        FitCase{"SpacingIsTakenFromTheRoom", {base(100), base(100)}, 10, 420, {200, 200}},
        FitCase{"ScalesFromBaseWidthsNotCurrentOnes",
                {{.width = 300, .baseWidth = 100}, {.width = 100, .baseWidth = 300}},
                0,
                800,
                {200, 600}},
        FitCase{"HalfAPixelOffKeepsTheCurrentWidth",
                {{.width = 100.3, .baseWidth = 100},
                 {.width = 50, .baseWidth = 100},
                 {.width = 50, .baseWidth = 100}},
                0,
                300,
                {100.3, 100, 100}},
        FitCase{"NoRoomLeavesEverything", {base(100), base(100)}, 300, 500, {100, 100}},
        FitCase{"OnlyHiddenColumnsLeavesEverything",
                {{.width = 80, .baseWidth = 80, .hidden = true}},
                0,
                500,
                {80}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

// One call to dragColumnWidths: which column the user drags, the width they drag it to, and the
// room the columns must fill.
struct DragCase {
  std::string name;
  std::vector<FitColumn> columns;
  std::size_t dragged;
  double wanted;
  double available;
  std::vector<double> expected;
};

void PrintTo(const DragCase& dragCase, std::ostream* out) {
  *out << dragCase.name;
}

// The default maximum of 1e9 is high enough never to bind in these cases.
FitColumn limited(double width, double minimum, double maximum = 1e9) {
  return {.width = width, .baseWidth = width, .minimum = minimum, .maximum = maximum};
}

class ColumnDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(ColumnDragTest, GivesTheExpectedWidths) {
  const DragCase& dragCase = GetParam();
  const std::vector<double> widths =
      dragColumnWidths(dragCase.columns, dragCase.dragged, dragCase.wanted, dragCase.available);
  ASSERT_EQ(widths.size(), dragCase.expected.size());
  for (std::size_t i = 0; i < widths.size(); ++i) {
    EXPECT_NEAR(widths[i], dragCase.expected[i], 0.01) << "column " << i;
  }
}

// Traces: in ThenTheOnesBeforeIt, column 0 grows by 80. The last column gives 50 down to its
// minimum and the middle one gives the other 30, giving 180, 70, 50. In WhatNobodyGivesIsRefused,
// the others can give only 100 in total, so 260 becomes 200. In TheDraggedColumnKeepsItsMinimum,
// the wanted 20 clamps to 60, and the 40 freed goes to the last column, making 140. In
// ATooWideTableIsNeverWidenedFurther, every other column is at its minimum and the sum already
// exceeds 300, so nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnDragTest,
    ::testing::Values(DragCase{"TheLastColumnGivesFirst",
                               {limited(100, 50), limited(100, 50), limited(100, 50)},
                               0,
                               130,
                               300,
                               {130, 100, 70}},
                      DragCase{"ThenTheOnesBeforeIt",
                               {limited(100, 50), limited(100, 50), limited(100, 50)},
                               0,
                               180,
                               300,
                               {180, 70, 50}},
                      DragCase{"WhatNobodyGivesIsRefused",
                               {limited(100, 50), limited(100, 50), limited(100, 50)},
                               0,
                               260,
                               300,
                               {200, 50, 50}},
                      DragCase{"TheDraggedColumnKeepsItsMaximum",
                               {limited(100, 50, 120), base(100), base(100)},
                               0,
                               250,
                               300,
                               {120, 100, 80}},
                      DragCase{"TheDraggedColumnKeepsItsMinimum",
                               {base(100), limited(100, 60), base(100)},
                               1,
                               20,
                               300,
                               {100, 60, 140}},
                      DragCase{
                          "ColumnsBeforeTheDraggedOneAndHiddenOnesStay",
                          {base(100), {.width = 40, .baseWidth = 40, .hidden = true}, base(100), base(100)},
                          2,
                          150,
                          300,
                          {100, 40, 150, 50}},
                      DragCase{"TheLastColumnCannotBeDraggedPastTheEdge",
                               {base(100), base(100), base(100)},
                               2,
                               160,
                               300,
                               {100, 100, 100}},
                      DragCase{"ATooWideTableIsNeverWidenedFurther",
                               {limited(100, 100), limited(150, 150), limited(150, 150)},
                               0,
                               140,
                               300,
                               {100, 150, 150}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.name; });

// A window holding a three-column table whose columns start at 100, 200 and 100 pixels.
class TableFitterTest : public ::testing::Test {
 protected:
  // The sections are sized before the fitter is created. That makes 100/200/100 the widths it
  // scales from, which the 2:1:1 ratio in the fill test checks.
  void SetUp() override {
    model_.setColumnCount(3);
    model_.setRowCount(4);
    table_ = new QTableView(&window_);
    table_->setModel(&model_);
    // Interactive mode lets sections be resized both by code and by dragging the header.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->resizeSection(0, 100);
    table_->horizontalHeader()->resizeSection(1, 200);
    table_->horizontalHeader()->resizeSection(2, 100);
    // A margin-free layout makes the table track the window, so resizing the window resizes the
    // viewport the fitter fills.
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    fitter_ = new TableFitter(table_);
  }

  void showAtWidth(int width) {
    window_.resize(width, 300);
    window_.show();
    settle();
  }

  // Several rounds let events posted while earlier ones are handled, such as a layout pass and the
  // fitter's answer to it, also run before the checks.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  int width(int column) const { return table_->horizontalHeader()->sectionSize(column); }
  int columnSum() const { return width(0) + width(1) + width(2); }
  int viewportWidth() const { return table_->viewport()->width(); }

  // window_ is declared after model_, so it is destroyed first, deleting its child table while the
  // model that table views still exists.
  QStandardItemModel model_;
  QWidget window_;
  QTableView* table_ = nullptr;
  TableFitter* fitter_ = nullptr;
};

// Each width is checked in turn on the same window, so the fit must hold across shrinking as well
// as growing. The tolerance of one pixel allows for rounding to whole section sizes.
TEST_F(TableFitterTest, ColumnsFillTheViewportAcrossResizesWithoutScrolling) {
  for (int windowWidth : {640, 900, 420}) {
    showAtWidth(windowWidth);
    EXPECT_EQ(columnSum(), viewportWidth()) << "window " << windowWidth;
    EXPECT_NEAR(width(1), 2.0 * width(0), 1.0);
    EXPECT_NEAR(width(2), width(0), 1.0);
    EXPECT_FALSE(table_->horizontalScrollBar()->isVisible());
  }
}

TEST_F(TableFitterTest, UsersDragSetsTheBaseWidthsAndLaterFitsScaleFromThem) {
  showAtWidth(600);
  QHeaderView* header = table_->horizontalHeader();
  // One pixel inside the first section's trailing edge, where the header's resize handle is.
  const QPoint firstEdge(header->sectionViewportPosition(0) + width(0) - 1, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, firstEdge);
  // This resize happens between a press and a release on the header, as in a user drag.
  // ResizesByCodeLeaveTheBaseWidthsAlone makes the same kind of call without a press, and there
  // the base widths must stay as they were.
  header->resizeSection(0, 250);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, firstEdge);

  EXPECT_EQ(fitter_->baseWidths()[0], 250);
  EXPECT_EQ(columnSum(), viewportWidth()) << "the last column absorbs the drag";

  const std::vector<double> dragged = fitter_->baseWidths();
  showAtWidth(900);
  EXPECT_EQ(columnSum(), viewportWidth());
  // After the later fit at 900, the first two columns keep the ratio of the dragged base widths,
  // to within 0.02.
  EXPECT_NEAR(width(0) / static_cast<double>(width(1)), dragged[0] / dragged[1], 0.02);
}

TEST_F(TableFitterTest, ResizesByCodeLeaveTheBaseWidthsAlone) {
  showAtWidth(600);
  const std::vector<double> before = fitter_->baseWidths();
  table_->horizontalHeader()->resizeSection(0, 40);
  EXPECT_EQ(fitter_->baseWidths(), before);
}

TEST_F(TableFitterTest, LimitsHoldInTheRealTable) {
  fitter_->setColumnLimits(0, {.minimum = 20, .maximum = 120});
  showAtWidth(800);
  // At 800 the 2:1:1 fit would make column 0 about 200, so exactly 120 shows that its maximum
  // holds while the other columns absorb the rest.
  EXPECT_EQ(width(0), 120);
  EXPECT_EQ(columnSum(), viewportWidth());
}

TEST_F(TableFitterTest, MinimumsWiderThanTheViewportNeverScroll) {
  // Three minimums of 300 need 900 pixels, which is more than a 500-wide window's viewport, yet
  // the horizontal scroll bar must stay hidden.
  for (int column = 0; column < 3; ++column) fitter_->setColumnLimits(column, {.minimum = 300});
  showAtWidth(500);
  EXPECT_EQ(width(0), 300);
  EXPECT_EQ(width(2), 300);
  EXPECT_FALSE(table_->horizontalScrollBar()->isVisible());
}

// While column 1 is hidden, columns 0 and 2 alone fill the viewport; once it is shown again, the
// three fill it within a pixel.
TEST_F(TableFitterTest, HidingAColumnGivesItsRoomToTheOthers) {
  showAtWidth(800);
  table_->horizontalHeader()->hideSection(1);
  settle();
  EXPECT_EQ(width(0) + width(2), viewportWidth());
  table_->horizontalHeader()->showSection(1);
  settle();
  // Within a pixel the fitter leaves the columns alone, so rounding may leave that much.
  EXPECT_NEAR(columnSum(), viewportWidth(), 1);
}

// The program's own table at the window's minimum width, dragged with the mouse on its header.
class ObjectTableColumnDrag : public testing::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // The window is set to its minimum content width, where the columns have the least room, and
    // waits to be exposed so the section sizes are real.
    window().resize(MainWindow::minimumContentSize.width(), 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    table = window().findChild<ObjectTableView*>()->table();
    QCoreApplication::processEvents();
  }

  // Presses on the trailing edge of `column` and moves it by `distance` in steps, as a hand would.
  void dragEdge(int column, int distance) {
    QHeaderView* header = table->horizontalHeader();
    const int y = header->height() / 2;
    // The press lands one pixel inside the column's trailing edge, on the header's resize handle.
    QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, y);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, at);
    // The loop stops once the movement reaches or passes the distance, so a distance that is not a
    // multiple of 10 overshoots to the next one; 25 moves 30.
    const int step = distance > 0 ? 10 : -10;
    for (int moved = 0; std::abs(moved) < std::abs(distance); moved += step) {
      at.rx() += step;
      QTest::mouseMove(header->viewport(), at);
    }
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }

  int width(ObjectColumn column) const { return table->columnWidth(static_cast<int>(column)); }

  QTableView* table = nullptr;
};

// The cases run one after another on the same table, so each drag starts from the widths the
// previous one left. An expected width of -1 skips the exact check and keeps only the limit and
// sum checks.
TEST_F(ObjectTableColumnDrag, TheDraggedColumnKeepsItsLimitsAndTheTableItsWidth) {
  struct Case {
    const char* name;
    ObjectColumn column;
    int distance;
    int expected;  // the dragged column's width after the drag
  };
  for (const Case& c : {Case{"Type far right", ObjectColumn::type, 400, 220},
                        Case{"Simulation far left", ObjectColumn::simulation, -300, 60},
                        Case{"Name far right", ObjectColumn::name, 900, -1},
                        Case{"Out of service far left", ObjectColumn::outOfService, -300, 60}}) {
    SCOPED_TRACE(c.name);
    dragEdge(static_cast<int>(c.column), c.distance);
    if (c.expected >= 0) {
      EXPECT_EQ(width(c.column), c.expected);
    }
    int sum = 0;
    for (const ObjectColumnLayout& layout : objectColumns) {
      const int w = width(layout.column);
      sum += w;
      EXPECT_GE(w, layout.minimum) << int(layout.column);
      // Only a positive maximum is checked as an upper bound.
      if (layout.maximum > 0) {
        EXPECT_LE(w, layout.maximum) << int(layout.column);
      }
    }
    EXPECT_EQ(sum, table->viewport()->width()) << "every column stays in view";
    // A zero header offset means the table is not scrolled sideways, so every column starts in
    // view.
    EXPECT_EQ(table->horizontalHeader()->offset(), 0);
  }
}

}  // namespace
}  // namespace korvane
