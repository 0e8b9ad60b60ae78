/*
 * Lays out the help table in bands. Each entry keeps an item with its kind of cell, and bands()
 * groups them into drawn rows. columnWidths chooses the widths and the arrangement from what the
 * items need. setGeometry and contentHeight both go through bandHeight, so the placed height
 * always matches the height reported for the same width. Heights are cached for one width and
 * dropped by invalidate, which every change calls; the layout deletes its items when destroyed.
 */
#include "Korvane/Views/Help/HelpTableLayout.hpp"

#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace korvane {

namespace {

// A missing half of a band is zero tall; a wrapping item gets its height at the given width, any
// other its preferred height.
int heightAt(const QLayoutItem* item, int width) {
  if (!item) return 0;
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

}  // namespace

HelpTableLayout::HelpTableLayout(QWidget* parent) : QLayout(parent) {}

// takeAt removes from the front until it returns null, so every item is deleted.
HelpTableLayout::~HelpTableLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

// Name then meaning, in that order, so bands() pairs them into one band.
void HelpTableLayout::addRow(QWidget* name, QWidget* meaning) {
  addChildWidget(name);
  addChildWidget(meaning);
  entries_.push_back({new QWidgetItem(name), Cell::name});
  entries_.push_back({new QWidgetItem(meaning), Cell::meaning});
  invalidate();
}

void HelpTableLayout::setColumnSpacing(int spacing) {
  columnSpacing_ = spacing;
  invalidate();
}

void HelpTableLayout::setRowSpacing(int spacing) {
  rowSpacing_ = spacing;
  invalidate();
}

// Anything added as a plain item, through addWidget or addLine, becomes a line across both
// columns.
void HelpTableLayout::addItem(QLayoutItem* item) {
  entries_.push_back({item, Cell::line});
  invalidate();
}

QLayoutItem* HelpTableLayout::itemAt(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return entries_[static_cast<std::size_t>(index)].item;
}

QLayoutItem* HelpTableLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  const auto entry = entries_.begin() + index;
  QLayoutItem* item = entry->item;
  entries_.erase(entry);
  invalidate();
  return item;
}

// -1 never matches a width asked for, since heightForWidth clamps widths to zero or more, so the
// next height is computed afresh.
void HelpTableLayout::invalidate() {
  cachedWidth_ = -1;
  QLayout::invalidate();
}

// Hidden items are skipped. A meaning joins the band before it only when that band has a name and
// no meaning yet; e.g. name A, meaning a, meaning b gives {A, a} and {—, b}.
std::vector<HelpTableLayout::Band> HelpTableLayout::bands() const {
  std::vector<Band> bands;
  for (const Entry& entry : entries_) {
    if (entry.item->isEmpty()) continue;
    switch (entry.cell) {
      case Cell::name:
        bands.push_back({.name = entry.item});
        break;
      case Cell::meaning:
        if (!bands.empty() && bands.back().name && !bands.back().meaning) {
          bands.back().meaning = entry.item;
        } else {
          bands.push_back({.meaning = entry.item});
        }
        break;
      case Cell::line:
        bands.push_back({.line = entry.item});
        break;
    }
  }
  return bands;
}

HelpTableLayout::Needs HelpTableLayout::needs() const {
  Needs needs;
  for (const Entry& entry : entries_) {
    if (entry.item->isEmpty()) continue;
    if (entry.cell == Cell::name) {
      needs.nameOnOneLine = std::max(needs.nameOnOneLine, entry.item->sizeHint().width());
      needs.leastName = std::max(needs.leastName, entry.item->minimumSize().width());
    } else if (entry.cell == Cell::meaning) {
      needs.leastMeaning = std::max(needs.leastMeaning, entry.item->minimumSize().width());
    }
  }
  return needs;
}

