// The table's texts at the desktop's font and at narrow widths: pickers keep whole letters as the
// rows grow with the font, and a column title that does not fit ends in "…" with its full text
// as the tooltip. Measured on the rendered pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPaintEngine>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "Korvane/Model/ObjectColumns.hpp"
#include "Korvane/Model/SimulatorProject.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/ThemedPickerBox.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "TableFixture.hpp"
#include "WidgetEvents.hpp"
#include "WindowFixture.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;

// The rows of `rect` that hold ink: pixels that stand out from `ground`.
struct InkRows {
  int top = -1;
  int bottom = -1;
  int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

InkRows inkRows(const QImage& image, const QRect& rect, QColor ground) {
  InkRows rows;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (contrastRatio(image.pixelColor(x, y), ground) < 2.0) continue;
      if (rows.top < 0) rows.top = y;
      rows.bottom = y;
      break;
    }
  }
  return rows;
}

class TableFont : public testing::TableFixture {
 protected:
  void SetUp() override { before = QApplication::font(); }
  void TearDown() override { QApplication::setFont(before); }
  QFont before;
};

// The picker cells of a table whose text runs below the baseline ("analog-input", "percent",
// "Spring") keep their whole letters at the desktop's font size, set before the table opens or
// changed while it is open.
TEST_F(TableFont, PickersKeepWholeLettersAsTheRowsGrowWithTheFont) {
  makeObject(ObjectKind::analogInput, 1).units = 98;
  auto& states = makeObject(ObjectKind::multiStateValue, 2);
  states.stateTexts = {"Spring", "Autumn"};
  publish();
  struct Picker {
    int row;
    ObjectColumn column;
  };
  const Picker pickers[] = {
      {0, ObjectColumn::type}, {0, ObjectColumn::unit}, {1, ObjectColumn::type}, {1, ObjectColumn::value}};

  // The tallest content of a row in the table's font: a picker of that font, or a value in the
  // monospaced font. The row holds it with room above and below; at the usual font it keeps the
  // compact 26 pixels, or a little more where the font's own line is tall (Noto's picker takes 23
  // pixels where DejaVu's takes 17).
  const auto expectRowHoldsItsContent = [](ObjectTableView& view, int pointSize) {
    QComboBox picker;
    picker.setFont(view.table()->font());
    ThemedPickerBox::apply(&picker);
    picker.addItem(QStringLiteral("Spring"));
    const int content = std::max(picker.sizeHint().height(),
                                 QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).height());
    const int row = view.table()->rowHeight(0);
    EXPECT_GE(row, std::max(26, content + 2)) << pointSize << " pt: the row is lower than its content";
    EXPECT_LE(row, std::max(26, content + 8)) << pointSize << " pt: the row is taller than its content needs";
  };
  const auto check = [&](ObjectTableView& view, int pointSize) {
    QCoreApplication::processEvents();
    expectRowHoldsItsContent(view, pointSize);
    const QImage image = view.table()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QFontMetrics metrics(view.table()->font());
    for (const Picker& p : pickers) {
      const QModelIndex index = cell(view, p.row, p.column);
      const QRect rect = view.table()->visualRect(index);
      // The text stands at the box's leading end; the chevron and the box's border are left out.
      const QRect text(rect.left() + 10, rect.top(), rect.width() - 32, rect.height());
      const QColor box = image.pixelColor(rect.left() + 7, rect.center().y());
      const QString label = index.data().toString();
      const QString shown = metrics.elidedText(label, Qt::ElideRight, text.width());
      const int whole = metrics.tightBoundingRect(shown).height();
      EXPECT_GE(inkRows(image, text, box).height(), whole - 1)
          << pointSize << " pt, row " << p.row << ", column " << int(p.column) << ": " << label.toStdString();
    }
  };

  QFont font = before;
  font.setPointSize(9);
  QApplication::setFont(font);
  auto view = makeView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  const int compactRow = view->table()->verticalHeader()->defaultSectionSize();
  check(*view, 9);
  for (const int pointSize : {12, 13, 14}) {
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    check(*view, pointSize);
  }
  EXPECT_GT(view->table()->rowHeight(0), compactRow);

  // A table opened with the large font is the same.
  view = makeView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  check(*view, 14);
}

// The tooltip a widget shows for a hover at `at` (its own coordinates), or none.
std::optional<QString> tooltipAt(QWidget& widget, QPoint at) {
  QToolTip::hideText();
  processEventsUntil([] { return !QToolTip::isVisible(); });
  QHelpEvent event(QEvent::ToolTip, at, widget.mapToGlobal(at));
  QCoreApplication::sendEvent(&widget, &event);
  if (!QToolTip::isVisible()) return std::nullopt;
  return QToolTip::text();
}

