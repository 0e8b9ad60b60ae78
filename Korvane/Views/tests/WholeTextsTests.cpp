// Every text of the program's windows stands whole at the least sizes the user can make them, in
// the process's language (CTest runs this suite once in each of the five), at a desktop's font of
// 10, 12 and 14 points in each of the three sans-serif families the program is drawn in; the
// monospaced family is the one the suite runs under (each CI pass names another). Only the texts
// made to give way end in "…" with a tooltip: the table's cells and column titles, and the
// footer's counters, cut at their head.

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <string>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Controls/AnchoredPopup.hpp"
#include "Korvane/Views/Controls/ElidingHeaderView.hpp"
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Header/PortField.hpp"
#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/Notices/NoticeBanners.hpp"
#include "Korvane/Views/Style/ToolTipWrapping.hpp"
#include "Korvane/Views/Window/DialogWindowServices.hpp"
#include "Korvane/Views/Window/ErrorAlert.hpp"
#include "Korvane/Views/Window/MessageBoxUpdatePresenter.hpp"
#include "Korvane/Views/tests/VisibleTexts.hpp"
#include "Korvane/Views/tests/WidgetEvents.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/L10n.hpp"
#include "Localization/Language.hpp"

namespace korvane::testing {
namespace {

// Where a text may be shown cut, as long as it ends in "…" and a tooltip tells it whole.
bool mayBeElided(const VisibleText& text) {
  if (text.layout != TextLayout::elided || text.widget == nullptr) return false;
  if (qobject_cast<HeadElidedLabel*>(text.widget)) return true;
  QObject* owner = text.widget->parent();
  return qobject_cast<ElidingHeaderView*>(owner) != nullptr || qobject_cast<QTableView*>(owner) != nullptr;
}

// The layouts done: a least size that grows reaches the window through more than one turn of the
// event loop.
void settle() {
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
}

void expectNoTextCut(QWidget& window, const std::string& where) {
  settle();
  const std::vector<VisibleText> texts = visibleTexts(window);
  ASSERT_FALSE(texts.empty()) << where;
  for (const VisibleText& text : texts) {
    if (mayBeElided(text)) continue;
    EXPECT_FALSE(text.isCut()) << where << ": " << text;
  }
}

std::string withoutAmpersand(QString text) {
  return text.remove(QLatin1Char('&')).toStdString();
}

void resizeToLeast(QWidget& window) {
  settle();
  window.resize(1, 1);
  settle();
}

// The tooltip on screen, or null.
QLabel* shownTip() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label != nullptr && label->windowType() == Qt::ToolTip && label->isVisible()) return label;
  }
  return nullptr;
}

// The tip that resting the pointer at `at` on `widget` brings up shows whole, wrapped within the
// readable width, and on its screen. Returns whether a tip came up.
bool expectWholeTip(QWidget& widget, QPoint at, const QString& text, const std::string& where) {
  QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
  QApplication::sendEvent(&widget, &help);
  if (!processEventsUntil([&] { return shownTip() != nullptr && shownTip()->text() == text; }, 1000))
    return false;
  settle();  // the window system's report of the tip's new size
  if (shownTip() == nullptr) return false;
  QLabel& tip = *shownTip();
  EXPECT_LE(tip.width(), readableToolTipWidth(tip.font())) << where << ": \"" << text.toStdString() << '"';
  EXPECT_LE(tip.width(), tip.screen()->geometry().width()) << where << ": \"" << text.toStdString() << '"';
  for (const VisibleText& shown : visibleTexts(tip))
    EXPECT_FALSE(shown.isCut()) << where << ", tooltip: " << shown;
  return true;
}

