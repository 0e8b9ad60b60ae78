#include "Korvane/Views/SymbolImage.hpp"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <array>
#include <utility>

namespace korvane {

namespace {

// Symbol names mapped onto the freedesktop icon names that mean the same, with the folder in
// which the Adwaita theme keeps each.
struct ThemeIcon {
  std::string_view symbol;
  const char* context;
  const char* name;
};

constexpr std::array<ThemeIcon, 12> kThemeIcons{{
    {"play.circle", "actions", "media-playback-start-symbolic"},
    {"tablecells", "mimetypes", "x-office-spreadsheet-symbolic"},
    {"waveform.path", "mimetypes", "audio-x-generic-symbolic"},
    {"arrow.left.arrow.right", "status", "network-transmit-receive-symbolic"},
    {"key", "status", "dialog-password-symbolic"},
    {"network", "devices", "network-wired-symbolic"},
    {"cpu", "devices", "computer-symbolic"},
    {"lock.shield", "status", "security-high-symbolic"},
    {"keyboard", "devices", "input-keyboard-symbolic"},
    {"network.slash", "status", "network-wired-disconnected-symbolic"},
    {"speaker.slash.fill", "status", "audio-volume-muted-symbolic"},
    {"exclamationmark.triangle.fill", "status", "dialog-warning-symbolic"},
}};

// The desktop's theme first; where the platform names no theme (as on a bare or offscreen
// session), the Adwaita file straight from the system's icon folders.
QIcon themeIcon(const ThemeIcon& entry) {
  const QString name = QString::fromLatin1(entry.name);
  QIcon icon = QIcon::fromTheme(name);
  if (!icon.isNull()) return icon;
  const QString file = QStandardPaths::locate(
      QStandardPaths::GenericDataLocation,
      QStringLiteral("icons/Adwaita/scalable/%1/%2.svg").arg(QString::fromLatin1(entry.context), name));
  return file.isEmpty() ? QIcon() : QIcon(file);
}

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
  for (const auto& entry : kThemeIcons) {
    if (entry.symbol != symbol) continue;
    const QIcon icon = themeIcon(entry);
    if (icon.isNull()) return {};
    QPixmap shape = icon.pixmap(QSize(size, size), devicePixelRatio);
    return shape.isNull() ? QPixmap() : tinted(shape, tint);
  }
  return {};
}

}  // namespace korvane
