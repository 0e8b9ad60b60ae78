#include "Korvane/Views/Style/BrandColors.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// The relative luminance of the web's accessibility guidelines.
double luminance(const QColor& color) {
  const auto channel = [](float value) {
    return value <= 0.04045f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

constexpr double readableContrast = 4.5;
constexpr double controlEdgeContrast = 3.0;

QColor mixed(const QColor& from, const QColor& to, double share) {
  const auto mix = [share](float a, float b) { return a + (b - a) * share; };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                          mix(from.blueF(), to.blueF()));
}

// The first of `from` moved towards `to` in tenths that `fits`; `to` when none does.
template <typename Fits>
QColor movedUntil(const QColor& from, const QColor& to, Fits fits) {
  for (int step = 0; step <= 10; ++step) {
    const QColor colour = mixed(from, to, step / 10.0);
    if (fits(colour)) return colour;
  }
  return to;
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor selectedTextColor(const QPalette& palette) {
  const QColor selection = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
  if (contrastRatio(text, selection) >= readableContrast) return text;
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  return contrastRatio(black, selection) >= contrastRatio(white, selection) ? black : white;
}

bool readsOn(const QColor& text, const QColor& ground) {
  return contrastRatio(text, ground) >= readableContrast;
}

QColor readableSecondaryColor(const QPalette& palette, QPalette::ColorRole textRole,
                              QPalette::ColorRole groundRole) {
  const QColor text = palette.color(QPalette::Active, textRole);
  const QColor ground = palette.color(QPalette::Active, groundRole);
  return movedUntil(mixed(ground, text, secondaryOpacity), text,
                    [&](const QColor& caption) { return readsOn(caption, ground); });
}

QColor readableAccentColor(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  return movedUntil(accentColor(palette), palette.color(QPalette::Active, QPalette::Text),
                    [&](const QColor& text) { return contrastRatio(text, base) >= readableContrast; });
}

QColor switchOffTrackColor(const QPalette& palette) {
  const QColor mid = palette.color(QPalette::Active, QPalette::Mid);
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const QColor window = palette.color(QPalette::Active, QPalette::Window);
  const auto standsOut = [&](const QColor& track) {
    return contrastRatio(track, base) >= controlEdgeContrast && contrastRatio(track, window) >= controlEdgeContrast;
  };
  return movedUntil(mid, text, standsOut);
}

}  // namespace korvane