// Every tooltip that a widget under `root` gives, and every item of a list under it, as the pointer
// brings it up.
void expectWholeTooltips(QWidget& root, const std::string& where) {
  settle();
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  int shown = 0;
  for (QWidget* widget : widgets) {
    if (!widget->isVisible()) continue;
    const QPoint at = widget->rect().center();
    if (!widget->toolTip().isEmpty()) {
      EXPECT_TRUE(expectWholeTip(*widget, at, widget->toolTip(), where))
          << where << ": no tooltip came up on " << widget->metaObject()->className();
      ++shown;
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      for (int row = 0; row < list->count(); ++row) {
        const QRect item = list->visualItemRect(list->item(row)) & list->viewport()->rect();
        if (item.isEmpty() || list->item(row)->toolTip().isEmpty()) continue;
        EXPECT_TRUE(expectWholeTip(*list->viewport(), item.center(), list->item(row)->toolTip(), where));
        ++shown;
      }
    }
  }
  EXPECT_GT(shown, 0) << where;
  QToolTip::hideText();
}

// Raises a modal message box with `raise`, walks it once it is up, and closes it as Escape would.
void expectWholeModalBox(const std::function<void()>& raise, const std::string& where) {
  bool walked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (walked || box == nullptr || !box->isVisible()) return;
    walked = true;
    expectNoTextCut(*box, where);
    box->reject();
  });
  poll.start(10);
  raise();
  EXPECT_TRUE(walked) << where << ": no message box came up";
}

// Opens `menu` below `anchor`'s point in global coordinates, walks it and closes it.
void expectWholeMenu(QMenu& menu, QPoint globalAt, const std::string& where) {
  menu.popup(globalAt);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu)) << where;
  EXPECT_TRUE(menu.screen()->geometry().contains(menu.geometry())) << where;
  expectNoTextCut(menu, where + ", menu " + withoutAmpersand(menu.title()));
  menu.close();
}

class WholeTextsTest : public FontChangingWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // The windows opened afresh at the desktop's font of `pointSize` in the family of the run.
  void openAt(int pointSize) {
    QApplication::setFont(QFont(QString::fromLatin1(GetParam()), pointSize));
    openWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
  }

  std::string at(int pointSize) const {
    return std::string(GetParam()) + " " + std::to_string(pointSize) + " pt, " +
           std::string(l10n::twoLetterCode(l10n::currentLanguage()));
  }
};

TEST_P(WholeTextsTest, TheMainWindowAtItsLeastSizeCutsNoText) {
  for (const int pointSize : {10, 12, 14}) {
    openAt(pointSize);
    model->setPortText("BAC1");
    resizeToLeast(window());
    expectNoTextCut(window(), at(pointSize) + ", main window " + std::to_string(window().width()) + " x " +
                                  std::to_string(window().height()));
  }
}

// Every topic, with the divider where the window puts it and dragged to either end.
TEST_P(WholeTextsTest, TheHelpWindowAtItsLeastSizeCutsNoTextWhereverTheDividerIs) {
  enum class Divider { asOpened, leftEnd, rightEnd };
  for (const int pointSize : {10, 12, 14}) {
    for (const Divider divider : {Divider::asOpened, Divider::leftEnd, Divider::rightEnd}) {
      openAt(pointSize);
      windows->showHelpWindow();
      QWidget& help = *windows->helpWindow();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
      resizeToLeast(help);
      auto* view = help.findChild<HelpView*>();
      ASSERT_NE(view, nullptr);
      const int total = view->sizes().value(0) + view->sizes().value(1);
      if (divider == Divider::leftEnd) view->setSizes({0, total});
      if (divider == Divider::rightEnd) view->setSizes({total, 0});
      QListWidget& list = *view->topicList();
      for (int row = 0; row < list.count(); ++row) {
        list.setCurrentRow(row);
        expectNoTextCut(help, at(pointSize) + ", help " + std::to_string(help.width()) + " x " +
                                  std::to_string(help.height()) + ", " +
                                  list.item(row)->text().toStdString() +
                                  (divider == Divider::asOpened  ? ", divider as opened"
                                   : divider == Divider::leftEnd ? ", divider at the left end"
                                                                 : ", divider at the right end"));
      }
      help.close();
    }
  }
}

