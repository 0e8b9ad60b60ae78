// Long tooltips wrap between their words at a readable width, in every language, whether the label
// shows a new tip or takes the text of the next widget while it is up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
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
    SCOPED_TRACE(portHelp.toStdString());
    // A new tip, and the tip that is up taking the next widget's text.
    QToolTip::hideText();
    ASSERT_TRUE(processEventsUntil([] { return shownTip() == nullptr; }));
    second.setToolTip(portHelp);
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
      EXPECT_GT(tip->height(), 2 * tip->fontMetrics().lineSpacing());
      // Every line shows: the label is as tall as its lines.
      for (const VisibleText& text : visibleTexts(*tip)) EXPECT_FALSE(text.isCut()) << text;
    }
  }
}

}  // namespace
}  // namespace korvane::testing
