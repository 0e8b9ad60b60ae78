#pragma once

#include <QLayout>
#include <vector>

namespace korvane {

// The two columns of a help page's table: names (a command's keys, a group of object types) at the
// leading edge, what they mean beside them, and lines across both between rows. The names' column
// is as wide as its longest name on one line, up to half the table; past that its cells wrap where
// they allow it, but the column never gets narrower than the widest piece a cell cannot break, so a
// name is never cut. The meanings take the rest and wrap between words; they keep at least their
// widest word wherever the names can give up the room. Where the two cannot stand side by side
// without cutting one, each meaning goes under its name, indented.
class HelpTableLayout : public QLayout {
 public:
  explicit HelpTableLayout(QWidget* parent);
  ~HelpTableLayout() override;

  void addRow(QWidget* name, QWidget* meaning);
  // A line across both columns; addWidget does the same.
  void addLine(QWidget* line) { addWidget(line); }

  void setColumnSpacing(int spacing);
  void setRowSpacing(int spacing);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(entries_.size()); }

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  void invalidate() override;

 private:
  enum class Cell { name, meaning, line };
  struct Entry {
    QLayoutItem* item;
    Cell cell;
  };
  // One row of the table as it is drawn: a name and its meaning (either may be missing), or a line.
  struct Band {
    QLayoutItem* name = nullptr;
    QLayoutItem* meaning = nullptr;
    QLayoutItem* line = nullptr;
  };
  enum class Arrangement { sideBySide, stacked };
  struct Widths {
    int name;
    int meaning;
    Arrangement arrangement = Arrangement::sideBySide;
  };
  // What the cells need across: each column's widest piece that cannot break, and the names' width
  // on one line.
  struct Needs {
    int nameOnOneLine = 0;
    int leastName = 0;
    int leastMeaning = 0;
  };

  std::vector<Band> bands() const;
  Needs needs() const;
  Widths columnWidths(int width) const;  // inside the margins
  int bandHeight(const Band& band, Widths widths) const;
  int contentHeight(int width) const;  // inside the margins
  // A meaning under its name stays closer to it than to the next row.
  int stackedSpacing() const { return rowSpacing_ / 2; }

  std::vector<Entry> entries_;
  int columnSpacing_ = 0;
  int rowSpacing_ = 0;
  mutable int cachedWidth_ = -1;
  mutable int cachedHeight_ = 0;
};

}  // namespace korvane
