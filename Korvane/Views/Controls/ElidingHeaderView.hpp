#pragma once

#include <QHeaderView>

class QStyleOptionHeader;

namespace korvane {

// A header whose titles end in "…" where their section is too narrow for them; such a title shows
// its full text as the section's tooltip. A title that fits has no tooltip of its own.
class ElidingHeaderView : public QHeaderView {
  Q_OBJECT

 public:
  explicit ElidingHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
  bool viewportEvent(QEvent* event) override;

 private:
  // Whether the title of the section with the logical index is drawn shortened.
  bool isTitleElided(int logicalIndex) const;
  // The room the style leaves for the section's title.
  int titleWidth(const QStyleOptionHeader& option, int logicalIndex) const;
};

}  // namespace korvane
