// Texts on grounds the desktop's colour scheme chooses read at 4.5:1: every kind of log line and a
// locked value on the backdrop behind the table and the log (where its faint logo crosses them
// too), the toolbar's "Duplicate objects" warning and the footer's counters; also after the scheme
// changes while the program runs. Measured against what the backdrop, the toolbar and the footer
// draw.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <sstream>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Log/Footer.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
#include "Korvane/Views/Window/LogoBackdrop.hpp"
#include "Korvane/Views/tests/DesktopSchemes.hpp"
#include "Korvane/Views/tests/TableFixture.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace korvane::testing {
namespace {

using Kind = LogSegment::Kind;

constexpr double readable = 4.5;

QImage rgbImage(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the backdrop draws: its plain ground, and where the logo is drawn fully, the pixel that
// stands out from the plain ground the most.
struct BackdropGrounds {
  QColor plain;
  QColor logo;
};

BackdropGrounds groundsOf(LogoBackdrop& backdrop) {
  const QImage image = rgbImage(backdrop);
  BackdropGrounds grounds{image.pixelColor(0, 0), image.pixelColor(0, 0)};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (contrastRatio(pixel, grounds.plain) > contrastRatio(grounds.logo, grounds.plain))
        grounds.logo = pixel;
    }
  }
  return grounds;
}

// A colour as the screen shows it over a ground, its transparency included.
QColor shownOver(const QColor& colour, const QColor& ground) {
  const auto mix = [&](int top, int bottom) {
    return static_cast<int>(std::lround(top * colour.alphaF() + bottom * (1 - colour.alphaF())));
  };
  return {mix(colour.red(), ground.red()), mix(colour.green(), ground.green()),
          mix(colour.blue(), ground.blue())};
}

class SchemeContrast : public WindowFixture {
 protected:
  void SetUp() override {
    before = QApplication::palette();
    WindowFixture::SetUp();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    switchSchemeLive(before);
  }

  LogoBackdrop& backdrop() {
    auto* backdrop = window().findChild<LogoBackdrop*>();
    EXPECT_NE(backdrop, nullptr);
    return *backdrop;
  }

  QPalette before;
};

// Lines of every kind are written in each scheme in turn; after every change all of them, the
// older ones included, read on the backdrop's plain ground and on its logo.
TEST_F(SchemeContrast, EveryLogLineReadsOnTheBackdropThroughLiveChangesOfScheme) {
  actions().showLog.setChecked(true);
  LogLine everyKind;
  for (const Kind kind : {Kind::timestamp, Kind::request, Kind::text, Kind::meta, Kind::response,
                          Kind::warning, Kind::error, Kind::system}) {
    std::ostringstream name;
    name << kind;
    everyKind.push_back({kind, name.str() + " "});
  }

  int lines = 0;
  for (const DesktopScheme& scheme : desktopSchemes) {
    SCOPED_TRACE(scheme.name);
    switchSchemeLive(scheme.palette());
    model->output().append(everyKind);
    ++lines;
    const BackdropGrounds grounds = groundsOf(backdrop());
    ASSERT_GT(contrastRatio(grounds.logo, grounds.plain), 1.05) << "the logo shows";

    int runs = 0;
    for (QTextBlock block = model->output().document()->begin(); block.isValid(); block = block.next()) {
      for (const auto& run : block.textFormats()) {
        const std::string text = block.text().mid(run.start, run.length).toStdString();
        const QColor colour = run.format.foreground().color();
        for (const QColor& ground : {grounds.plain, grounds.logo}) {
          EXPECT_GE(contrastRatio(shownOver(colour, ground), ground), readable)
              << text << "in " << colour.name(QColor::HexArgb).toStdString() << " on "
              << ground.name().toStdString();
        }
        ++runs;
      }
    }
    EXPECT_EQ(runs, lines * static_cast<int>(everyKind.size()));
  }
}

// The footer's counters are a caption in the secondary colour: on the footer's ground they read in
// every scheme the desktop changes to while the window is open, in both directions.
TEST_F(SchemeContrast, TheFootersCountersReadOnTheFooterThroughLiveChangesOfScheme) {
  Footer& footer = window().footer();
  HeadElidedLabel& counters = footer.counters();
  ASSERT_FALSE(counters.text().isEmpty());
  std::vector<DesktopScheme> there(std::begin(desktopSchemes), std::end(desktopSchemes));
  there.insert(there.end(), std::rbegin(desktopSchemes), std::rend(desktopSchemes));
  for (const DesktopScheme& scheme : there) {
    SCOPED_TRACE(scheme.name);
    switchSchemeLive(scheme.palette());
    const QImage image = rgbImage(footer);
    const QRect area(counters.mapTo(&footer, QPoint(0, 0)), counters.size());
    const QColor ground = image.pixelColor(area.left(), area.top());
    ASSERT_EQ(ground.rgb(), scheme.window.rgb()) << "the footer's ground";
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), ground));
      }
    }
    EXPECT_GE(strongest, readable);
    EXPECT_LT(strongest, contrastRatio(scheme.windowText, ground)) << "fainter than the window's text";
  }
}

