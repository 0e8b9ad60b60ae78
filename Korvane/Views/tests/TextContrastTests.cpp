// Every text the windows show reads at 4.5:1 as drawn, in whatever font family the desktop gives
// (the suite runs under each), at 9 to 14 pt, through live changes of the desktop's scheme: the
// main window with objects, stopped and running, with the log and its raw bytes shown, and empty;
// the help window; the device settings; the log options. Measured on the pixels each window
// draws, by one walk over all of their texts, and again with each control in every state it can
// show: hovered, focused, pressed, and switched the other way (the footer's Log toggle on and
// off).

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <functional>
#include <sstream>

#include "Korvane/Model/SimulatorProject.hpp"
#include "Korvane/Views/Controls/AnchoredPopup.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/Log/Footer.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Table/EmptyTableView.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
#include "Korvane/Views/tests/DesktopSchemes.hpp"
#include "Korvane/Views/tests/TextContrast.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"

namespace korvane::testing {
namespace {

// Through every scheme and back again, so each is reached from a light and from a dark one.
std::vector<DesktopScheme> everySchemeThereAndBack() {
  std::vector<DesktopScheme> there(std::begin(desktopSchemes), std::end(desktopSchemes));
  there.insert(there.end(), std::rbegin(desktopSchemes), std::rend(desktopSchemes));
  return there;
}

// One state of a window to read: how to reach it, and the window that shows it.
struct Shown {
  const char* name;
  std::function<QWidget*()> open;
};

// Whether nothing under `root` moves or fades any more.
bool animationsAtRest(const QWidget& root) {
  const auto animations = root.findChildren<QAbstractAnimation*>();
  return std::none_of(animations.begin(), animations.end(), [](const QAbstractAnimation* animation) {
    return animation->state() == QAbstractAnimation::Running;
  });
}

class TextContrastWalk : public WindowFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    QFont font = QApplication::font();
    font.setPointSize(GetParam());
    QApplication::setFont(font);
    WindowFixture::SetUp();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    switchSchemeLive(paletteBefore);
    QApplication::setFont(fontBefore);
  }

  // Every state in every scheme, switched live while it is shown: each text that does not read.
  void expectEveryTextReads(const std::vector<Shown>& states) {
    for (const Shown& state : states) {
      QWidget* shown = state.open();
      ASSERT_NE(shown, nullptr) << state.name;
      // A text is read as the user reads it: once it has faded in and moved to its place.
      ASSERT_TRUE(QTest::qWaitFor([&] { return animationsAtRest(*shown); }, 10000)) << state.name;
      for (const DesktopScheme& scheme : everySchemeThereAndBack()) {
        switchSchemeLive(scheme.palette());
        int texts = 0;
        for (const TextReading& reading : readTexts(*shown)) {
          ++texts;
          EXPECT_TRUE(reading.reads()) << state.name << ", " << scheme.name << ": " << reading;
        }
        EXPECT_GT(texts, 0) << state.name << ", " << scheme.name;
        int inOtherStates = 0;
        for (const TextReading& reading : readTextsInEveryState(*shown)) {
          ++inOtherStates;
          EXPECT_TRUE(reading.reads()) << state.name << ", " << scheme.name << ", " << reading;
        }
        EXPECT_GT(inOtherStates, 0) << state.name << ", " << scheme.name;
      }
    }
  }

  // The example objects, two of them the same object, so the toolbar warns.
  void showObjectsWithAConflict() {
    auto objects = SimulatorProject::example().objects;
    objects[1].kind = objects[0].kind;
    objects[1].instance = objects[0].instance;
    files.document().setObjects(objects);
  }

  QPalette paletteBefore = QApplication::palette();
  QFont fontBefore = QApplication::font();
};

TEST_P(TextContrastWalk, TheMainWindowsTextsReadThroughLiveChangesOfScheme) {
  expectEveryTextReads({
      {"objects, stopped",
       [&] {
         showObjectsWithAConflict();
         return &window();
       }},
      {"objects, running",
       [&] {
         model->setPortText(freePort());
         model->start();
         EXPECT_TRUE(model->isRunning()) << model->startProblem().value_or("");
         QTest::qWait(100);
         return &window();
       }},
      {"objects, the log with raw bytes shown, running",
       [&] {
         actions().showLog.setChecked(true);
         LogOptions options = actions().logOptions();
         options.showRaw = true;
         actions().setLogOptions(options);
         return &window();
       }},
      {"no objects, no port",
       [&] {
         model->stop();
         files.document().setObjects({});
         model->setPortText("");
         return &window();
       }},
  });
}

TEST_P(TextContrastWalk, TheHelpWindowsTextsReadThroughLiveChangesOfScheme) {
  windows->showHelpWindow();
  QWidget* help = windows->helpWindow();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  expectEveryTextReads({
      {"help", [&] { return help; }},
      {"help, nothing found",
       [&] {
         help->findChild<HelpView*>()->searchField()->setText(QStringLiteral("no topic says this"));
         return help;
       }},
  });
}

TEST_P(TextContrastWalk, TheDeviceSettingsTextsReadThroughLiveChangesOfScheme) {
  AnchoredPopup& settings = window().header().settingsPopover();
  expectEveryTextReads({{"device settings", [&] {
                           settings.open();
                           return static_cast<QWidget*>(settings.frame());
                         }}});
}

TEST_P(TextContrastWalk, TheLogOptionsTextsReadThroughLiveChangesOfScheme) {
  auto* button = window().footer().findChild<QWidget*>(QStringLiteral("logOptionsButton"));
  ASSERT_NE(button, nullptr);
  expectEveryTextReads({{"log options", [&] {
                           QTest::mouseClick(button, Qt::LeftButton);
                           auto* popup = qobject_cast<QWidget*>(QApplication::activePopupWidget());
                           EXPECT_NE(popup, nullptr);
                           return popup;
                         }}});
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextContrastWalk, ::testing::Values(9, 10, 11, 12, 13, 14),
                         [](const auto& info) { return std::to_string(info.param) + "pt"; });

class EmptyTableSymbol : public WindowFixture {
 protected:
  void TearDown() override {
    WindowFixture::TearDown();
    switchSchemeLive(paletteBefore);
  }
  QPalette paletteBefore = QApplication::palette();
};

// The symbol above the empty table's help is drawn again in the secondary colour of each scheme the
// desktop changes to, as the help is: it reads on the backdrop in every one.
TEST_F(EmptyTableSymbol, FollowsLiveChangesOfScheme) {
  files.document().setObjects({});
  auto* empty = window().findChild<EmptyTableView*>();
  ASSERT_NE(empty, nullptr);
  QLabel* symbol = nullptr;
  for (auto* label : empty->findChildren<QLabel*>()) {
    if (!label->pixmap().isNull()) symbol = label;
  }
  ASSERT_NE(symbol, nullptr);
  ASSERT_TRUE(symbol->isVisible());
  for (const DesktopScheme& scheme : everySchemeThereAndBack()) {
    SCOPED_TRACE(scheme.name);
    switchSchemeLive(scheme.palette());
    const QImage image = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TextReading reading =
        readDrawnText(image, QRect(symbol->mapTo(&window(), QPoint(0, 0)), symbol->size()));
    EXPECT_TRUE(reading.reads()) << reading.contrast << ":1, " << reading.stroke.name().toStdString()
                                 << " on " << reading.ground.name().toStdString();
  }
}

}  // namespace
}  // namespace korvane::testing
