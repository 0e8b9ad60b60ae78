#include "Korvane/Views/SymbolImage.hpp"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <utility>

namespace korvane {

namespace {

// Symbol names mapped onto the freedesktop icon names that mean the same.
constexpr std::array<std::pair<std::string_view, const char*>, 12> kThemeIcons{{
    {"play.circle", "media-playback-start-symbolic"},
    {"tablecells", "x-office-spreadsheet-symbolic"},
    {"waveform.path", "audio-x-generic-symbolic"},
    {"arrow.left.arrow.right", "network-transmit-receive-symbolic"},
    {"key", "dialog-password-symbolic"},
    {"network", "network-wired-symbolic"},
    {"cpu", "computer-symbolic"},
    {"lock.shield", "security-high-symbolic"},
    {"keyboard", "input-keyboard-symbolic"},
    {"network.slash", "network-wired-disconnected-symbolic"},
    {"speaker.slash.fill", "audio-volume-muted-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
}};

// A bulb: a round glass over a short base, filled.
void drawLightbulb(QPainter& painter, qreal size) {
  const qreal glass = size * 0.62;
  QPainterPath path;
  path.addEllipse(QRectF((size - glass) / 2, size * 0.04, glass, glass));
  path.addRect(QRectF(size * 0.36, size * 0.56, size * 0.28, size * 0.16));
  painter.fillPath(path.simplified(), painter.brush());
  painter.fillRect(QRectF(size * 0.36, size * 0.76, size * 0.28, size * 0.08), painter.brush());
  painter.fillRect(QRectF(size * 0.40, size * 0.88, size * 0.20, size * 0.08), painter.brush());
}

QPixmap tinted(const QPixmap& shape, const QColor& tint) {
  QPixmap result = shape;
  QPainter painter(&result);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(result.rect(), tint);
  return result;
}

}  // namespace

QPixmap symbolPixmap(std::string_view symbol, const QColor& tint, int size, qreal devicePixelRatio) {
  if (size <= 0) return {};
  if (symbol == "lightbulb.fill") {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(tint);
    drawLightbulb(painter, size);
    return pixmap;
  }
  for (const auto& [name, iconName] : kThemeIcons) {
    if (name != symbol) continue;
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(iconName));
    if (icon.isNull()) return {};
    QPixmap shape = icon.pixmap(QSize(size, size), devicePixelRatio);
    return shape.isNull() ? QPixmap() : tinted(shape, tint);
  }
  return {};
}

}  // namespace korvane
