#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Header/HeaderCaption.hpp"
#include "Korvane/Views/Header/PortField.hpp"
#include "Korvane/Views/Header/StatusDot.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/L10n.hpp"

// The header in the process's language: CTest runs this suite once in each of the five languages,
// as the program takes its language from the environment once, at start.
namespace korvane::testing {
namespace {

struct Control {
  const char* name;
  QWidget* widget;
};

class HeaderWidthTest : public WindowFixture {
 protected:
  HeaderBar& header() { return window().header(); }

  // Every control of the header that must never be cut, left to right.
  std::vector<Control> controls() {
    QLabel* portLabel = nullptr;
    for (auto* label : header().findChildren<QLabel*>()) {
      if (label->text() == toQString(l10n::Header::udpPort())) portLabel = label;
    }
    return {{"listen picker", &header().listenPicker()}, {"UDP port", portLabel},
            {"port field", &header().portField()},       {"device button", &header().deviceButton()},
            {"caption", &header().clientsAskCaption()},  {"endpoint", &header().endpointLabel()},
            {"copy button", &header().copyButton()},     {"status dot", &header().statusDot()},
            {"Start/Stop", &header().startStopButton()}};
  }

  void resizeTo(int width) {
    window().resize(width, MainWindow::minimumContentSize.height() + 100);
    QApplication::processEvents();
  }

  // At the window's current width: every text and control at least at its size hint, the caption
  // at least at its least, and each one clear of the next.
  void expectNothingCut() {
    const int width = window().width();
    SCOPED_TRACE(::testing::Message() << "window width " << width);
    std::vector<QWidget*> parts = {&header().listenButton(static_cast<int>(ListenAddress::localhost)),
                                   &header().listenButton(static_cast<int>(ListenAddress::anyInterface)),
                                   header().portField().box()};
    for (const auto& [name, widget] : controls()) {
      ASSERT_NE(widget, nullptr) << name;
      if (widget == &header().clientsAskCaption()) {
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << name;
      } else {
        parts.push_back(widget);
      }
    }
    for (QWidget* part : parts) {
      if (!part->isVisible()) continue;
      EXPECT_GE(part->width(), part->sizeHint().width())
          << part->objectName().toStdString() << " " << part->metaObject()->className();
    }
    int leftEdge = 0;
    for (const auto& [name, widget] : controls()) {
      const QRect area(widget->mapTo(&header(), QPoint(0, 0)), widget->size());
      EXPECT_GE(area.left(), leftEdge) << name << " overlaps the control before it";
      leftEdge = area.right() + 1;
    }
    EXPECT_LE(leftEdge, header().width()) << "the last control is inside the header";
  }
};

// At the window's least width and every width above it: no segment, button label, port or
// endpoint is cut. The "Clients ask" caption gives way first; the window is wider than its
// least size only where the header needs it even with the caption cut short.
TEST_F(HeaderWidthTest, NothingInTheHeaderIsCutAtAnyWidthOfTheWindow) {
  SCOPED_TRACE(::testing::Message() << "language " << l10n::currentLanguage());
  model->setPortText("BAC1");
  ASSERT_FALSE(header().portField().readout().isEmpty());

  resizeTo(1);
  const int least = window().width();
  EXPECT_EQ(least, window().minimumWidth());
  EXPECT_GE(least, MainWindow::minimumContentSize.width());
  expectNothingCut();
  HeaderCaption& caption = header().clientsAskCaption();
  if (least > MainWindow::minimumContentSize.width()) {
    EXPECT_TRUE(caption.isCut()) << "the caption gave way before the window grew";
    EXPECT_EQ(caption.toolTip(), caption.caption());
  }

  bool wholeCaption = false;
  for (int width = least; width <= least + 320; width += 8) {
    resizeTo(width);
    expectNothingCut();
    if (wholeCaption) {
      EXPECT_FALSE(caption.isCut()) << "a wider window never cuts the caption again";
    }
    wholeCaption = !caption.isCut();
  }
  EXPECT_TRUE(wholeCaption);
  EXPECT_TRUE(caption.toolTip().isEmpty());

  // Running, the button says Stop in the same width; the header does not move.
  resizeTo(least);
  const QRect startButton = header().startStopButton().geometry();
  model->setPortText(freePort());
  resizeTo(1);
  QTest::mouseClick(&header().startStopButton(), Qt::LeftButton);
  ASSERT_TRUE(model->isRunning());
  QApplication::processEvents();
  EXPECT_EQ(header().startStopButton().text(), toQString(l10n::Header::stop()));
  EXPECT_EQ(header().startStopButton().width(), startButton.width());
  expectNothingCut();
}

}  // namespace
}  // namespace korvane::testing
