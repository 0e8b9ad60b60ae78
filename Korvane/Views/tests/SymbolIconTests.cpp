/*
 * Checks that every symbol the views draw exists and is painted only in the colour it is given.
 * The symbols tested are a fixed list of names plus each simulation kind's symbol, and each one
 * runs as its own parameterised case. One case renders the icon at 32×32 and requires every nearly
 * opaque pixel to match the tint. Another requires the disabled mode's strongest alpha to be about
 * 45% of full. A separate test checks that an unknown name gives no icon.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <string>
#include <vector>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"

namespace korvane {
namespace {

// Every symbol the views name by a fixed text.
const char* const fixedSymbolNames[] = {
    "chart.line.uptrend.xyaxis",
    "chevron.up.chevron.down",
    "doc.on.doc",
    "exclamationmark.circle.fill",
    "exclamationmark.triangle.fill",
    "folder",
    "lightbulb.fill",
    "minus",
    "network.slash",
    "play.fill",
    "plus",
    "plus.square.on.square",
    "slider.horizontal.3",
    "speaker.slash.fill",
    "stop.fill",
    "switch.2",
    "tablecells",
    "text.alignleft",
    "trash",
    "waveform.path",
    "xmark",
    "xmark.circle.fill",
};

// The fixed names and the symbol of every simulation kind the code has, so a kind added without its
// drawing fails here.
std::vector<std::string> symbolNames() {
  // The set drops duplicates, so a kind whose symbol is also a fixed name runs only once, and it
  // keeps the cases in a stable sorted order.
  std::set<std::string> names(std::begin(fixedSymbolNames), std::end(fixedSymbolNames));
  for (const auto kind : simulator::Simulation::allKinds) {
    names.insert(ObjectCellRules::simulationSymbol(kind));
  }
  return {names.begin(), names.end()};
}

class SymbolIconTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SymbolIconTest, DrawsInTheGivenColourOnly) {
  const QString name = QString::fromStdString(GetParam());
  ASSERT_TRUE(SymbolIcon::exists(name));
  const QColor tint(200, 30, 120);
  const QImage image =
      SymbolIcon::icon(name, tint).pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);

  int opaquePixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Partly transparent edge pixels carry blending and rounding in their colour, so only pixels
      // with alpha of 250 or more are compared with the tint.
      if (pixel.alpha() < 250) continue;
      ++opaquePixels;
      EXPECT_EQ(pixel.rgb(), tint.rgb()) << "at " << x << "," << y;
    }
  }
  // Requiring more than 20 opaque pixels out of 1024 stops an empty or almost empty drawing from
  // passing the colour check with nothing to compare.
  EXPECT_GT(opaquePixels, 20) << "the drawing shows";
}

TEST_P(SymbolIconTest, DisabledSymbolsAreFainter) {
  const QIcon icon = SymbolIcon::icon(QString::fromStdString(GetParam()), Qt::black);
  const QImage image = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
  int strongest = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) strongest = std::max(strongest, image.pixelColor(x, y).alpha());
  }
  // 0.45 × 255 is 114.75, so the faintest-to-strongest peak must lie between 112.75 and 116.75.
  // With a black tint the drawing's solid pixels are fully opaque, so the peak shows the disabled
  // fade alone.
  EXPECT_NEAR(strongest, 0.45 * 255, 2);
}

// Test names may not hold '.', so each dot becomes '_'; for example "doc.on.doc" runs as
// "doc_on_doc".
INSTANTIATE_TEST_SUITE_P(Symbols, SymbolIconTest, ::testing::ValuesIn(symbolNames()), [](const auto& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
});

TEST(SymbolIconTest, UnknownSymbolGivesANullIcon) {
  EXPECT_FALSE(SymbolIcon::exists(QStringLiteral("no.such.symbol")));
  EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol"), Qt::black).isNull());
}

}  // namespace
}  // namespace korvane
