// Texts on grounds the desktop's colour scheme chooses read at 4.5:1: every kind of log line, a
// locked value and the table's faint texts on the backdrop behind the table and the log (where its
// faint logo crosses them too), the empty table's help there, the toolbar's "Duplicate objects"
// warning, and the secondary captions on the window, a list and the header; also after the scheme
// changes while the program runs. Measured against what the backdrop, the toolbar, the footer, the
// editors, the help's sidebar and the header draw.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <map>
#include <sstream>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/Log/Footer.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Table/EmptyTableView.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
#include "Korvane/Views/Table/SimulationEditor.hpp"
#include "Korvane/Views/Table/StatesEditor.hpp"
#include "Korvane/Views/Window/LogoBackdrop.hpp"
#include "Korvane/Views/tests/DesktopSchemes.hpp"
#include "Korvane/Views/tests/TableFixture.hpp"
#include "Korvane/Views/tests/TextContrast.hpp"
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

// How a text's strokes read on what the backdrop draws right behind each of them: the strongest
// contrast on its plain ground and on the logo, and how many strokes lie on each.
struct OnTheBackdrop {
  double plain = 1;
  double logo = 1;
  int plainStrokes = 0;
  int logoStrokes = 0;
};

// The window as it shows now, and what its backdrop draws behind it.
struct BackdropShot {
  QImage shown;
  QImage behind;
  QPoint backdropOrigin;
  BackdropGrounds grounds;

  // How the text in `area` of the window reads, where the backdrop behind it is its plain ground or
  // the logo drawn fully (not the logo's soft edges).
  OnTheBackdrop read(const QRect& area) const {
    OnTheBackdrop reading;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QPoint inBackdrop = QPoint(x, y) - backdropOrigin;
        if (!behind.rect().contains(inBackdrop)) continue;
        const QColor ground = behind.pixelColor(inBackdrop);
        const double contrast = contrastRatio(shown.pixelColor(x, y), ground);
        if (contrast < 1.1) continue;  // the ground alone, no stroke of the text
        if (ground == grounds.plain) {
          ++reading.plainStrokes;
          reading.plain = std::max(reading.plain, contrast);
        } else if (ground == grounds.logo) {
          ++reading.logoStrokes;
          reading.logo = std::max(reading.logo, contrast);
        }
      }
    }
    return reading;
  }
};

