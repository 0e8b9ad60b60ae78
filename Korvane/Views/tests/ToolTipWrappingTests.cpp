// Long tooltips wrap between their words at a readable width, in every language, whether the label
// shows a new tip or takes the text of the next widget while it is up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>

#include "Korvane/Views/Style/ToolTipWrapping.hpp"
#include "Korvane/Views/tests/VisibleTexts.hpp"
#include "Korvane/Views/tests/WidgetEvents.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/L10n.hpp"

namespace korvane::testing {
namespace {

using ToolTipWrappingTest = FontChangingWindowFixture;

// The tooltip on screen, or null.
QLabel* shownTip() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label != nullptr && label->windowType() == Qt::ToolTip && label->isVisible()) return label;
  }
  return nullptr;
}

// Rests the pointer on `widget`, as the window system reports it, and waits for its tip.
QLabel* hover(QWidget& widget) {
  const QPoint at = widget.rect().center();
  QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
  QApplication::sendEvent(&widget, &help);
  processEventsUntil([&] { return shownTip() != nullptr && shownTip()->text() == widget.toolTip(); });
  return shownTip();
}

// The widest line of the tip's text as the label lays it out in its contents.
int widestLine(const QLabel& tip) {
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setDefaultFont(tip.font());
  document.setPlainText(tip.text());
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(tip.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
  document.setDefaultTextOption(option);
  document.setTextWidth(tip.wordWrap() ? tip.contentsRect().width() - 2 * tip.margin() : -1);
  return qCeil(document.idealWidth());
}

// The text's first words, up to a line a quarter wider than the readable width: on a screen wider
// than that line, the desktop's label would show it on one line.
QString lineWiderThanReadable(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '))) {
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    if (metrics.horizontalAdvance(line) > readableToolTipWidth(font) * 5 / 4) break;
  }
  return line;
}

TEST_F(ToolTipWrappingTest, LongTipsWrapAtTheReadableWidthInEveryLanguageAndShortOnesStayOnOneLine) {
  QApplication::setFont(QFont(QApplication::font().family(), 10));
  QWidget first;
  QWidget second;
  for (QWidget* widget : {&first, &second}) {
    widget->resize(200, 40);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  }
  first.setToolTip(QStringLiteral("Stopped"));
  for (const l10n::Language language : l10n::allLanguages) {
    const QString portHelp = QString::fromStdString(l10n::Header::portHelp(language));
    // The whole help is wider than the screen, which the label wraps at a width of its own; its
    // first line is not.
    const QString line = lineWiderThanReadable(portHelp, QToolTip::font());
    ASSERT_GT(QFontMetrics(QToolTip::font()).horizontalAdvance(line), readableToolTipWidth(QToolTip::font()));
    ASSERT_LT(QFontMetrics(QToolTip::font()).horizontalAdvance(line), first.screen()->geometry().width());
    for (const QString& text : {portHelp, line}) {
      SCOPED_TRACE(text.toStdString());
      // A new tip, and the tip that is up taking the next widget's text.
      QToolTip::hideText();
      ASSERT_TRUE(processEventsUntil([] { return shownTip() == nullptr; }));
      second.setToolTip(text);
      for (QWidget* widget : {&second, &first, &second}) {
        QLabel* tip = hover(*widget);
        ASSERT_NE(tip, nullptr);
        ASSERT_EQ(tip->text(), widget->toolTip());
        const int readable = readableToolTipWidth(tip->font());
        EXPECT_LE(tip->width(), readable);
        EXPECT_LE(widestLine(*tip), tip->contentsRect().width());
        if (widget == &first) {
          EXPECT_FALSE(tip->wordWrap());
          continue;
        }
        EXPECT_TRUE(tip->wordWrap());
        EXPECT_GE(tip->height(), 2 * tip->fontMetrics().height());  // two lines or more
        // Every line shows: the label is as tall as its lines.
        for (const VisibleText& shown : visibleTexts(*tip)) EXPECT_FALSE(shown.isCut()) << shown;
      }
    }
  }
}

}  // namespace
}  // namespace korvane::testing
