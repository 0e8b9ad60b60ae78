/*
 * Draws push buttons and tool buttons as the themed box with a centred label. `drawControl` and
 * `drawComplexControl` unpack the button's style option and hand its text, icon, layout and menu
 * flag to `drawButton`, which paints the box, an optional menu arrow, a tinted icon and elided
 * text. `sizeFromContents` and `pixelMetric` report the same padding and arrow room, so size hints
 * match the drawing. Fill strength comes from `isOn` and label colour from `labelColor`. The base
 * style reads "on" from the emphasis fixed at construction, while `ThemedToggleStyle` reads both
 * from the option's `State_On`.
 */
#include "Korvane/Views/Style/ThemedButtonStyle.hpp"

#include <QAbstractButton>
#include <QPainter>
#include <QStyleOption>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/ThemedBox.hpp"

namespace korvane {
namespace {

constexpr int horizontalSpace = 8;
constexpr int verticalSpace = 3;
constexpr int iconTextGap = 4;  // what QPushButton's size hint allows
constexpr int menuArrowWidth = 7;
constexpr int menuArrowGap = 5;
// Fill opacities of the header tint. A press always takes `pressedFill`, even on an "on" button,
// so a held "on" button is drawn at 0.28 rather than 0.30.
constexpr double pressedFill = 0.28;
constexpr double onFill = 0.30;
constexpr double offFill = 0.14;
constexpr double borderOpacity = 0.35;
constexpr double disabledOpacity = 0.45;

// A symbol drawn in the label's colour, whatever colours the icon itself has.
QImage tintedIcon(const QIcon& icon, QSize size, qreal ratio, const QColor& color) {
  // SourceIn over premultiplied pixels keeps each pixel's alpha and replaces its colour, so a
  // multicoloured icon becomes one flat colour with its shape intact.
  QImage image = icon.pixmap(size, ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  return image;
}

void drawMenuArrow(QPainter& painter, const QRectF& rect, const QColor& color) {
  const QPointF centre = rect.center();
  // The chevron spans the arrow width and half of it in height around the rect's centre. With
  // width 7 it is 7 wide and 3.5 tall, its tip pointing down.
  const qreal half = menuArrowWidth / 2.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF points[] = {{centre.x() - half, centre.y() - half / 2},
                            {centre.x(), centre.y() + half / 2},
                            {centre.x() + half, centre.y() - half / 2}};
  painter.drawPolyline(points, 3);
  painter.restore();
}

}  // namespace

ThemedButtonStyle::ThemedButtonStyle(ButtonEmphasis emphasis) : emphasis_(emphasis) {}

// The button becomes the style's parent so the style is deleted with it, since `QWidget::setStyle`
// does not take ownership.
ThemedButtonStyle* ThemedButtonStyle::apply(QAbstractButton* button, ButtonEmphasis emphasis) {
  auto* style = new ThemedButtonStyle(emphasis);
  style->setParent(button);
  button->setStyle(style);
  return style;
}

// The option is ignored, so a plain themed button never shows as on through its state, only
// through the emphasis given at construction.
bool ThemedButtonStyle::isOn(const QStyleOption& /*option*/) const {
  return emphasis_ == ButtonEmphasis::on;
}

QColor ThemedButtonStyle::labelColor(const QStyleOption& option) const {
  // The Active group is used even for a disabled button, because disabling dims the whole drawing
  // through painter opacity instead.
  return option.palette.color(QPalette::Active, QPalette::WindowText);
}

void ThemedButtonStyle::drawButton(const QStyleOption& option, QPainter& painter, const QString& text,
                                   const QIcon& icon, QSize iconSize, Qt::ToolButtonStyle layout,
                                   bool hasMenu) const {
  const bool pressed = option.state & State_Sunken;
  const bool enabled = option.state & State_Enabled;
  const double fill = pressed ? pressedFill : (isOn(option) ? onFill : offFill);

  painter.save();
  // The opacity covers the box, arrow, icon and text alike, so a disabled button fades as one
  // piece.
  painter.setOpacity(enabled ? 1.0 : disabledOpacity);
  const QColor tint = headerBackgroundColor(appearanceOf(option.palette));
  paintThemedBox(painter, option.rect,
                 {.fill = fillUnderLabel(withOpacity(tint, fill), option.palette),
                  .border = withOpacity(tint, borderOpacity)});

  const QColor color = labelColor(option);
  // A 100×24 button gives an 84×18 content area: 8 pixels off each side and 3 off top and bottom.
  QRect content = option.rect.adjusted(horizontalSpace, verticalSpace, -horizontalSpace, -verticalSpace);
  if (hasMenu) {
    // The arrow's right edge meets the content's right edge (hence the +1). The label's room then
    // shrinks by 12 pixels: the 7-pixel arrow plus the 5-pixel gap.
    const QRect arrow(content.right() - menuArrowWidth + 1, content.top(), menuArrowWidth, content.height());
    drawMenuArrow(painter, arrow, color);
    content.setRight(arrow.left() - menuArrowGap);
  }

  const bool showIcon = !icon.isNull() && layout != Qt::ToolButtonTextOnly;
  const bool showText = !text.isEmpty() && layout != Qt::ToolButtonIconOnly;
  const int textWidth = showText ? option.fontMetrics.horizontalAdvance(text) : 0;
  const int iconWidth = showIcon ? iconSize.width() : 0;
  const int width = iconWidth + textWidth + (showIcon && showText ? iconTextGap : 0);
  // The icon and text are centred together. With 84 pixels of room, a 16-pixel icon, a 4-pixel gap
  // and 50 pixels of text, the group is 70 wide and starts 7 pixels in. Wider groups are pinned to
  // the left by the max and the text is elided.
  int x = content.left() + std::max(0, (content.width() - width) / 2);
  if (showIcon) {
    // The tinted image is made at the device's pixel ratio so the icon stays sharp on high-density
    // screens, with 1.0 when the painter has no device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect iconRect(x, content.top() + (content.height() - iconSize.height()) / 2, iconSize.width(),
                         iconSize.height());
    painter.drawImage(iconRect, tintedIcon(icon, iconSize, ratio, color));
    x += iconWidth + iconTextGap;
  }
  if (showText) {
    painter.setPen(color);
    const int mnemonic =
        styleHint(SH_UnderlineShortcut, &option) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    // The text takes everything from `x` to the content's right edge and is elided to that width,
    // so a long label ends in "…" rather than overrunning the arrow.
    const QRect textRect(x, content.top(), content.right() - x + 1, content.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | mnemonic,
                     option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
  }
  painter.restore();
}

void ThemedButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
  if (element == CE_PushButton) {
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
      // A push button has no layout of its own, so it always gets text beside the icon.
      const Qt::ToolButtonStyle layout = Qt::ToolButtonTextBesideIcon;
      drawButton(*button, *painter, button->text, button->icon, button->iconSize, layout,
                 button->features & QStyleOptionButton::HasMenu);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void ThemedButtonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const {
  if (control == CC_ToolButton) {
    if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
      QStyleOptionToolButton look = *button;
      // A tool button's panel is drawn pressed while its menu is open, like a push button's.
      if (button->activeSubControls & (SC_ToolButton | SC_ToolButtonMenu) && button->state & State_Sunken) {
        look.state |= State_Sunken;
      }
      const bool hasMenu = button->features & QStyleOptionToolButton::HasMenu;
      drawButton(look, *painter, button->text, button->icon, button->iconSize, button->toolButtonStyle,
                 hasMenu);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QSize ThemedButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                          const QSize& contentsSize, const QWidget* widget) const {
  if (type != CT_PushButton && type != CT_ToolButton) {
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
  }
  // 16 pixels of width and 6 of height are added to the contents, matching the insets `drawButton`
  // takes off.
  QSize size = contentsSize + QSize(2 * horizontalSpace, 2 * verticalSpace);
  // A push button's size hint already holds the arrow (PM_MenuButtonIndicator); a tool button's not.
  const auto* toolButton = qstyleoption_cast<const QStyleOptionToolButton*>(option);
  // For a tool button with a menu, the 12 pixels the arrow and its gap take in `drawButton` are
  // added here.
  if (toolButton && toolButton->features & QStyleOptionToolButton::HasMenu) {
    size.rwidth() += menuArrowWidth + menuArrowGap;
  }
  return size;
}

int ThemedButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const {
  // Returns 12, the same arrow room `drawButton` cuts from the content, which a push button's size
  // hint adds itself.
  if (metric == PM_MenuButtonIndicator) return menuArrowWidth + menuArrowGap;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

ThemedToggleStyle* ThemedToggleStyle::apply(QAbstractButton* button) {
  auto* style = new ThemedToggleStyle();
  style->setParent(button);
  // The button is made checkable so clicking it sets `State_On`, which `isOn` and `labelColor`
  // read.
  button->setCheckable(true);
  button->setStyle(style);
  return style;
}

bool ThemedToggleStyle::isOn(const QStyleOption& option) const {
  return option.state & State_On;
}

QColor ThemedToggleStyle::labelColor(const QStyleOption& option) const {
  if (!(option.state & State_On)) return option.palette.color(QPalette::Active, QPalette::WindowText);
  // The label of a toggle that is on lies on its stronger fill, or on the pressed one while it is
  // held: the teal of the fill is close to the accent's, so the accent is kept only as far as it
  // reads on both.
  const QColor window = option.palette.color(QPalette::Active, QPalette::Window);
  const QColor tint = headerBackgroundColor(appearanceOf(option.palette));
  // Each ground is the tinted fill after `fillUnderLabel`, shown over the window colour. Both the
  // on fill and the pressed fill are passed, so the chosen accent serves whether or not the toggle
  // is held.
  const auto ground = [&](double fill) {
    return shownOver(fillUnderLabel(withOpacity(tint, fill), option.palette), window);
  };
  return readableAccentOn(option.palette, {ground(onFill), ground(pressedFill)});
}

}  // namespace korvane
