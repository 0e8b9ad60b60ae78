#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Header/PortField.hpp"
#include "Korvane/Views/Header/StatusDot.hpp"
#include "Korvane/Views/Log/Footer.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/L10n.hpp"

// The header in the process's language: CTest runs this suite once in each of the five languages,
// as the program takes its language from the environment once, at start. Each runs at the
// desktop's usual text size and at a larger one (a desktop theme's font of 14 points).
namespace korvane::testing {
namespace {

struct Control {
  const char* name;
  QWidget* widget;
};

// A line edit shows its whole text when the text and the cursor fit between its inner margins
// (two pixels on either side); otherwise it scrolls and cuts the first characters.
bool showsWholeText(const QLineEdit& edit) {
  const qreal textWidth = QFontMetricsF(edit.font()).horizontalAdvance(edit.text());
  return std::ceil(textWidth) + 2 <= edit.contentsRect().width() - 2 * 2;
}

class HeaderWidthTest : public WindowFixture, public ::testing::WithParamInterface<qreal> {
 protected:
  void SetUp() override {
    before_ = QApplication::font();
    if (GetParam() > 0) {
      QFont larger = before_;
      larger.setPointSizeF(GetParam());
      QApplication::setFont(larger);
    }
    WindowFixture::SetUp();
  }

  void TearDown() override {
    WindowFixture::TearDown();
    QApplication::setFont(before_);
  }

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

  // A control's new size hint reaches the window's layout through more than one turn of the event
  // loop.
  void resizeTo(int width) {
    window().resize(width, MainWindow::minimumContentSize.height() + 100);
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  }

  // At the window's current width: every text and control at least at its size hint, and each one
  // clear of the next.
  void expectNothingCut() {
    const int width = window().width();
    SCOPED_TRACE(::testing::Message() << "window width " << width);
    std::vector<QWidget*> parts = {&header().listenButton(static_cast<int>(ListenAddress::localhost)),
                                   &header().listenButton(static_cast<int>(ListenAddress::anyInterface)),
                                   header().portField().box()};
    for (const auto& [name, widget] : controls()) {
      ASSERT_NE(widget, nullptr) << name;
      parts.push_back(widget);
    }
    for (QWidget* part : parts) {
      if (!part->isVisible()) continue;
      EXPECT_GE(part->width(), part->sizeHint().width())
          << part->objectName().toStdString() << " " << part->metaObject()->className();
    }
    // Left to right on each row: a control below the one before it begins a new row.
    QRect before;
    for (const auto& [name, widget] : controls()) {
      const QRect area(widget->mapTo(&header(), QPoint(0, 0)), widget->size());
      EXPECT_TRUE(header().rect().contains(area)) << name << " is inside the header";
      if (area.top() <= before.bottom()) {
        EXPECT_GT(area.left(), before.right()) << name << " overlaps the control before it";
      }
      before = area;
    }
    const QLineEdit& port = *header().portField().lineEdit();
    EXPECT_TRUE(showsWholeText(port)) << port.text().toStdString() << " in " << port.width() << " pixels";
  }

  QFont before_;
};

// At the window's least width and every width above it: no segment, button label, port, caption
// or endpoint is cut; the window is wider than its least size where the header needs it.
TEST_P(HeaderWidthTest, NothingInTheHeaderIsCutAtAnyWidthOfTheWindow) {
  SCOPED_TRACE(::testing::Message() << "language " << l10n::currentLanguage() << ", font "
                                    << QApplication::font().pointSizeF() << " pt");
  model->setPortText("BAC1");
  ASSERT_FALSE(header().portField().readout().isEmpty());

  resizeTo(1);
  const int least = window().width();
  EXPECT_EQ(least, window().minimumWidth());
  EXPECT_GE(least, MainWindow::minimumContentSize.width());
  expectNothingCut();
  // The widest texts the port takes: a five-digit port, and a BACnet port in hexadecimal.
  for (const char* port : {"47960", "0xBAC0"}) {
    model->setPortText(port);
    EXPECT_TRUE(showsWholeText(*header().portField().lineEdit())) << port;
  }
  model->setPortText("BAC1");
  for (int width = least; width <= least + 320; width += 8) {
    resizeTo(width);
    expectNothingCut();
  }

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

// Zero keeps the desktop's own size.
INSTANTIATE_TEST_SUITE_P(TextSizes, HeaderWidthTest, ::testing::Values(0.0, 14.0), [](const auto& info) {
  return info.param > 0 ? std::string("LargerFont") : std::string("UsualFont");
});

// A change of the desktop's font while the window is open. Not one of the header's width tests,
// which run once in each language.
class LiveFontChange : public FontChangingWindowFixture {
 protected:
  static void setDesktopFont(qreal pointSize) {
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), static_cast<int>(pointSize)));
    QApplication::processEvents();
  }

  // The window's least width and the header's, which is that of its wider row: where that is
  // narrower than the window's own least width, only the header shows the font's size.
  struct LeastWidths {
    int window = 0;
    int header = 0;
    bool operator==(const LeastWidths&) const = default;
  };
  LeastWidths leastWidths() {
    QApplication::processEvents();
    window().resize(1, MainWindow::minimumContentSize.height() + 100);
    QApplication::processEvents();
    return {window().width(), window().header().minimumSizeHint().width()};
  }
};

// The header's monospaced texts (the port, its other notation, the endpoint) and the footer's
// captions take the new size of the body text, whichever way it changes, and the window's and the
// header's least widths are then those of a window opened at the new size.
TEST_F(LiveFontChange, MonospacedTextsAndTheLeastWidthFollowTheDesktopsFont) {
  struct Case {
    qreal from, to;
    qreal port, readout, endpoint, caption;
  };
  for (const Case& change : {Case{14, 10, 10, 9, 10, 8.5}, Case{10, 14, 14, 13, 14, 11.9}}) {
    SCOPED_TRACE(::testing::Message() << change.from << " pt to " << change.to << " pt");
    model->setPortText("BAC1");
    setDesktopFont(change.to);
    openWindows();
    const LeastWidths leastAtNewSize = leastWidths();
    setDesktopFont(change.from);
    openWindows();
    ASSERT_NE(leastWidths().header, leastAtNewSize.header) << "the header's least width depends on the font";

    setDesktopFont(change.to);
    HeaderBar& header = window().header();
    QLabel* readout = header.portField().findChild<QLabel*>();
    ASSERT_NE(readout, nullptr);
    ASSERT_EQ(readout->text(), QStringLiteral("47809"));
    EXPECT_DOUBLE_EQ(header.portField().lineEdit()->font().pointSizeF(), change.port);
    EXPECT_DOUBLE_EQ(readout->font().pointSizeF(), change.readout);
    EXPECT_DOUBLE_EQ(header.endpointLabel().font().pointSizeF(), change.endpoint);
    Footer& footer = window().footer();
    EXPECT_DOUBLE_EQ(footer.counters().font().pointSizeF(), change.caption);
    EXPECT_DOUBLE_EQ(footer.clearButton().font().pointSizeF(), change.caption);
    EXPECT_EQ(leastWidths(), leastAtNewSize);
  }
}

}  // namespace
}  // namespace korvane::testing
