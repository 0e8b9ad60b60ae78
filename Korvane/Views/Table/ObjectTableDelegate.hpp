#pragma once

#include <QIcon>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <memory>

namespace korvane {

class ThemedPickerBox;

// Draws every cell of the object table from what its model says by role (texts, colours, symbols,
// how the cell looks and what it offers) and opens the real control only on demand: a text field
// for the No., Name, Value (analog) and Description columns, a menu or a popup on a click on the
// others. It knows nothing but model indexes; every edit goes back through setData. 10,000 rows
// cost no widgets at all.
class ObjectTableDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ObjectTableDelegate(QObject* parent = nullptr);
  ~ObjectTableDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  // An open editor takes a new value from the model only while the user is not typing in it.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  // Editors write to the model as the user types; nothing is left to hand over when they close.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // A cell whose text is drawn cut short (a long name, a switch's label, a picker's choice) shows
  // the whole text as its tooltip, before the cell's own help where it has one.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The height of the table's rows for the table's font: a picker's text needs the full height of
  // the font, a value's the height of the monospaced font, so rows grow with the fonts the desktop
  // gives; they are never lower than the compact height of the usual fonts.
  int rowHeight(const QFont& font) const;
  // The least width of a cell that shows a switch with `label` in `font` whole.
  static int switchCellWidth(const QFont& font, const QString& label);

  // What a click on a cell's control does; the mouse release on the control and Space on a switch
  // call it. Returns whether the click was used.
  bool click(const QModelIndex& index, const QRect& cell, QWidget* view);

 protected:
  // Return in the value field is the field's own commit: it may turn the field red, so the editor
  // stays open instead of closing as other editors do.
  bool eventFilter(QObject* editor, QEvent* event) override;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  struct MarkedText {
    QString label;
    QIcon mark;
    QFont font;
    QRect text;
    QRect markRect;
    bool cut = false;  // the label is shortened to fit
  };
  MarkedText markedText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  // Whether the cell's text is drawn cut short at the width it has.
  bool isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  static QColor textColor(const QStyleOptionViewItem& option, const QModelIndex& index);
  // The part of a cell that acts on a click: the switch, the release button, or the whole cell.
  QRect controlRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void paintBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void paintTextWithMark(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;
  QStyleOptionComboBox pickerOption(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void paintPicker(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void paintSwitch(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void showMenu(const QModelIndex& index, const QRect& cell, QWidget* view);
  void showPopup(QWidget* popup, const QRect& cell, QWidget* view);

  std::unique_ptr<ThemedPickerBox> picker_;
};

}  // namespace korvane