// The desktop's font grown from 10 to 14 points while both windows are open, on the topic with the
// widest title: the windows' least sizes and the divider follow, as in windows opened at 14 points.
TEST_P(WholeTextsTest, TheWindowsCutNoTextWhenTheFontGrowsWhileTheyAreOpen) {
  openAt(10);
  windows->showHelpWindow();
  QWidget& help = *windows->helpWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  auto* view = help.findChild<HelpView*>();
  ASSERT_NE(view, nullptr);
  QListWidget& list = *view->topicList();
  int widestTitle = 0;
  for (int row = 1; row < list.count(); ++row) {
    if (list.item(row)->text().size() > list.item(widestTitle)->text().size()) widestTitle = row;
  }
  list.setCurrentRow(widestTitle);
  resizeToLeast(help);
  resizeToLeast(window());

  QApplication::setFont(QFont(QString::fromLatin1(GetParam()), 14));
  settle();
  resizeToLeast(help);
  resizeToLeast(window());
  expectNoTextCut(window(), at(14) + ", main window after the font grew");
  expectNoTextCut(help,
                  at(14) + ", help after the font grew, " + list.item(widestTitle)->text().toStdString());
}

// The device settings popover hanging from the header of the main window at its least size.
TEST_P(WholeTextsTest, TheDeviceSettingsPopoverCutsNoText) {
  for (const int pointSize : {10, 12, 14}) {
    openAt(pointSize);
    resizeToLeast(window());
    AnchoredPopup& popover = window().header().settingsPopover();
    popover.open();
    ASSERT_NE(popover.frame(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.frame()));
    expectNoTextCut(*popover.frame(), at(pointSize) + ", device settings");
    popover.close();
  }
}

// Each help page scrolled a page at a time to its end, in the help window at its least size.
TEST_P(WholeTextsTest, TheHelpPagesCutNoTextBelowTheFold) {
  for (const int pointSize : {10, 12, 14}) {
    openAt(pointSize);
    windows->showHelpWindow();
    QWidget& help = *windows->helpWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    resizeToLeast(help);
    auto* view = help.findChild<HelpView*>();
    ASSERT_NE(view, nullptr);
    QListWidget& list = *view->topicList();
    for (int row = 0; row < list.count(); ++row) {
      list.setCurrentRow(row);
      settle();
      ASSERT_NE(view->currentPage(), nullptr);
      QScrollBar& scroll = *view->currentPage()->verticalScrollBar();
      for (int position = 0;; position += scroll.pageStep()) {
        scroll.setValue(position);
        expectNoTextCut(help, at(pointSize) + ", help, " + list.item(row)->text().toStdString() +
                                  " scrolled to " + std::to_string(scroll.value()));
        if (scroll.value() >= scroll.maximum()) break;
      }
    }
    help.close();
  }
}

// Every notice the window can show, alone and stacked, over the content of the least window.
TEST_P(WholeTextsTest, EveryNoticeBannerShowsWhole) {
  using Mode = bacnet::DeviceCommunicationControl::Mode;
  const struct {
    const char* name;
    NoticeInputs inputs;
  } cases[] = {
      {"a failed start",
       {.startProblem = l10n::Notice::portUnavailable("47808", "Address already in use"),
        .state = SimulatorState::stopped,
        .listenAddress = ListenAddress::localhost,
        .communication = Mode::enable}},
      {"communication off, on all networks",
       {.startProblem = std::nullopt,
        .state = SimulatorState::running,
        .listenAddress = ListenAddress::anyInterface,
        .communication = Mode::disable}},
      {"initiation off, on all networks",
       {.startProblem = std::nullopt,
        .state = SimulatorState::running,
        .listenAddress = ListenAddress::anyInterface,
        .communication = Mode::disableInitiation}},
  };
  for (const int pointSize : {10, 12, 14}) {
    openAt(pointSize);
    resizeToLeast(window());
    NoticeBanners& notices = window().notices();
    for (const auto& notice : cases) {
      notices.setInputs(notice.inputs);
      ASSERT_TRUE(processEventsUntil([&] {
        const auto motions = notices.findChildren<QAbstractAnimation*>();
        return std::ranges::none_of(motions, [](const QAbstractAnimation* motion) {
          return motion->state() == QAbstractAnimation::Running;
        });
      }));
      ASSERT_EQ(notices.visibleBanners().size(), noticesFor(notice.inputs).size());
      expectNoTextCut(notices, at(pointSize) + ", notices: " + notice.name);
    }
  }
}