// Through every scheme and back again, so each is reached from a light and from a dark one.
std::vector<DesktopScheme> everySchemeThereAndBack() {
  std::vector<DesktopScheme> there(std::begin(desktopSchemes), std::end(desktopSchemes));
  there.insert(there.end(), std::rbegin(desktopSchemes), std::rend(desktopSchemes));
  return there;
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

  BackdropShot backdropShot() {
    return {rgbImage(window()), rgbImage(backdrop()), backdrop().mapTo(&window(), QPoint(0, 0)),
            groundsOf(backdrop())};
  }

  ObjectTableView& tableView() {
    auto* tableView = window().findChild<ObjectTableView*>();
    EXPECT_NE(tableView, nullptr);
    return *tableView;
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

// A secondary caption as the program shows it: the widget that draws it, and the one grabbed to
// see it on its own ground.
struct Caption {
  QWidget* shownOn;
  QWidget* text;
};

class SecondaryCaption;

struct CaptionCase {
  const char* name;
  Caption (SecondaryCaption::*open)();
  // The colours of the caption's ground and of the full-strength text on it, in a scheme.
  QColor (*ground)(const DesktopScheme&);
  QColor (*text)(const DesktopScheme&);
};

void PrintTo(const CaptionCase& caption, std::ostream* out) {
  *out << caption.name;
}

QWidget* labelWithText(QWidget& parent, const std::string& text) {
  for (auto* label : parent.findChildren<QLabel*>()) {
    if (label->text() == QString::fromStdString(text)) return label;
  }
  ADD_FAILURE() << "no label says " << text;
  return &parent;
}

class SecondaryCaption : public SchemeContrast, public ::testing::WithParamInterface<CaptionCase> {
 public:
  Caption footersCounters() { return {&window().footer(), &window().footer().counters()}; }

  Caption headersCaption() {
    auto* caption = window().header().findChild<QWidget*>(QStringLiteral("clientsAskCaption"));
    EXPECT_NE(caption, nullptr);
    return {&window().header(), caption};
  }

  Caption statesEditorsHint() {
    auto* editor = new StatesEditor(objectCell(simulator::ObjectKind::multiStateValue, ObjectColumn::unit));
    return shownAlone(editor, labelWithText(*editor, l10n::Table::stateNamesHelp()));
  }

  Caption simulationEditorsDescription() {
    auto* editor =
        new SimulationEditor(objectCell(simulator::ObjectKind::analogValue, ObjectColumn::simulation));
    return shownAlone(editor,
                      labelWithText(*editor, l10n::Simulation::kindHelp(l10n::Simulation::Kind::sine)));
  }

  Caption helpsNoTopicsFound() {
    windows->showHelpWindow();
    auto* help = windows->helpWindow()->findChild<HelpView*>();
    EXPECT_NE(help, nullptr);
    help->searchField()->setText(QStringLiteral("no topic says this"));
    return {help, labelWithText(*help, l10n::Help::noTopics())};
  }

 protected:
  using Kind = simulator::Simulation::Kind;

  // The cell of one object of `kind` simulated by a sine, the table's only object.
  QModelIndex objectCell(simulator::ObjectKind kind, ObjectColumn column) {
    simulator::SimulatedObject object;
    object.kind = kind;
    object.instance = 1;
    object.simulation = {.kind = Kind::sine, .minimum = 1, .maximum = 3, .period = 60};
    files.document().setObjects({object});
    return tableView().tableModel().index(0, static_cast<int>(column));
  }

  Caption shownAlone(QWidget* editor, QWidget* text) {
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editors.emplace_back(editor);
    editor->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
    return {editor, text};
  }

  std::vector<std::unique_ptr<QWidget>> editors;
};

// Each reads on its ground in every scheme the desktop changes to while it is shown, in both
// directions, and stays fainter than the full-strength text.
TEST_P(SecondaryCaption, ReadsOnItsGroundThroughLiveChangesOfScheme) {
  const Caption caption = (this->*GetParam().open)();
  ASSERT_TRUE(caption.text->isVisible());
  for (const DesktopScheme& scheme : everySchemeThereAndBack()) {
    SCOPED_TRACE(scheme.name);
    switchSchemeLive(scheme.palette());
    const TextReading reading =
        readDrawnText(rgbImage(*caption.shownOn),
                      QRect(caption.text->mapTo(caption.shownOn, QPoint(0, 0)), caption.text->size()));
    ASSERT_EQ(reading.ground.rgb(), GetParam().ground(scheme).rgb()) << "the caption's ground";
    EXPECT_TRUE(reading.reads()) << reading.contrast;
    EXPECT_LT(reading.contrast, contrastRatio(GetParam().text(scheme), reading.ground))
        << "fainter than the text";
  }
}

const CaptionCase captionCases[] = {
    {"FootersCounters", &SecondaryCaption::footersCounters, [](const DesktopScheme& s) { return s.window; },
     [](const DesktopScheme& s) { return s.windowText; }},
    {"StatesEditorsHint", &SecondaryCaption::statesEditorsHint,
     [](const DesktopScheme& s) { return s.window; }, [](const DesktopScheme& s) { return s.windowText; }},
    {"SimulationEditorsDescription", &SecondaryCaption::simulationEditorsDescription,
     [](const DesktopScheme& s) { return s.window; }, [](const DesktopScheme& s) { return s.windowText; }},
    // Over the sidebar's empty list.
    {"HelpsNoTopicsFound", &SecondaryCaption::helpsNoTopicsFound,
     [](const DesktopScheme& s) { return s.base; }, [](const DesktopScheme& s) { return s.text; }},
    // The header keeps its own colours whatever the scheme.
    {"HeadersCaption", &SecondaryCaption::headersCaption,
     [](const DesktopScheme&) { return headerBackgroundColor(); },
     [](const DesktopScheme&) { return QColor(Qt::white); }},
};

INSTANTIATE_TEST_SUITE_P(Captions, SecondaryCaption, ::testing::ValuesIn(captionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The empty table's help lies on the backdrop, across the faint logo: it reads on the plain ground
// and on the logo's pixels right behind its strokes, in every scheme the desktop changes to.
TEST_F(SchemeContrast, TheEmptyTablesHelpReadsOnTheBackdropThroughLiveChangesOfScheme) {
  files.document().setObjects({});
  EmptyTableView& empty = *tableView().emptyView();
  QWidget* help = labelWithText(empty, l10n::Table::emptyHelp());
  ASSERT_TRUE(help->isVisible());
  for (const DesktopScheme& scheme : everySchemeThereAndBack()) {
    SCOPED_TRACE(scheme.name);
    switchSchemeLive(scheme.palette());
    const OnTheBackdrop reading =
        backdropShot().read(QRect(help->mapTo(&window(), QPoint(0, 0)), help->size()));
    ASSERT_GT(reading.logoStrokes, 12) << "the logo lies behind the help";
    EXPECT_GE(reading.plain, readable);
    EXPECT_GE(reading.logo, readable);
    EXPECT_LT(reading.plain, contrastRatio(scheme.text, scheme.base)) << "fainter than the text";
  }
}

// A table full of faint texts (the placeholder of an empty name, the dash of a binary object's
// unit, "None" of no simulation): each reads on the backdrop's plain ground and on its logo, in
// every scheme the desktop changes to. Widening the Type column step by step moves the names, the
// units and the simulations across the logo. All cells of a column share their colour, so
// the column's strongest stroke on each ground shows it; at a large font even a dash has strokes
// that cover whole pixels. (A priority's dash is the unit's colour in the fixed system font, too
// thin to cover a pixel whole.)
TEST_F(SchemeContrast, TheTablesFaintTextsReadOnTheBackdropThroughLiveChangesOfScheme) {
  const auto restoreFont = qScopeGuard([font = QApplication::font()] { QApplication::setFont(font); });
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  actions().showLog.setChecked(false);
  std::vector<simulator::SimulatedObject> objects;
  for (std::uint32_t instance = 1; instance <= 30; ++instance) {
    simulator::SimulatedObject object;
    object.kind = simulator::ObjectKind::binaryValue;
    object.instance = instance;
    objects.push_back(object);
  }
  files.document().setObjects(objects);
  window().resize(1000, 1000);
  tableView().setSelection({});
  QTableView& view = *tableView().table();
  const auto& table = tableView().tableModel();
  ASSERT_EQ(table.data(table.index(0, int(ObjectColumn::name)), Qt::DisplayRole).toString(), QString());

  std::map<ObjectColumn, int> onTheLogo;
  for (const DesktopScheme& scheme : everySchemeThereAndBack()) {
    SCOPED_TRACE(scheme.name);
    switchSchemeLive(scheme.palette());
    // Steps narrower than the logo, so that in every language (the other columns' widths follow their
    // texts) some step puts each column's texts across it.
    for (const int typeWidth : {170, 250, 330, 410}) {
      view.setColumnWidth(int(ObjectColumn::type), typeWidth);
      QApplication::processEvents();
      const BackdropShot shot = backdropShot();
      for (const ObjectColumn column : {ObjectColumn::name, ObjectColumn::unit, ObjectColumn::simulation}) {
        SCOPED_TRACE(::testing::Message()
                     << "column " << int(column) << " after a Type column " << typeWidth);
        OnTheBackdrop strongest;
        for (int row = 0; row < table.rowCount(); ++row) {
          const QRect rect = view.visualRect(table.index(row, int(column)))
                                 .adjusted(2, 2, -2, -2)
                                 .translated(view.viewport()->mapTo(&window(), QPoint(0, 0)));
          const OnTheBackdrop reading = shot.read(rect);
          strongest.plain = std::max(strongest.plain, reading.plain);
          strongest.plainStrokes += reading.plainStrokes;
          if (reading.logoStrokes < 12) continue;  // an edge of the logo, not a text across it
          strongest.logo = std::max(strongest.logo, reading.logo);
          strongest.logoStrokes += reading.logoStrokes;
        }
        ASSERT_GT(strongest.plainStrokes, 0);
        EXPECT_GE(strongest.plain, readable);
        EXPECT_LT(strongest.plain, contrastRatio(scheme.text, scheme.base)) << "fainter than the text";
        if (strongest.logoStrokes == 0) continue;
        ++onTheLogo[column];
        EXPECT_GE(strongest.logo, readable);
      }
    }
  }
  for (const ObjectColumn column : {ObjectColumn::name, ObjectColumn::unit, ObjectColumn::simulation})
    EXPECT_GT(onTheLogo[column], 0) << "the logo lies behind some of column " << int(column);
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
    const QRect text = rect.adjusted(2, 2, -2, -2);
    // Where the logo lies behind a good part of the value, the value reads on it too.
    int onTheLogo = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
      for (int x = text.left(); x <= text.right(); ++x) {
        const QPoint inBackdrop = QPoint(x, y) - backdropOrigin;
        if (behind.rect().contains(inBackdrop) && behind.pixelColor(inBackdrop) != plain) ++onTheLogo;
      }
    }
    if (onTheLogo < text.width() * text.height() / 4) continue;
    ++measured;
    const TextReading reading = readDrawnText(shown, text);
    EXPECT_TRUE(reading.reads()) << "row " << row << ": " << reading.contrast << ":1, "
                                 << reading.stroke.name().toStdString() << " on "
                                 << reading.ground.name().toStdString();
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
  const TextReading reading =
      readDrawnText(rgbImage(*view), QRect(warning->mapTo(view.get(), QPoint(0, 0)), warning->size()));
  ASSERT_EQ(reading.ground.rgb(), GetParam().window.rgb()) << "the toolbar's ground";
  EXPECT_TRUE(reading.reads()) << reading.contrast;
}

INSTANTIATE_TEST_SUITE_P(Schemes, DuplicateWarning, ::testing::ValuesIn(desktopSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// On every grey and on a spread of tinted grounds, a text whose colour is chosen for it keeps its
// preferred colour where that reads, else takes black or white by how they read as drawn (a thin
// stroke covers a pixel only so far): one that reads if either does, else the closest of the three.
TEST(TextColourOn, ReadsAsDrawnWhereAnyColourDoes) {
  std::vector<QColor> grounds;
  for (int grey = 0; grey < 256; ++grey) grounds.emplace_back(grey, grey, grey);
  for (int hue = 0; hue < 360; hue += 15) {
    for (const int value : {90, 140, 190}) grounds.push_back(QColor::fromHsv(hue, 200, value));
  }
  for (const QColor& ground : grounds) {
    for (const QColor& preferred : {QColor(Qt::white), QColor(0x808080), headerBackgroundColor()}) {
      SCOPED_TRACE(ground.name().toStdString() + " preferring " + preferred.name().toStdString());
      const QColor chosen = textColourOn(ground, preferred);
      const QColor candidates[] = {preferred, QColor(Qt::black), QColor(Qt::white)};
      for (const StrokeCover cover : {StrokeCover::thin, StrokeCover::word}) {
        const bool anyReads = std::any_of(std::begin(candidates), std::end(candidates),
                                          [&](const QColor& c) { return readsOn(c, ground, cover); });
        if (anyReads) {
          EXPECT_TRUE(readsOn(chosen, ground, cover));
          break;
        }
      }
      for (const QColor& candidate : candidates) {
        if (!readsOn(chosen, ground, StrokeCover::word)) {
          EXPECT_GE(drawnContrast(chosen, ground), drawnContrast(candidate, ground));
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvane::testing
