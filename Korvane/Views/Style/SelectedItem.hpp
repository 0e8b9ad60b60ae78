#pragma once

#include <QString>

class QStyleOptionViewItem;

namespace korvane {

// An item of a list or a table drawn on the selection (a table's row, a help topic): its text and
// its symbol take the one colour that reads on the selection's colour, `selectedTextColor`. The
// symbol named `symbol` (none when empty) is drawn anew in that colour: an accent or a faint text
// on the selection's colour would not read. Items that are not selected are left as they are.
void showOnSelection(QStyleOptionViewItem& option, const QString& symbol);

}  // namespace korvane
