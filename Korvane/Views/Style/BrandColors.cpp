#include "Korvane/Views/Style/BrandColors.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

// Opaque and in whole 8-bit channels, as the screen shows it, so a colour judged readable is the
// colour drawn.
QColor mixed(const QColor& from, const QColor& to, double share) {
  const auto mix = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
  const QColor a = from.toRgb();
  const QColor b = to.toRgb();
  return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

// A colour with some transparency as it shows over `ground`.
QColor shownOver(const QColor& colour, const QColor& ground) {
  QColor opaque = colour.toRgb();
  opaque.setAlpha(255);
  return mixed(ground, opaque, colour.alphaF());
}

// The first of `from` moved towards `to` in hundredths that `fits`: no further than it must; `to`
// when none does.
template <typename Fits>
QColor movedUntil(const QColor& from, const QColor& to, Fits fits) {
  constexpr int steps = 100;
  for (int step = 0; step <= steps; ++step) {
    const QColor colour = mixed(from, to, static_cast<double>(step) / steps);
    if (fits(colour)) return colour;
  }
  return to;
}

// `colour` as it shows over the palette's `ground`, moved towards the palette's `text` colour until
// it reads on every one of `grounds`.
QColor readableOver(const QColor& colour, const QPalette& palette, QPalette::ColorRole text,
                    QPalette::ColorRole ground, std::initializer_list<QColor> grounds) {
  return movedUntil(shownOver(colour, palette.color(QPalette::Active, ground)),
                    palette.color(QPalette::Active, text), [&](const QColor& candidate) {
                      return std::all_of(grounds.begin(), grounds.end(),
                                         [&](const QColor& under) { return readsOn(candidate, under); });
                    });
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textColourOn(const QColor& ground, const QColor& preferred) {
  if (readsOn(preferred, ground)) return preferred;
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  return contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
}

QColor selectedTextColor(const QPalette& palette) {
  return textColourOn(palette.color(QPalette::Active, QPalette::Highlight),
                      palette.color(QPalette::Active, QPalette::HighlightedText));
}

bool readsOn(const QColor& text, const QColor& ground) {
  QColor stroke = text.toRgb();
  stroke.setAlphaF(text.alphaF() * drawnStrokeCoverage);
  return contrastRatio(shownOver(stroke, ground), ground) >= readableContrast;
}

QColor captionTextColor(const QPalette& palette, CaptionGround ground) {
  switch (ground) {
    case CaptionGround::window: {
      const QColor window = palette.color(QPalette::Active, QPalette::Window);
      return readableOver(secondaryTextColor(palette, QPalette::WindowText), palette, QPalette::WindowText,
                          QPalette::Window, {window});
    }
    case CaptionGround::base: {
      const QColor base = palette.color(QPalette::Active, QPalette::Base);
      return readableOver(secondaryTextColor(palette), palette, QPalette::Text, QPalette::Base, {base});
    }
    case CaptionGround::backdrop:
      return readableOnBackdrop(secondaryTextColor(palette), palette);
  }
  return palette.color(QPalette::Active, QPalette::Text);
}

QColor backdropLogoGround(const QPalette& palette) {
  return mixed(palette.color(QPalette::Active, QPalette::Base),
               palette.color(QPalette::Active, QPalette::Text), backdropLogoOpacity);
}

QColor readableOnBackdrop(const QColor& colour, const QPalette& palette) {
  return readableOver(colour, palette, QPalette::Text, QPalette::Base,
                      {palette.color(QPalette::Active, QPalette::Base), backdropLogoGround(palette)});
}

QColor readableAccentColor(const QPalette& palette) {
  return readableOnBackdrop(accentColor(palette), palette);
}

QColor readableWarningColor(const QPalette& palette) {
  return readableOver(warningColor(), palette, QPalette::WindowText, QPalette::Window,
                      {palette.color(QPalette::Active, QPalette::Window)});
}

LogColours readableLogColours(const QPalette& palette) {
  LogColours colours = logColours(appearanceOf(palette));
  for (QColor& colour : colours) colour = readableOnBackdrop(colour, palette);
  return colours;
}

QColor switchOffTrackColor(const QPalette& palette) {
  const QColor mid = palette.color(QPalette::Active, QPalette::Mid);
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const QColor window = palette.color(QPalette::Active, QPalette::Window);
  const auto standsOut = [&](const QColor& track) {
    return contrastRatio(track, base) >= controlEdgeContrast &&
           contrastRatio(track, window) >= controlEdgeContrast;
  };
  return movedUntil(mid, text, standsOut);
}

}  // namespace korvane
