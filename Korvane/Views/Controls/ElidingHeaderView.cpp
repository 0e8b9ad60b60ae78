/*
 * Draws header titles already shortened by the elide mode and shows the full title as a tooltip
 * only over a shortened one. titleWidth is the width the style's label sub-element leaves inside a
 * section-sized rectangle. initStyleOptionForIndex elides the text to that width. isTitleElided
 * compares the full text against the same width, and viewportEvent uses it to choose the tooltip.
 */
#include "Korvane/Views/Controls/ElidingHeaderView.hpp"

#include <QHelpEvent>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace korvane {

ElidingHeaderView::ElidingHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
  setTextElideMode(Qt::ElideRight);
}

int ElidingHeaderView::titleWidth(const QStyleOptionHeader& option, int logicalIndex) const {
  QStyleOptionHeader sized = option;
  // The label rectangle depends on the section's size, so the option gets that size in place of
  // whatever it held. A horizontal header lays sections across its width, a vertical one down its
  // height.
  sized.rect = orientation() == Qt::Horizontal ? QRect(0, 0, sectionSize(logicalIndex), height())
                                               : QRect(0, 0, width(), sectionSize(logicalIndex));
  return style()->subElementRect(QStyle::SE_HeaderLabel, &sized, this).width();
}

// The style of this Qt draws a header's title cut at the section's edge, whatever the elide mode;
// the title it is given is therefore shortened here already.
void ElidingHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
  QHeaderView::initStyleOptionForIndex(option, logicalIndex);
  option->text =
      option->fontMetrics.elidedText(option->text, textElideMode(), titleWidth(*option, logicalIndex));
}

bool ElidingHeaderView::isTitleElided(int logicalIndex) const {
  // logicalIndexAt gives -1 over the empty space past the last section; that counts as not elided.
  if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex)) return false;
  QStyleOptionHeader option;
  // The base class call leaves the model's full title in the text, not the shortened one.
  QHeaderView::initStyleOptionForIndex(&option, logicalIndex);
  return option.fontMetrics.horizontalAdvance(option.text) > titleWidth(option, logicalIndex);
}

bool ElidingHeaderView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const int section = logicalIndexAt(help->pos());
    if (isTitleElided(section)) {
      QToolTip::showText(help->globalPos(), model()->headerData(section, orientation()).toString(),
                         viewport());
    } else {
      QToolTip::hideText();
    }
    // The event is consumed in both cases, so a title that fits shows no tooltip from the base
    // view.
    return true;
  }
  return QHeaderView::viewportEvent(event);
}

}  // namespace korvane
