// The help window closes from the keyboard as the desktop's other windows do: Ctrl+W, and Escape
// once the search field holds no query being typed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/tests/WidgetEvents.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"

namespace korvane::testing {
namespace {

using HelpWindowTest = WindowFixture;

TEST_F(HelpWindowTest, CtrlWAndEscapeCloseTheWindowAndEscapeFirstClearsAQueryBeingTyped) {
  enum class Focus { topicList, searchField };
  enum class Outcome { closes, clearsTheQuery };
  const struct {
    const char* name;
    Focus focus;
    const char* query;
    QKeyCombination keys;
    Outcome outcome;
  } cases[] = {
      {"Ctrl+W on the topic list", Focus::topicList, "", Qt::ControlModifier | Qt::Key_W, Outcome::closes},
      {"Ctrl+W in a search field with a query", Focus::searchField, "port", Qt::ControlModifier | Qt::Key_W,
       Outcome::closes},
      {"Escape on the topic list", Focus::topicList, "", QKeyCombination(Qt::Key_Escape), Outcome::closes},
      {"Escape in an empty search field", Focus::searchField, "", QKeyCombination(Qt::Key_Escape),
       Outcome::closes},
      {"Escape on the list while the search holds a query", Focus::topicList, "port",
       QKeyCombination(Qt::Key_Escape), Outcome::closes},
      {"Escape in a search field with a query", Focus::searchField, "port", QKeyCombination(Qt::Key_Escape),
       Outcome::clearsTheQuery},
  };
  for (const auto& step : cases) {
    SCOPED_TRACE(step.name);
    windows->showHelpWindow();
    const QPointer<QWidget> help = windows->helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    QApplication::setActiveWindow(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    auto* view = help->findChild<HelpView*>();
    ASSERT_NE(view, nullptr);
    QLineEdit& search = *view->searchField();
    search.setText(QString::fromLatin1(step.query));
    QWidget& focus = step.focus == Focus::searchField ? static_cast<QWidget&>(search) : *view->topicList();
    focus.setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return focus.hasFocus(); }));

    // As the window system delivers keys: to the window, which hands them to its focus.
    QTest::keyClick(help->windowHandle(), step.keys.key(), step.keys.keyboardModifiers());
    if (step.outcome == Outcome::closes) {
      EXPECT_TRUE(processEventsUntil([&] { return help.isNull() || !help->isVisible(); }));
      continue;
    }
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_TRUE(search.hasFocus());
    // The field empty, the next Escape closes the window.
    QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return help.isNull() || !help->isVisible(); }));
  }
}

}  // namespace
}  // namespace korvane::testing
