/*
 * For a selected view item, sets its text colour and, when a symbol is named, its icon to
 * selectedTextColor, so both read on the highlight; unselected items return untouched.
 */
#include "Korvane/Views/Style/SelectedItem.hpp"

#include <QStyleOptionViewItem>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"

namespace korvane {

void showOnSelection(QStyleOptionViewItem& option, const QString& symbol) {
  if (!(option.state & QStyle::State_Selected)) return;
  const QColor selected = selectedTextColor(option.palette);
  option.palette.setColor(QPalette::HighlightedText, selected);
  if (!symbol.isEmpty()) option.icon = SymbolIcon::icon(symbol, selected);
}

}  // namespace korvane