// A picker too narrow for its text ends it in "…" and shows it whole as the tooltip.
TEST_F(TableFont, APickerThatCutsItsTextShowsItWholeAsTooltip) {
  makeObject(ObjectKind::multiStateOutput, 1);
  makeObject(ObjectKind::analogInput, 2);
  publish();
  auto view = makeView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  QTableView& table = *view->table();
  table.setColumnWidth(static_cast<int>(ObjectColumn::type), 130);
  const auto tooltipOver = [&](int row) {
    return tooltipAt(*table.viewport(), table.visualRect(cell(*view, row, ObjectColumn::type)).center());
  };
  EXPECT_EQ(tooltipOver(0).value_or(QString()).toStdString(), "MSO · multi-state-output");
  EXPECT_FALSE(tooltipOver(1)) << "AI · analog-input fits";
}

// A name too long for its column ends in "…" and shows whole as the tooltip, as a picker's text does;
// one that fits shows none. The column keeps its width when a name is cut, so this is what the user
// has to read a long name by, short of opening its editor.
TEST_F(TableFont, ANameThatIsCutShowsWholeAsTooltip) {
  const std::string longName = "Supply air temperature setpoint of air handling unit 3 (north wing)";
  makeObject(ObjectKind::analogValue, 1).name = longName;
  makeObject(ObjectKind::analogValue, 2).name = "Fan";
  publish();
  auto view = makeView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  QTableView& table = *view->table();
  const auto tooltipOver = [&](int row) {
    return tooltipAt(*table.viewport(), table.visualRect(cell(*view, row, ObjectColumn::name)).center());
  };
  EXPECT_EQ(tooltipOver(0).value_or(QString()).toStdString(), longName);
  EXPECT_FALSE(tooltipOver(1)) << "a short name fits";

  // Widened until the long name fits, its tooltip goes.
  table.setColumnWidth(static_cast<int>(ObjectColumn::name),
                       table.fontMetrics().horizontalAdvance(QString::fromStdString(longName)) + 40);
  EXPECT_FALSE(tooltipOver(0)) << "the whole name is on show";
}

// The program's window at the narrowest width it allows and at the default one.
class ColumnTitles : public testing::WindowFixture {
 protected:
  QHeaderView& header() { return *window().findChild<ObjectTableView*>()->table()->horizontalHeader(); }

  // The tooltip the header shows over the middle of a section, or none.
  std::optional<QString> tooltipOver(int section) {
    return tooltipAt(*header().viewport(),
                     QPoint(header().sectionViewportPosition(section) + header().sectionSize(section) / 2,
                            header().height() / 2));
  }
};

// At the narrowest window and a wider one, and with the column whose title needs the most beyond
// its least width dragged down to that width, so that some title is cut whatever the font.
TEST_F(ColumnTitles, ATitleThatDoesNotFitEndsInAnEllipsisAndShowsItsFullTextAsTooltip) {
  enum class Columns { fitted, oneAtItsLeast };
  const struct {
    int width;
    Columns columns;
  } cases[] = {{MainWindow::minimumContentSize.width(), Columns::fitted},
               {1180, Columns::fitted},
               {MainWindow::minimumContentSize.width(), Columns::oneAtItsLeast}};
  for (const auto& [width, columns] : cases) {
    SCOPED_TRACE(::testing::Message()
                 << width << (columns == Columns::fitted ? "" : ", one column at its least"));
    window().resize(width, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    QCoreApplication::processEvents();
    if (columns == Columns::oneAtItsLeast) {
      int dragged = 0;
      int beyond = std::numeric_limits<int>::min();
      for (int section = 0; section < header().count(); ++section) {
        const QString title = header().model()->headerData(section, Qt::Horizontal).toString();
        const int need = header().fontMetrics().horizontalAdvance(title) -
                         columnLayout(static_cast<ObjectColumn>(section)).minimum;
        if (need > beyond) std::tie(dragged, beyond) = std::pair(section, need);
      }
      header().resizeSection(dragged, columnLayout(static_cast<ObjectColumn>(dragged)).minimum);
      QCoreApplication::processEvents();
    }
    const QImage image = header().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QFontMetrics metrics(header().font());
    const int margin = header().style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header());
    int shortened = 0;
    for (int section = 0; section < header().count(); ++section) {
      const QString title = header().model()->headerData(section, Qt::Horizontal).toString();
      const int left = header().sectionViewportPosition(section);
      // The title's room, above the line under the header.
      const QRect room(left + margin, 0, header().sectionSize(section) - 2 * margin, header().height() - 3);
      const bool fits = metrics.horizontalAdvance(title) <= room.width();
      const auto tooltip = tooltipOver(section);
      if (fits) {
        EXPECT_FALSE(tooltip) << title.toStdString() << " fits and needs none";
        continue;
      }
      ++shortened;
      EXPECT_EQ(tooltip.value_or(QString()).toStdString(), title.toStdString());
      // The last glyph drawn is the ellipsis: the ink at the end of the title is dots low on the
      // line, where the letters of a title cut at the edge would reach up to their full height.
      const QColor ground = image.pixelColor(room.right(), 1);
      int inkEnd = -1;
      for (int x = room.right(); x >= room.left() && inkEnd < 0; --x) {
        if (inkRows(image, QRect(x, 0, 1, room.height()), ground).height() > 0) inkEnd = x;
      }
      ASSERT_GE(inkEnd, 0) << title.toStdString();
      // The ellipsis's second half, clear of the letter before it.
      const int half = metrics.horizontalAdvance(QStringLiteral("\u2026")) / 2;
      const QRect ellipsis(inkEnd - half + 1, 0, half, room.height());
      EXPECT_LE(inkRows(image, ellipsis, ground).height(), metrics.ascent() / 3)
          << title.toStdString() << " is cut without an ellipsis";
    }
    if (columns == Columns::oneAtItsLeast) {
      EXPECT_GT(shortened, 0) << "the dragged column shortens its title";
    }
  }
}

