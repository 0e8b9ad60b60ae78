/*
 * Styles a non-editable combo box as a tinted rounded box holding its text and an up-and-down
 * chevron. The helpers `contentRect`, `chevronRect` and `textRect` derive every area from the
 * widget rect. `subControlRect`, both draw methods and `shownText` all use them, so the
 * sub-control areas, the drawing and the elision agree. `drawComplexControl` paints the box and
 * chevron, and the text comes separately through `CE_ComboBoxLabel`. `sizeFromContents` adds the
 * same padding back, and `paintBox` is static so widgetless views can draw the box.
 */
#include "Korvane/Views/Style/ThemedPickerBox.hpp"

#include <QComboBox>
#include <QPainter>
#include <QStyleOption>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/ThemedBox.hpp"

namespace korvane {
namespace {

constexpr int leadingSpace = 6;
constexpr int trailingSpace = 2;
constexpr int verticalSpace = 1;
// The menu button inside the box has a little room of its own around its text and chevron.
constexpr int buttonVerticalSpace = 2;
constexpr int chevronGap = 4;
constexpr int chevronSide = 10;
constexpr double enabledFill = 0.14;
constexpr double disabledFill = 0.06;
constexpr double enabledBorder = 0.35;
constexpr double disabledBorder = 0.15;

// A 120×24 rect gives a 112×18 area: 6 pixels before, 2 after, and 3 (1 plus the inner button's 2)
// above and below.
QRect contentRect(const QRect& rect) {
  return rect.adjusted(leadingSpace, verticalSpace + buttonVerticalSpace, -trailingSpace,
                       -verticalSpace - buttonVerticalSpace);
}

// The chevron is a 10-pixel square at the content's right end, centred vertically. `visualRect`
// mirrors it to the left end in a right-to-left layout.
QRect chevronRect(const QRect& rect, Qt::LayoutDirection direction) {
  const QRect content = contentRect(rect);
  const QRect chevron(content.right() - chevronSide + 1, content.center().y() - chevronSide / 2, chevronSide,
                      chevronSide);
  return QStyle::visualRect(direction, rect, chevron);
}

QRect textRect(const QRect& rect, Qt::LayoutDirection direction) {
  QRect text = contentRect(rect);
  // The text stops 14 pixels before the content's end (chevron 10, gap 4), before mirroring so the
  // gap follows the chevron's side.
  text.setRight(text.right() - chevronSide - chevronGap);
  return QStyle::visualRect(direction, rect, text);
}

}  // namespace

ThemedPickerBox* ThemedPickerBox::apply(QComboBox* picker) {
  auto* style = new ThemedPickerBox();
  style->setParent(picker);
  picker->setStyle(style);
  return style;
}

void ThemedPickerBox::paintBox(QPainter& painter, const QRectF& rect, const QStyleOption& option) {
  const bool enabled = option.state & State_Enabled;
  const QColor tint = headerBackgroundColor(appearanceOf(option.palette));
  paintThemedBox(painter, rect,
                 {.fill = withOpacity(tint, enabled ? enabledFill : disabledFill),
                  .border = withOpacity(tint, enabled ? enabledBorder : disabledBorder)});
}

void ThemedPickerBox::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  if (control != CC_ComboBox) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // No frame or arrow from the base style is drawn: the box and the chevron are the whole control.
  paintBox(*painter, option->rect, *option);
  const bool enabled = option->state & State_Enabled;
  // Unlike a themed button, the picker is not dimmed by opacity, so a disabled picker takes the
  // Disabled text colour instead.
  const QColor color =
      option->palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
  const QRect chevron = chevronRect(option->rect, option->direction);
  SymbolIcon::icon(QStringLiteral("chevron.up.chevron.down"), color).paint(painter, chevron);
}

void ThemedPickerBox::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  // Editable pickers and every other element are drawn by the base style.
  if (element != CE_ComboBoxLabel || !combo || combo->editable) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  const QRect text = textRect(combo->rect, combo->direction);
  const bool enabled = combo->state & State_Enabled;
  painter->save();
  painter->setPen(
      combo->palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  // `AlignLeading` puts the text at the start edge of the reading direction, matching the mirrored
  // `textRect`.
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeading, shownText(*combo));
  painter->restore();
}

QString ThemedPickerBox::shownText(const QStyleOptionComboBox& combo) {
  // The width comes from the same `textRect` that `drawControl` uses, so this cut text is exactly
  // the drawn one.
  return combo.fontMetrics.elidedText(combo.currentText, Qt::ElideRight,
                                      textRect(combo.rect, combo.direction).width());
}

QRect ThemedPickerBox::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl subControl, const QWidget* widget) const {
  if (control == CC_ComboBox) {
    switch (subControl) {
      case SC_ComboBoxFrame:
        // The frame is the whole rect. The edit field and the arrow are the same areas the drawing
        // uses, so anything Qt places or tests by sub-control lines up with what is shown.
        return option->rect;
      case SC_ComboBoxEditField:
        return textRect(option->rect, option->direction);
      case SC_ComboBoxArrow:
        return chevronRect(option->rect, option->direction);
      default:
        break;
    }
  }
  return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QSize ThemedPickerBox::sizeFromContents(ContentsType type, const QStyleOption* option,
                                        const QSize& contentsSize, const QWidget* widget) const {
  if (type != CT_ComboBox) return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
  // Contents of 80×16 give 102×22: 80 plus 6, 4, 10 and 2 in width, and the larger of 16 and 10
  // plus 2×3 in height.
  return {contentsSize.width() + leadingSpace + chevronGap + chevronSide + trailingSpace,
          std::max(contentsSize.height(), chevronSide) + 2 * (verticalSpace + buttonVerticalSpace)};
}

}  // namespace korvane
