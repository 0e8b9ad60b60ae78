/*
 * Paints the backdrop: it fills with the palette's Base colour, then draws the logo centred in a
 * square capped at 460 pixels, tinted and faded. The tinted pixmap is cached in tinted_ and
 * rebuilt only when the pixel size or the colour changes. An accessibility factory, installed once
 * by the first backdrop constructed, gives each LogoBackdrop widget an interface marked invisible.
 */
#include "Korvane/Views/Window/LogoBackdrop.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>

#include "Assets/Assets.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"

namespace korvane {

namespace {

constexpr qreal largestSide = 460;
constexpr qreal shareOfSmallerSide = 0.6;

// Decoration only: screen readers skip it.
class HiddenAccessible : public QAccessibleWidget {
 public:
  explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

  QAccessible::State state() const override {
    QAccessible::State hidden = QAccessibleWidget::state();
    hidden.invisible = true;
    return hidden;
  }
};

QAccessibleInterface* backdropAccessible(const QString& className, QObject* object) {
  // Returning null for any other class lets Qt go on to its other factories and its defaults.
  if (className != QLatin1String(LogoBackdrop::staticMetaObject.className()) || !object->isWidgetType()) {
    return nullptr;
  }
  return new HiddenAccessible(static_cast<QWidget*>(object));
}

}  // namespace

LogoBackdrop::LogoBackdrop(QWidget* parent) : QWidget(parent) {
  // The function-local static runs the lambda once per process, so later backdrops do not install
  // the factory again.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(backdropAccessible);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

QRectF LogoBackdrop::logoSquare(QSizeF area) {
  // A 1000×600 area gives min(460, 0.6 × 600) = 360, placed at (320, 120); a 2000×1000 area
  // reaches 600 and is capped at 460.
  const qreal side = std::min(largestSide, shareOfSmallerSide * std::min(area.width(), area.height()));
  return {(area.width() - side) / 2, (area.height() - side) / 2, side, side};
}

void LogoBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const std::optional<QImage>& logo = assets::logo();
  if (!logo || logo->isNull()) return;

  const QRectF square = logoSquare(size());
  // The logo keeps its aspect ratio, so a wide logo is shorter than the square and is centred
  // within it.
  const QSizeF fitted = QSizeF(logo->size()).scaled(square.size(), Qt::KeepAspectRatio);
  if (fitted.isEmpty()) return;
  const QRectF target(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
  const qreal ratio = devicePixelRatioF();
  // The pixmap is made in device pixels (360 logical at ratio 2 gives 720) and drawn into the
  // logical target, so it stays sharp on high-density screens.
  const QPixmap& pixmap = tintedLogo((fitted * ratio).toSize(), backdropLogoColor(palette()));
  if (pixmap.isNull()) return;

  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(backdropLogoOpacity);
  painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

// Drawn from the vector logo at the size it is shown, so it stays sharp; remade only when the size
// or the colour changes.
const QPixmap& LogoBackdrop::tintedLogo(QSize pixels, const QColor& color) {
  if (tinted_.size() == pixels && tintedColor_ == color) return tinted_;
  // Cleared first so that a failed render returns a null pixmap, which paintEvent skips. Its size
  // then no longer matches, so the next paint tries again.
  tinted_ = QPixmap();
  std::optional<QImage> shape = assets::renderLogo(pixels);
  if (!shape) return tinted_;
  QImage image = shape->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter tint(&image);
  // SourceIn keeps each pixel's alpha from the logo and takes the colour from the fill, so every
  // shape pixel becomes the tint colour.
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(image.rect(), color);
  tint.end();
  tinted_ = QPixmap::fromImage(image);
  tintedColor_ = color;
  return tinted_;
}

}  // namespace korvane
