/*
 * Stacks the log text view above its find bar, which searches that view, and opens the bar on the
 * platform's Find shortcut.
 */
#include "Korvane/Views/Log/OutputArea.hpp"

#include <QShortcut>
#include <QVBoxLayout>

#include "Korvane/Views/Log/LogFindBar.hpp"
#include "Korvane/Views/Log/OutputTextView.hpp"

namespace korvane {

OutputArea::OutputArea(OutputBuffer& buffer, QWidget* parent)
    : QWidget(parent),
      textView_(new OutputTextView(buffer, this)),
      findBar_(new LogFindBar(*textView_, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(textView_, 1);
  layout->addWidget(findBar_);

  auto* find = new QShortcut(QKeySequence::Find, this);
  // The shortcut is active only while the focus is in this panel or its children, so Find
  // elsewhere in the window is left alone.
  find->setContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, findBar_, &LogFindBar::open);
}

}  // namespace korvane