// E.g. width 400 with spacing 20 leaves 380; with names 250 wide on one line, least name 60 and
// least meaning 120, the name gets min(250, 190, 260) = 190 and the meaning 190.
HelpTableLayout::Widths HelpTableLayout::columnWidths(int width) const {
  const Needs need = needs();
  const int columns = std::max(0, width - columnSpacing_);
  // Stacked, a meaning stands indented under its name, so the names still lead.
  if (columns < need.leastName + need.leastMeaning) {
    // Stacked, the name has the full width and the meaning the width minus columnSpacing, its
    // indent.
    return {width, std::max(0, width - columnSpacing_), Arrangement::stacked};
  }
  int name = std::min(need.nameOnOneLine, columns / 2);
  name = std::min(name, columns - need.leastMeaning);
  // E.g. 200 across with least name 150 and least meaning 50: half gives 100, raised here to 150,
  // leaving the meaning 50.
  name = std::max(name, need.leastName);  // a name is never cut, even where a meaning then is
  return {name, std::max(0, columns - name)};
}

// A line is its preferred height across both columns; stacked halves add stackedSpacing only when
// both are present, and side by side the taller half sets the band.
int HelpTableLayout::bandHeight(const Band& band, Widths widths) const {
  if (band.line) return band.line->sizeHint().height();
  if (widths.arrangement == Arrangement::stacked) {
    const int name = heightAt(band.name, widths.name);
    const int meaning = heightAt(band.meaning, widths.meaning);
    return name + meaning + (name > 0 && meaning > 0 ? stackedSpacing() : 0);
  }
  return std::max(heightAt(band.name, widths.name), heightAt(band.meaning, widths.meaning));
}

int HelpTableLayout::contentHeight(int width) const {
  if (width == cachedWidth_) return cachedHeight_;
  const Widths widths = columnWidths(width);
  int height = 0;
  const std::vector<Band> drawn = bands();
  for (const Band& band : drawn) height += bandHeight(band, widths);
  // Row spacing falls only between bands: three bands add two spacings.
  if (!drawn.empty()) height += rowSpacing_ * static_cast<int>(drawn.size() - 1);
  cachedWidth_ = width;
  cachedHeight_ = height;
  return height;
}

int HelpTableLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return contentHeight(std::max(0, width - margins.left() - margins.right())) + margins.top() +
         margins.bottom();
}

// The width lets every name and every meaning stand on one line; the height is what that width
// needs.
QSize HelpTableLayout::sizeHint() const {
  int meaning = 0;
  for (const Entry& entry : entries_) {
    if (entry.cell == Cell::meaning && !entry.item->isEmpty())
      meaning = std::max(meaning, entry.item->sizeHint().width());
  }
  const QMargins margins = contentsMargins();
  const int width = margins.left() + needs().nameOnOneLine + columnSpacing_ + meaning + margins.right();
  return {width, heightForWidth(width)};
}

// Wide enough for the widest unbreakable piece of either column, as the stacked arrangement lets
// each take nearly the full width.
QSize HelpTableLayout::minimumSize() const {
  const Needs need = needs();
  const QMargins margins = contentsMargins();
  return {margins.left() + std::max(need.leastName, need.leastMeaning) + margins.right(),
          sizeHint().height()};
}

void HelpTableLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect area = contentsRect();
  const Widths widths = columnWidths(area.width());
  // The cells are laid out leading-edge first and mirrored by visualRect when the parent widget
  // runs right to left; without one, left to right.
  const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
  const auto place = [&](QLayoutItem* item, const QRect& cell) {
    if (item) item->setGeometry(QStyle::visualRect(direction, area, cell));
  };
  int y = area.top();
  for (const Band& band : bands()) {
    const int height = bandHeight(band, widths);
    place(band.line, QRect(area.left(), y, area.width(), height));
    if (widths.arrangement == Arrangement::stacked) {
      const int name = heightAt(band.name, widths.name);
      place(band.name, QRect(area.left(), y, widths.name, name));
      // The meaning starts below the name and its stacked spacing, or at the band's top when the
      // name is missing, and fills the rest of the band.
      const int below = band.name ? name + stackedSpacing() : 0;
      place(band.meaning, QRect(area.left() + columnSpacing_, y + below, widths.meaning, height - below));
    } else {
      place(band.name, QRect(area.left(), y, widths.name, height));
      place(band.meaning, QRect(area.left() + widths.name + columnSpacing_, y, widths.meaning, height));
    }
    y += height + rowSpacing_;
  }
}

}  // namespace korvane
