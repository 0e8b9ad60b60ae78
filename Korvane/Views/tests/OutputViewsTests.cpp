/*
 * Exercises the log output widgets and the logo backdrop through real Qt widgets. `OutputTextView`
 * is checked as a read-only view onto the document owned by `OutputBuffer`, so lines appended to
 * the buffer appear in any view, and the buffer outlives its views. `ShownArea` puts an
 * `OutputArea` on screen so that scrolling and the Ctrl+F find bar run with real geometry and
 * focus. The backdrop tests check where `logoSquare` places the logo, how faintly it is painted,
 * and that it stays out of mouse and accessibility handling.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "Korvane/Views/Log/LogFindBar.hpp"
#include "Korvane/Views/Log/OutputArea.hpp"
#include "Korvane/Views/Log/OutputTextView.hpp"
#include "Korvane/Views/Window/LogoBackdrop.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using Kind = LogSegment::Kind;

void appendNumberedLines(OutputBuffer& buffer, int count) {
  std::vector<LogLine> lines;
  for (int i = 0; i < count; ++i) lines.push_back({{Kind::text, "line " + std::to_string(i)}});
  // All lines go to the buffer in one call rather than one `append` per line.
  buffer.append(lines);
}

// A shown panel small enough that a few dozen lines overflow it.
struct ShownArea {
  OutputBuffer buffer;
  // Declared after `buffer` so the buffer is already constructed when the area is given a
  // reference to it.
  OutputArea area{buffer};

  ShownArea() {
    area.resize(400, 200);
    area.show();
    // Uses a non-fatal check because gtest's fatal assertions are not allowed in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
  }
  QScrollBar* bar() const { return area.textView()->verticalScrollBar(); }
};

TEST(OutputTextView, ShowsTheBuffersOwnDocument) {
  OutputBuffer buffer;
  OutputTextView view(buffer);
  // The view shows the buffer's own document, not a copy, so appends made through the buffer
  // appear without any further call.
  EXPECT_EQ(view.document(), buffer.document());
  buffer.append(LogLine{{Kind::system, "--- Stopped ---"}});
  EXPECT_EQ(view.toPlainText(), "--- Stopped ---\n");

  EXPECT_TRUE(view.isReadOnly());
  EXPECT_TRUE(view.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
  EXPECT_EQ(view.accessibleName(), QString::fromStdString(l10n::Footer::communicationLog()));
}

TEST(OutputTextView, BufferKeepsItsLinesWhenTheViewGoes) {
  OutputBuffer buffer;
  buffer.append(LogLine{{Kind::text, "before"}});
  { OutputTextView view(buffer); }
  buffer.append(LogLine{{Kind::text, "after"}});
  EXPECT_EQ(buffer.plainText(), "before\nafter\n");
  OutputTextView again(buffer);
  EXPECT_EQ(again.toPlainText(), "before\nafter\n");
}

TEST(OutputTextView, FollowsTheEndOnlyWhileAutoscrollIsOn) {
  ShownArea shown;
  appendNumberedLines(shown.buffer, 100);
  // Ensures the 100 lines overflow the 200-pixel area; with a maximum of 0 the following equality
  // would hold trivially.
  ASSERT_GT(shown.bar()->maximum(), 0);
  EXPECT_EQ(shown.bar()->value(), shown.bar()->maximum());

  shown.buffer.setAutoscroll(false);
  shown.bar()->setValue(0);
  // With autoscroll off, appending must leave the scroll position where the user put it.
  appendNumberedLines(shown.buffer, 100);
  EXPECT_EQ(shown.bar()->value(), 0);

  shown.buffer.setAutoscroll(true);
  shown.buffer.append(LogLine{{Kind::text, "last"}});
  EXPECT_EQ(shown.bar()->value(), shown.bar()->maximum());
}

TEST(OutputArea, CtrlFOpensTheFindBarAndTypingSelectsTheMatch) {
  ShownArea shown;
  appendNumberedLines(shown.buffer, 30);
  shown.area.activateWindow();
  shown.area.textView()->setFocus();
  LogFindBar* bar = shown.area.findBar();
  ASSERT_FALSE(bar->isVisible());

  QTest::keyClick(shown.area.textView(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar->isVisible());
  // Ctrl+F must move focus into the field, so the later key clicks go to the field and not the
  // text view.
  ASSERT_TRUE(bar->field()->hasFocus());

  QTest::keyClicks(bar->field(), "line 2");
  EXPECT_EQ(shown.area.textView()->textCursor().selectedText(), "line 2");
  EXPECT_EQ(shown.area.textView()->textCursor().selectionStart(), 14);  // after "line 0\nline 1\n"

  QTest::keyClick(bar->field(), Qt::Key_Return);  // "line 20"
  EXPECT_EQ(shown.area.textView()->textCursor().selectionStart(), 150);
  QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(shown.area.textView()->textCursor().selectionStart(), 14);
  QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);  // wraps to "line 29"
  EXPECT_EQ(shown.area.textView()->textCursor().selectionStart(), 222);

  QTest::keyClick(bar->field(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  // Escape hides the bar and gives focus back to the text view.
  EXPECT_TRUE(shown.area.textView()->hasFocus());
}

TEST(LogoBackdrop, LogoSquareIsCentredAndBounded) {
  struct Case {
    QSizeF area;
    QRectF square;
  };
  // Both 600×400 and 400×600 give a 240 side, so the shorter side sets the size, while 2000×1000
  // gives only 460; each square is centred, e.g. (2000 − 460) / 2 = 770.
  const Case cases[] = {
      {{2000, 1000}, {770, 270, 460, 460}},
      {{600, 400}, {180, 80, 240, 240}},
      {{400, 600}, {80, 180, 240, 240}},
      {{0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(LogoBackdrop::logoSquare(c.area), c.square) << c.area.width();
}

// Black text on white: the logo may darken the background by at most 7 %, and only inside its square.
TEST(LogoBackdrop, PaintsTheLogoFaintlyInsideItsSquareOnly) {
  LogoBackdrop backdrop;
  QPalette palette = backdrop.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  backdrop.setPalette(palette);
  backdrop.resize(600, 400);
  const QImage image = backdrop.grab().toImage();
  // Rounded out to whole pixels, so pixels on the square's fractional border count as inside.
  const QRect square = LogoBackdrop::logoSquare(QSizeF(600, 400)).toAlignedRect();

  int darkestInside = 255;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(image.pixel(x, y));
      if (square.contains(x, y)) {
        darkestInside = std::min(darkestInside, grey);
      } else {
        // Fails at the first pixel outside the square that is not pure white, naming its
        // coordinates.
        ASSERT_EQ(grey, 255) << x << "," << y;
      }
    }
  }
  EXPECT_LT(darkestInside, 255);
  // 255 − 19 = 236; 19 / 255 is about 7.45 %, so grey values from 236 to 254 pass.
  EXPECT_GE(darkestInside, 255 - 19);
}

TEST(LogoBackdrop, TakesNoMouseEventsAndIsHiddenFromAccessibility) {
  LogoBackdrop backdrop;
  EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&backdrop);
  ASSERT_NE(accessible, nullptr);
  // The interface exists but reports the backdrop as invisible, so assistive tools skip it.
  EXPECT_TRUE(accessible->state().invisible);
}

}  // namespace
}  // namespace korvane
