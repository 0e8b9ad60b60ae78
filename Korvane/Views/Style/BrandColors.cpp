/*
 * Colour rules built on the web's contrast measure. luminance and contrastRatio measure a pair of
 * colours; mixed and shownOver flatten a colour onto an opaque ground in whole 8-bit channels;
 * drawnContrast and readsOn judge a text as its antialiased strokes show it, at 85 % or 97.5 %
 * cover. Most of the other functions search with movedUntil, which steps a colour in hundredths
 * towards a target and takes the first step that passes, so the colour moves no further than it
 * must. When no step passes, they fall back to the target itself. readableOver tries thin strokes
 * first and then a word's stems.
 */
#include "Korvane/Views/Style/BrandColors.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace korvane {

namespace {

// The relative luminance of the web's accessibility guidelines.
double luminance(const QColor& color) {
  // Converts an sRGB channel from 0 to 1 into linear light, with the curve's straight segment at
  // or below 0.04045.
  const auto channel = [](float value) {
    return value <= 0.04045f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  // White gives 1 and black gives 0; green weighs most.
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

constexpr double readableContrast = 4.5;
constexpr double controlEdgeContrast = 3.0;

// Opaque and in whole 8-bit channels, as the screen shows it, so a colour judged readable is the
// colour drawn.
QColor mixed(const QColor& from, const QColor& to, double share) {
  // Rounds each channel separately: from 0 to 255 at a share of 0.5 gives 127.5, which rounds to
  // 128.
  const auto mix = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
  const QColor a = from.toRgb();
  const QColor b = to.toRgb();
  // QColor built from three ints is opaque, so every mixed colour has alpha 255.
  return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

// The first of `from` moved towards `to` in hundredths that `fits`: no further than it must; none
// when none does.
template <typename Fits>
std::optional<QColor> movedUntil(const QColor& from, const QColor& to, Fits fits) {
  constexpr int steps = 100;
  // Step 0 is `from` itself, so a colour that already fits comes back unchanged; step 100 is `to`,
  // which makes 101 candidates.
  for (int step = 0; step <= steps; ++step) {
    const QColor colour = mixed(from, to, static_cast<double>(step) / steps);
    if (fits(colour)) return colour;
  }
  return std::nullopt;
}

// `colour` as it shows over the palette's `ground`, moved towards the palette's `text` colour until
// it reads on every one of `grounds`: in thin strokes, or where no colour does, in a word's stems.
QColor readableOver(const QColor& colour, const QPalette& palette, QPalette::ColorRole text,
                    QPalette::ColorRole ground, std::initializer_list<QColor> grounds) {
  // A translucent input is first flattened over the ground role, so every candidate is opaque, and
  // each must read on every colour in `grounds`.
  const QColor from = shownOver(colour, palette.color(QPalette::Active, ground));
  const QColor to = palette.color(QPalette::Active, text);
  for (const StrokeCover cover : {StrokeCover::thin, StrokeCover::word}) {
    const auto readable = movedUntil(from, to, [&](const QColor& candidate) {
      return std::all_of(grounds.begin(), grounds.end(),
                         [&](const QColor& under) { return readsOn(candidate, under, cover); });
    });
    if (readable) return *readable;
  }
  // When no step reads even in a word's stems, the result is the text colour itself.
  return to;
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor shownOver(const QColor& colour, const QColor& ground) {
  QColor opaque = colour.toRgb();
  opaque.setAlpha(255);
  // The colour's alpha is the share: black at alpha 0.6 over white gives 255 - 255 × 0.6 = 102 in
  // each channel.
  return mixed(ground, opaque, colour.alphaF());
}

QColor textColourOn(const QColor& ground, const QColor& preferred) {
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  // On a tie, black is chosen.
  const auto better = [&](StrokeCover cover) {
    return drawnContrast(black, ground, cover) >= drawnContrast(white, ground, cover) ? black : white;
  };
  // For each cover, `preferred` is tried before the extreme, so a colour that reads in thin
  // strokes wins over black or white.
  for (const StrokeCover cover : {StrokeCover::thin, StrokeCover::word}) {
    if (readsOn(preferred, ground, cover)) return preferred;
    if (const QColor extreme = better(cover); readsOn(extreme, ground, cover)) return extreme;
  }
  const QColor extreme = better(StrokeCover::thin);
  // Neither reads at either cover: the thin-stroke contrasts decide, and a tie goes to black or
  // white.
  return drawnContrast(preferred, ground) > drawnContrast(extreme, ground) ? preferred : extreme;
}

QColor selectedTextColor(const QPalette& palette) {
  return textColourOn(palette.color(QPalette::Active, QPalette::Highlight),
                      palette.color(QPalette::Active, QPalette::HighlightedText));
}

double strokeCoverage(StrokeCover cover) {
  return cover == StrokeCover::thin ? 0.85 : 0.975;
}

double drawnContrast(const QColor& text, const QColor& ground, StrokeCover cover) {
  QColor stroke = text.toRgb();
  // Only the alpha is scaled. Opaque black at thin cover shows as 85 % black over white: 255 -
  // 216.75 gives 38.
  stroke.setAlphaF(text.alphaF() * strokeCoverage(cover));
  return contrastRatio(shownOver(stroke, ground), ground);
}

bool readsOn(const QColor& text, const QColor& ground, StrokeCover cover) {
  return drawnContrast(text, ground, cover) >= readableContrast;
}

namespace {

// `colour` as it reads on `ground`: kept where it does, else moved towards the ground's text colour.
QColor readableOnGround(const QColor& colour, const QPalette& palette, CaptionGround ground) {
  switch (ground) {
    case CaptionGround::window:
      return readableOver(colour, palette, QPalette::WindowText, QPalette::Window,
                          {palette.color(QPalette::Active, QPalette::Window)});
    case CaptionGround::base:
      return readableOver(colour, palette, QPalette::Text, QPalette::Base,
                          {palette.color(QPalette::Active, QPalette::Base)});
    case CaptionGround::backdrop:
      return readableOnBackdrop(colour, palette);
  }
  return colour;
}

}  // namespace

QColor captionTextColor(const QPalette& palette, CaptionGround ground) {
  const QPalette::ColorRole text = ground == CaptionGround::window ? QPalette::WindowText : QPalette::Text;
  return readableOnGround(secondaryTextColor(palette, text), palette, ground);
}

namespace {

// Of white and black, the one further from `colour`: where a ground moved away from a text colour
// goes.
QColor extremeAwayFrom(const QColor& colour) {
  return contrastRatio(colour, Qt::black) >= contrastRatio(colour, Qt::white) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

}  // namespace

QColor backdropLogoColor(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  // The logo's ground is Base with 7 % of the text colour over it; if the text no longer reads
  // there, the logo takes black or white instead.
  return readsOn(text, mixed(base, text, backdropLogoOpacity)) ? text : extremeAwayFrom(text);
}

QColor backdropLogoGround(const QPalette& palette) {
  return mixed(palette.color(QPalette::Active, QPalette::Base), backdropLogoColor(palette),
               backdropLogoOpacity);
}

QColor readableOnBackdrop(const QColor& colour, const QPalette& palette) {
  // A colour must read both on plain Base and on Base crossed by the logo, because a row may lie
  // on either.
  return readableOver(colour, palette, QPalette::Text, QPalette::Base,
                      {palette.color(QPalette::Active, QPalette::Base), backdropLogoGround(palette)});
}

QColor readableAccentColor(const QPalette& palette, CaptionGround ground) {
  return readableOnGround(accentColor(palette), palette, ground);
}

QColor readableAccentOn(const QPalette& palette, std::initializer_list<QColor> grounds) {
  return readableOver(accentColor(palette), palette, QPalette::WindowText, QPalette::Window, grounds);
}

QColor fillUnderLabel(const QColor& fill, const QPalette& palette) {
  const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
  const QColor shown = shownOver(fill, palette.color(QPalette::Active, QPalette::Window));
  // A fill on which the text already reads is returned as given, transparency included; otherwise
  // the result is opaque.
  if (readsOn(text, shown)) return fill;
  const QColor away = extremeAwayFrom(text);
  return movedUntil(shown, away, [&](const QColor& candidate) { return readsOn(text, candidate); })
      .value_or(away);
}

QColor readableWarningColor(const QPalette& palette) {
  return readableOver(warningColor(), palette, QPalette::WindowText, QPalette::Window,
                      {palette.color(QPalette::Active, QPalette::Window)});
}

LogColours readableLogColours(const QPalette& palette) {
  LogColours colours = logColours(appearanceOf(palette));
  // Each kind's colour is moved on its own, so kinds that already read keep their colour.
  for (QColor& colour : colours) colour = readableOnBackdrop(colour, palette);
  return colours;
}

QColor switchOffTrackColor(const QPalette& palette) {
  const QColor mid = palette.color(QPalette::Active, QPalette::Mid);
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const QColor window = palette.color(QPalette::Active, QPalette::Window);
  // The track must reach 3:1 against both Base and Window, because a switch may sit on either.
  const auto standsOut = [&](const QColor& track) {
    return contrastRatio(track, base) >= controlEdgeContrast &&
           contrastRatio(track, window) >= controlEdgeContrast;
  };
  // If no step of Mid stands out on both, the track is the text colour.
  return movedUntil(mid, text, standsOut).value_or(text);
}

}  // namespace korvane
