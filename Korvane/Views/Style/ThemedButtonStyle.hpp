#pragma once

#include <QProxyStyle>

class QAbstractButton;

namespace korvane {

// Whether a themed button stands for something that is switched on; an "on" button has the
// stronger fill.
enum class ButtonEmphasis { off, on };

// The application's button look: a lightly tinted rounded box with a thin border, both in the
// header colour, around the label with 8 pixels of space at the sides and 3 above and below. A
// pressed button has the middle fill; a disabled one is drawn whole at 45 % opacity. Each fill is
// moved as `fillUnderLabel` moves it, so the label always has a colour that reads on it. The label
// keeps the text colour of its surroundings; symbols in it take the same colour. Applies to push
// buttons and tool buttons.
class ThemedButtonStyle : public QProxyStyle {
  Q_OBJECT

 public:
  explicit ThemedButtonStyle(ButtonEmphasis emphasis = ButtonEmphasis::off);

  // Gives `button` this look; the style is owned by the button.
  static ThemedButtonStyle* apply(QAbstractButton* button, ButtonEmphasis emphasis = ButtonEmphasis::off);

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                         const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;

 protected:
  // Whether the button drawn with `option` is on.
  virtual bool isOn(const QStyleOption& option) const;
  virtual QColor labelColor(const QStyleOption& option) const;

 private:
  void drawButton(const QStyleOption& option, QPainter& painter, const QString& text, const QIcon& icon,
                  QSize iconSize, Qt::ToolButtonStyle layout, bool hasMenu) const;

  ButtonEmphasis emphasis_;
};

// A checkable button drawn as a themed button that shows whether it is on: checked, it has the
// stronger fill and its label is in the accent colour, moved as far as it must to read on that
// fill; unchecked, its label is in the primary text colour.
class ThemedToggleStyle : public ThemedButtonStyle {
  Q_OBJECT

 public:
  ThemedToggleStyle() = default;

  // Makes `button` checkable and gives it this look; the style is owned by the button.
  static ThemedToggleStyle* apply(QAbstractButton* button);

 protected:
  bool isOn(const QStyleOption& option) const override;
  QColor labelColor(const QStyleOption& option) const override;
};

}  // namespace korvane