class LockedValueOverTheLogo : public SchemeContrast, public ::testing::WithParamInterface<DesktopScheme> {};

// Analog values locked by their simulations fill the table, so the logo lies behind some of them.
// Where it does, the value's strokes read on the logo's pixels right under them.
TEST_P(LockedValueOverTheLogo, ReadsOnWhatTheBackdropDrawsBehindIt) {
  switchSchemeLive(GetParam().palette());
  actions().showLog.setChecked(false);
  std::vector<simulator::SimulatedObject> objects;
  for (std::uint32_t instance = 1; instance <= 30; ++instance) {
    simulator::SimulatedObject object;
    object.kind = simulator::ObjectKind::analogValue;
    object.instance = instance;
    object.name = "AV " + std::to_string(instance);
    object.value = 88.8;
    object.simulation = {
        .kind = simulator::Simulation::Kind::sine, .minimum = 80, .maximum = 88, .period = 600};
    objects.push_back(object);
  }
  files.document().setObjects(objects);
  model->setPortText(std::to_string(bacnet::test::freePort()));
  model->start();
  ASSERT_TRUE(model->isRunning()) << model->startProblem().value_or("");
  QTest::qWait(100);

  auto* tableView = window().findChild<ObjectTableView*>();
  ASSERT_NE(tableView, nullptr);
  tableView->setSelection({});
  QTableView& table = *tableView->table();
  const QImage shown = rgbImage(window());
  const QImage behind = rgbImage(backdrop());
  const QColor plain = behind.pixelColor(0, 0);
  const QPoint backdropOrigin = backdrop().mapTo(&window(), QPoint(0, 0));

  int measured = 0;
  for (int row = 0; row < tableView->tableModel().rowCount(); ++row) {
    const QModelIndex cell = tableView->tableModel().index(row, static_cast<int>(ObjectColumn::value));
    ASSERT_TRUE(cell.data(lockedRole).toBool());
    const QRect rect = table.visualRect(cell).translated(table.viewport()->mapTo(&window(), QPoint(0, 0)));
    if (!rect.intersects(QRect(backdropOrigin, backdrop().size()))) continue;
    double strongest = 1;
    int strokes = 0;
    for (int y = rect.top() + 2; y <= rect.bottom() - 2; ++y) {
      for (int x = rect.left() + 2; x <= rect.right() - 2; ++x) {
        const QPoint inBackdrop = QPoint(x, y) - backdropOrigin;
        if (!behind.rect().contains(inBackdrop)) continue;
        const QColor ground = behind.pixelColor(inBackdrop);
        if (ground == plain) continue;
        const double contrast = contrastRatio(shown.pixelColor(x, y), ground);
        if (contrast < 1.5) continue;  // the logo alone, no stroke of the value
        ++strokes;
        strongest = std::max(strongest, contrast);
      }
    }
    if (strokes < 12) continue;
    ++measured;
    EXPECT_GE(strongest, readable) << "row " << row;
  }
  EXPECT_GT(measured, 0) << "the logo lies behind some of the values";
}

INSTANTIATE_TEST_SUITE_P(Schemes, LockedValueOverTheLogo, ::testing::ValuesIn(desktopSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

class DuplicateWarning : public TableFixture, public ::testing::WithParamInterface<DesktopScheme> {
 protected:
  void TearDown() override { switchSchemeLive(before); }
  QPalette before = QApplication::palette();
};

// The toolbar's warning reads on the toolbar in the scheme the desktop changes to while the table
// is shown.
TEST_P(DuplicateWarning, ReadsOnTheToolbarAfterALiveChangeOfScheme) {
  makeObject(simulator::ObjectKind::analogValue, 1);
  makeObject(simulator::ObjectKind::analogValue, 1);
  publish();
  auto view = makeView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  switchSchemeLive(GetParam().palette());

  QLabel* warning = nullptr;
  for (auto* label : view->conflictLabel()->findChildren<QLabel*>()) {
    if (label->text() == toQString(l10n::Table::duplicateObjects())) warning = label;
  }
  ASSERT_NE(warning, nullptr);
  ASSERT_TRUE(warning->isVisible());
  const QImage image = rgbImage(*view);
  const QRect area(warning->mapTo(view.get(), QPoint(0, 0)), warning->size());
  const QColor toolbar = image.pixelColor(area.topLeft() - QPoint(0, 2));
  ASSERT_EQ(toolbar.rgb(), GetParam().window.rgb()) << "the toolbar's ground";
  double strongest = 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), toolbar));
    }
  }
  EXPECT_GE(strongest, readable);
}

INSTANTIATE_TEST_SUITE_P(Schemes, DuplicateWarning, ::testing::ValuesIn(desktopSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::testing