// A paint device that keeps the texts drawn on it and where they run, and draws nothing: what a
// cell really shows, whichever way its delegate shortens or places its text.
class DrawnTexts : public QPaintDevice {
 public:
  struct Run {
    QString text;
    qreal left;
    qreal right;
    qreal pointSize;
  };

  explicit DrawnTexts(int dpi) : engine_(*this), dpi_(dpi) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<Run>& runs() const { return runs_; }
  void clear() { runs_.clear(); }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight:
        return 4000;
      case PdmWidthMM:
      case PdmHeightMM:
        return 4000 * 254 / (dpi_ * 10);
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return dpi_;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return std::numeric_limits<int>::max();
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(DrawnTexts& device) : device_(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      const qreal left = state->transform().map(at).x();
      device_.runs_.push_back({item.text(), left, left + item.width(), item.font().pointSizeF()});
    }
    Type type() const override { return QPaintEngine::User; }

   private:
    DrawnTexts& device_;
  };

  mutable Engine engine_;
  int dpi_;
  std::vector<Run> runs_;
};

class CutCells : public testing::FontChangingWindowFixture {};

// Every cell of the example project, drawn at the default width of the window at 10, 12 and 14 pt,
// either shows its whole text, clear of the next column, or ends it short and then gives it whole
// as its tooltip (before the cell's own help, where it has one); a cell that is not cut gives only
// its own help. The texts are those the cells really draw, the tooltips those a hover shows.
TEST_F(CutCells, EveryCellCutShortGivesItsWholeTextAsTooltip) {
  files.document().setObjects(SimulatorProject::example().objects);
  QTableView& table = *window().findChild<ObjectTableView*>()->table();
  const QAbstractItemModel& cells = *table.model();
  // The least room between a cell's text and the next column.
  constexpr qreal touchGap = 3;
  for (const auto& [pointSize, width] :
       {std::pair(10.0, MainWindow::defaultSize.width()), std::pair(12.0, MainWindow::defaultSize.width()),
        std::pair(14.0, MainWindow::defaultSize.width()),
        std::pair(14.0, MainWindow::minimumContentSize.width())}) {
    SCOPED_TRACE(::testing::Message() << pointSize << " pt, " << width << " px");
    QFont font = before_;
    font.setPointSizeF(pointSize);
    QApplication::setFont(font);
    window().resize(width, MainWindow::defaultSize.height());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    QCoreApplication::processEvents();
    DrawnTexts drawn(table.viewport()->logicalDpiX());
    for (int row = 0; row < cells.rowCount(); ++row) {
      for (int column = 0; column < cells.columnCount(); ++column) {
        const QModelIndex index = cells.index(row, column);
        const QString whole = index.data().toString();
        if (whole.isEmpty()) continue;
        const QRect rect = table.visualRect(index);
        // The viewport paints the cell itself, with the item option the view gives its delegate
        // (its icon size, its features), as on the screen.
        drawn.clear();
        table.viewport()->render(&drawn, rect.topLeft(), QRegion(rect), QWidget::DrawChildren);
        QString shown;
        bool clear = true;
        for (const auto& run : drawn.runs()) {
          shown += run.text;
          // Monospaced or not, a cell's text takes the desktop's text size.
          EXPECT_DOUBLE_EQ(run.pointSize, pointSize) << run.text.toStdString();
          clear = clear && run.left >= rect.left() && run.right <= rect.right() + 1 - touchGap;
        }
        const bool cut = shown != whole || !clear;
        const QString ownHelp = index.data(Qt::ToolTipRole).toString();
        const auto tooltip = tooltipAt(*table.viewport(), rect.center());
        const QString expected = !cut ? ownHelp : ownHelp.isEmpty() ? whole : whole + u'\n' + ownHelp;
        EXPECT_EQ(tooltip.value_or(QString()).toStdString(), expected.toStdString())
            << "row " << row << ", column " << column << " (" << rect.width() << " px) draws \""
            << shown.toStdString() << "\" for \"" << whole.toStdString() << "\""
            << (clear ? "" : " past its room");
      }
    }
  }
}

}  // namespace
}  // namespace korvane
