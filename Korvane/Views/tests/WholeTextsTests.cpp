// Every text of the program's windows stands whole at the least sizes the user can make them, in
// the process's language (CTest runs this suite once in each of the five), at a desktop's font of
// 10, 12 and 14 points in each of the three sans-serif families the program is drawn in; the
// monospaced family is the one the suite runs under (each CI pass names another). Only the texts
// made to give way end in "…" with a tooltip: the table's cells and column titles, and the
// footer's counters, cut at their head.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <string>

#include "Korvane/Views/Controls/ElidingHeaderView.hpp"
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/tests/VisibleTexts.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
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

void resizeToLeast(QWidget& window) {
  settle();
  window.resize(1, 1);
  settle();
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

INSTANTIATE_TEST_SUITE_P(Families, WholeTextsTest,
                         ::testing::Values("DejaVu Sans", "Noto Sans", "Liberation Sans"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace korvane::testing
