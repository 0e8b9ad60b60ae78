// The main window on the screen it opens on, in the process's language, at a desktop's font of 10,
// 12 and 14 points in each of the three sans-serif families. CTest runs this suite once in each of
// the five languages on a laptop's screen of 1366 x 768 (the offscreen platform's configuration in
// tests/screens/laptop.json); the usual run has the offscreen platform's own screen of 800 x 800,
// smaller than the window's least size.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Header/StatusDot.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/Language.hpp"

namespace korvane::testing {
namespace {

// The smallest screen the windows are made for, frame included.
constexpr QSize laptopScreen{1366, 768};

void settle() {
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
}

bool insideAnItemView(const QWidget& widget) {
  for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(up) != nullptr) return true;
  }
  return false;
}

class ScreenFitTest : public FontChangingWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string at(int pointSize) const {
    return std::string(GetParam()) + " " + std::to_string(pointSize) + " pt, " +
           std::string(l10n::twoLetterCode(l10n::currentLanguage()));
  }

  // Every button and label of the window outside the table's rows (the header, the table's
  // toolbar, the footer), and the status dot, lies inside the window.
  void expectEveryControlInside(const std::string& where) {
    std::vector<QWidget*> controls = {&window().header().statusDot()};
    for (auto* button : window().findChildren<QAbstractButton*>()) controls.push_back(button);
    for (auto* label : window().findChildren<QLabel*>()) controls.push_back(label);
    for (QWidget* control : controls) {
      if (!control->isVisibleTo(&window()) || insideAnItemView(*control)) continue;
      const QRect area(control->mapTo(&window(), QPoint(0, 0)), control->size());
      EXPECT_TRUE(window().rect().contains(area))
          << where << ": " << control->metaObject()->className() << " " << control->objectName().toStdString()
          << " at " << area.x() << "," << area.y() << " " << area.width() << " x " << area.height()
          << " in a window of " << window().width() << " x " << window().height();
    }
  }
};

// The window opens at its default size where the screen's free area holds it with its frame, else
// as large as the area holds, never below its least size, and it lies inside the area (in its
// corner where even the least size is larger). Its least size, frame included, fits a laptop's
// screen, with every control on it.
TEST_P(ScreenFitTest, TheWindowOpensInsideItsScreenAndItsLeastSizeFitsALaptopScreen) {
  for (const int pointSize : {10, 12, 14}) {
    QApplication::setFont(QFont(QString::fromLatin1(GetParam()), pointSize));
    openWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    settle();
    const std::string where = at(pointSize);
    const QRect area = window().screen()->availableGeometry();
    const QMargins frame = window().windowHandle()->frameMargins();
    const QSize least = window().minimumSize();
    const QSize expected = MainWindow::defaultSize.boundedTo(area.size().shrunkBy(frame)).expandedTo(least);
    EXPECT_EQ(window().size(), expected) << where << ", screen " << area.width() << " x " << area.height();
    if (least.grownBy(frame).boundedTo(area.size()) == least.grownBy(frame)) {
      EXPECT_TRUE(area.contains(window().frameGeometry())) << where;
    } else {
      EXPECT_EQ(window().frameGeometry().topLeft(), area.topLeft()) << where;
    }
    expectEveryControlInside(where + ", opened");

    window().resize(1, 1);
    settle();
    EXPECT_EQ(window().size(), least) << where;
    EXPECT_LE(window().frameGeometry().width(), laptopScreen.width()) << where;
    EXPECT_LE(window().frameGeometry().height(), laptopScreen.height()) << where;
    expectEveryControlInside(where + ", least size");
  }
}

// The help window opens inside the screen's free area too, at its default size where that fits.
TEST_P(ScreenFitTest, TheHelpWindowOpensInsideItsScreen) {
  for (const int pointSize : {10, 14}) {
    QApplication::setFont(QFont(QString::fromLatin1(GetParam()), pointSize));
    openWindows();
    windows->showHelpWindow();
    const QPointer<QWidget> help = windows->helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    settle();
    const std::string where = at(pointSize);
    const QRect area = help->screen()->availableGeometry();
    const QMargins frame = help->windowHandle()->frameMargins();
    const QSize least = help->minimumSize().expandedTo(help->minimumSizeHint());
    EXPECT_EQ(help->size(),
              WindowCoordinator::helpDefaultSize.boundedTo(area.size().shrunkBy(frame)).expandedTo(least))
        << where;
    if (least.grownBy(frame).boundedTo(area.size()) == least.grownBy(frame)) {
      const QRect outer = help->frameGeometry();
      EXPECT_TRUE(area.contains(outer)) << where << ": " << outer.x() << "," << outer.y() << " "
                                        << outer.width() << " x " << outer.height();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ScreenFitTest,
                         ::testing::Values("DejaVu Sans", "Noto Sans", "Liberation Sans"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace korvane::testing
