#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include "Assets/Assets.hpp"

namespace assets {

namespace {

// A rounded square holding a K whose three stroke ends are network nodes: one device, talking
// to others. Drawn in a single grey; only the shape matters, views tint it.
constexpr std::string_view kLogoSVG = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 1024 1024">
  <g fill="none" stroke="#3a3a3a" stroke-linecap="round" stroke-linejoin="round">
    <rect x="96" y="96" width="832" height="832" rx="208" stroke-width="56"/>
    <path d="M360 300 V724" stroke-width="72"/>
    <path d="M664 300 L372 540" stroke-width="64"/>
    <path d="M468 461 L664 724" stroke-width="64"/>
  </g>
  <g fill="#3a3a3a">
    <circle cx="360" cy="300" r="62"/>
    <circle cx="360" cy="724" r="62"/>
    <circle cx="664" cy="300" r="62"/>
    <circle cx="664" cy="724" r="62"/>
  </g>
</svg>
)svg";

constexpr int kLogoUnits = 1024;

}  // namespace

std::string_view logoDocument() {
  return kLogoSVG;
}

std::optional<QImage> renderLogo(QSize size) {
  if (size.isEmpty()) return std::nullopt;
  QSvgRenderer renderer(QByteArray(kLogoSVG.data(), static_cast<qsizetype>(kLogoSVG.size())));
  if (!renderer.isValid()) return std::nullopt;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  return image;
}

const std::optional<QImage>& logo() {
  // A function-local static is initialised exactly once, also when two threads race for it.
  static const std::optional<QImage> image = renderLogo(QSize(kLogoUnits, kLogoUnits));
  return image;
}

}  // namespace assets
