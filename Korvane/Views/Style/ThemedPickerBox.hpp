#pragma once

#include <QProxyStyle>

class QComboBox;
class QStyleOptionComboBox;

namespace korvane {

// The application's compact menu picker: a combo box showing the selected option and a small
// up-and-down chevron, without a frame of its own, in a rounded box tinted with the header colour
// (6 pixels of space before the text, 2 after the chevron, 1 above and below). A disabled picker,
// such as a locked value cell, keeps full opacity but has a fainter fill and border.
class ThemedPickerBox : public QProxyStyle {
  Q_OBJECT

 public:
  ThemedPickerBox() = default;

  // Gives `picker` this look; the style is owned by the picker.
  static ThemedPickerBox* apply(QComboBox* picker);

  // Draws the box alone, for views that paint a picker without a widget (table cells).
  static void paintBox(QPainter& painter, const QRectF& rect, const QStyleOption& option);
  // The picker's text as it draws it: shortened with "…" to the room before the chevron. Views that
  // tell whether the text is cut ask this, so they and the drawing never disagree.
  static QString shownText(const QStyleOptionComboBox& combo);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                       const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                         const QWidget* widget = nullptr) const override;
};

}  // namespace korvane