// The message boxes over the main window: the error alert, the question before the object list is
// replaced, and the three alerts of the update check.
TEST_P(WholeTextsTest, TheMessageBoxesCutNoText) {
  for (const int pointSize : {10, 12, 14}) {
    openAt(pointSize);
    resizeToLeast(window());
    model->setErrorMessage(l10n::Project::notAProject(
        "/home/user/Documents/Building automation/Test devices/Air handling unit 3.json"));
    QMessageBox* alert = window().errorAlert().box();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    expectNoTextCut(*alert, at(pointSize) + ", error alert");
    alert->reject();

    DialogWindowServices services(window());
    expectWholeModalBox([&] { services.askToSaveBeforeReplacing(); }, at(pointSize) + ", replace question");
    MessageBoxUpdatePresenter updates(window());
    expectWholeModalBox(
        [&] {
          updates.showUpdateAvailable({.title = toQString(l10n::Updates::available("10.12.3")),
                                       .message = toQString(l10n::Updates::availableMessage("10.2.1")),
                                       .choices = {UpdateChoice::download, UpdateChoice::whatsNew,
                                                   UpdateChoice::later, UpdateChoice::skipVersion}});
        },
        at(pointSize) + ", update available");
    expectWholeModalBox(
        [&] {
          updates.showUpToDate(toQString(l10n::Updates::upToDate()),
                               toQString(l10n::Updates::upToDateMessage("10.2.1")));
        },
        at(pointSize) + ", up to date");
    expectWholeModalBox(
        [&] {
          updates.showCheckFailed(
              toQString(l10n::Updates::checkFailed()),
              toQString(l10n::Updates::checkFailedMessage("Host www.velquor.com not found")));
        },
        at(pointSize) + ", check failed");
  }
}

// Each menu of the menu bar and the port menu, opened from the least window.
TEST_P(WholeTextsTest, TheOpenedMenusCutNoText) {
  for (const int pointSize : {10, 12, 14}) {
    openAt(pointSize);
    resizeToLeast(window());
    QMenuBar& bar = *window().menuBar();
    for (QAction* action : bar.actions()) {
      if (action->menu() == nullptr) continue;
      expectWholeMenu(*action->menu(), bar.mapToGlobal(bar.actionGeometry(action).bottomLeft()),
                      at(pointSize));
    }
    QToolButton& portButton = *window().header().portField().menuButton();
    expectWholeMenu(*window().header().portField().portMenu(),
                    portButton.mapToGlobal(portButton.rect().bottomLeft()), at(pointSize));
  }
}

// The tooltip of every control of both windows and of the device settings, as the pointer brings
// it up, in the least windows.
TEST_P(WholeTextsTest, EveryTooltipShowsWholeWithinTheReadableWidth) {
  for (const int pointSize : {10, 12, 14}) {
    openAt(pointSize);
    resizeToLeast(window());
    expectWholeTooltips(window(), at(pointSize) + ", main window");
    AnchoredPopup& popover = window().header().settingsPopover();
    popover.open();
    ASSERT_NE(popover.frame(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.frame()));
    expectWholeTooltips(*popover.frame(), at(pointSize) + ", device settings");
    popover.close();
    windows->showHelpWindow();
    QWidget& help = *windows->helpWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    resizeToLeast(help);
    expectWholeTooltips(help, at(pointSize) + ", help");
    help.close();
  }
}

INSTANTIATE_TEST_SUITE_P(Families, WholeTextsTest,
                         ::testing::Values("DejaVu Sans", "Noto Sans", "Liberation Sans"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace korvane::testing
