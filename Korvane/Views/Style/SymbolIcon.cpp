/*
 * Makes one-colour icons from the SVG symbols in the resource root's Icons folder. tintedImage
 * renders the file centred in a square on a transparent image and then gives every drawn pixel one
 * colour, keeping how much of it the shape covers. icon wraps a path and a colour in an engine
 * that renders anew at each paint's device pixel ratio; pixmap renders once at a given ratio. A
 * name without a file gives a null icon or pixmap.
 */
#include "Korvane/Views/Style/SymbolIcon.hpp"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "Assets/Assets.hpp"

namespace korvane::SymbolIcon {
namespace {

constexpr qreal disabledOpacity = 0.45;

QString symbolPath(const QString& name) {
  return assets::defaultResourceRoot() + QStringLiteral("Icons/") + name + QStringLiteral(".svg");
}

// Draws the symbol's shape and then paints `color` through it, whatever colours the file holds.
QImage tintedImage(const QString& path, QSize pixelSize, const QColor& color) {
  QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // An empty size or an unreadable file gives the transparent image rather than an error.
  if (pixelSize.isEmpty()) return image;
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Keep the drawing square and centred in a rectangle of another shape.
  const int side = std::min(pixelSize.width(), pixelSize.height());
  // A 24 × 16 image gives a side of 16, with the square at (4, 0).
  const QRectF square((pixelSize.width() - side) / 2.0, (pixelSize.height() - side) / 2.0, side, side);
  renderer.render(&painter, square);
  // With SourceIn, the fill keeps each pixel's alpha from the shape and takes its colour from
  // `color`.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  return image;
}

class TintedSymbolEngine : public QIconEngine {
 public:
  TintedSymbolEngine(QString path, QColor color) : path_(std::move(path)), color_(color) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/) override {
    // The size is rounded up so fractional ratios do not cut the image: 15 at a ratio of 1.5 gives
    // 22.5, which becomes 23 pixels. Without a device, the ratio is 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels(static_cast<int>(std::ceil(rect.width() * ratio)),
                       static_cast<int>(std::ceil(rect.height() * ratio)));
    QImage image = tintedImage(path_, pixels, colorFor(mode));
    image.setDevicePixelRatio(ratio);
    painter->drawImage(rect, image);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
    // The size is taken as pixels, with no device pixel ratio set on the result.
    return QPixmap::fromImage(tintedImage(path_, size, colorFor(mode)));
  }

  QIconEngine* clone() const override { return new TintedSymbolEngine(path_, color_); }

 private:
  QColor colorFor(QIcon::Mode mode) const {
    // Disabled mode draws at 45 % of the colour's alpha; every other mode uses the colour as
    // given.
    if (mode != QIcon::Disabled) return color_;
    QColor faded = color_;
    faded.setAlphaF(static_cast<float>(color_.alphaF() * disabledOpacity));
    return faded;
  }

  QString path_;
  QColor color_;
};

}  // namespace

bool exists(const QString& name) {
  return QFile::exists(symbolPath(name));
}

QIcon icon(const QString& name, const QColor& color) {
  if (!exists(name)) return {};
  return QIcon(new TintedSymbolEngine(symbolPath(name), color));
}

QPixmap pixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio) {
  // An empty size or a missing file gives a null pixmap.
  if (size.isEmpty() || !exists(name)) return {};
  const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                     static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
  QPixmap result = QPixmap::fromImage(tintedImage(symbolPath(name), pixels, color));
  result.setDevicePixelRatio(devicePixelRatio);
  return result;
}

}  // namespace korvane::SymbolIcon
