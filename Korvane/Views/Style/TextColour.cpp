#include "Korvane/Views/Style/TextColour.hpp"

#include <QEvent>
#include <QStyle>
#include <QWidget>
#include <functional>
#include <utility>

#include "Korvane/Views/Style/BrandColors.hpp"

namespace korvane {

namespace {

using ColourOfPalette = std::function<QColor(const QPalette&)>;

// Watches a widget's palette and puts one colour back, in every colour group, when it changes:
// a fixed colour, or one worked out from the new palette.
class PaletteColourKeeper : public QObject {
 public:
  PaletteColourKeeper(QWidget& widget, QPalette::ColorRole role)
      : QObject(&widget), widget_(widget), role_(role) {
    widget.installEventFilter(this);
  }

  QPalette::ColorRole role() const { return role_; }

  void setColour(ColourOfPalette colourOf) {
    colourOf_ = std::move(colourOf);
    apply();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::PaletteChange) apply();
    return false;
  }

 private:
  void apply() {
    QPalette palette = widget_.palette();
    const QColor colour = colourOf_(palette);
    bool changed = false;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      if (palette.color(group, role_) == colour) continue;
      palette.setColor(group, role_, colour);
      changed = true;
    }
    // Unchanged colours leave the palette alone, so putting them back ends here.
    if (changed) widget_.setPalette(palette);
  }

  QWidget& widget_;
  QPalette::ColorRole role_;
  ColourOfPalette colourOf_;
};

void keepColourOfPalette(QWidget& widget, QPalette::ColorRole role, ColourOfPalette colourOf) {
  for (QObject* child : widget.children()) {
    auto* keeper = dynamic_cast<PaletteColourKeeper*>(child);
    if (keeper != nullptr && keeper->role() == role) return keeper->setColour(std::move(colourOf));
  }
  (new PaletteColourKeeper(widget, role))->setColour(std::move(colourOf));
}

}  // namespace

QString styleSheetColour(const QColor& colour) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha());
}

void keepTextColour(QWidget& widget, const QColor& colour, const QString& moreDeclarations) {
  // The widget's own class as the selector, so the rule reaches no child of it.
  const QString selector = QString::fromLatin1(widget.metaObject()->className())
                               .replace(QStringLiteral("::"), QStringLiteral("--"));
  const QString sheet =
      QStringLiteral("%1 { color: %2; %3 }").arg(selector, styleSheetColour(colour), moreDeclarations);
  // Setting a style sheet polishes the widget again; an unchanged one is left alone.
  if (widget.styleSheet() != sheet) widget.setStyleSheet(sheet);
}

void keepPaletteColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
  keepColourOfPalette(widget, role, [colour](const QPalette&) { return colour; });
}

void keepCaptionColour(QWidget& widget, CaptionGround ground) {
  widget.setForegroundRole(QPalette::PlaceholderText);
  keepColourOfPalette(widget, QPalette::PlaceholderText,
                      [ground](const QPalette& palette) { return captionTextColor(palette, ground); });
}

void keepPlaceholderColour(QWidget& field, CaptionGround ground) {
  keepColourOfPalette(field, QPalette::PlaceholderText,
                      [ground](const QPalette& palette) { return captionTextColor(palette, ground); });
}

void passFontToStyledWidgets(QWidget& window) {
  // Parents come before their children, so each takes the font its parent has just taken.
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isWindow() && widget->testAttribute(Qt::WA_StyleSheet)) widget->style()->polish(widget);
  }
}

}  // namespace korvane
