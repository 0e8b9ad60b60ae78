/*
 * Tests the logo: its document parses to a 1024 by 1024 view box, renders at any requested size
 * with transparent corners and a bounded share of opaque pixels, uses only the document's grey,
 * gives none for empty sizes, and is made once by logo().
 */
#include <gtest/gtest.h>

#include <QSvgRenderer>

#include "Assets/Assets.hpp"

namespace {

// Counts only fully opaque pixels; antialiased edges do not count.
int opaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) == 255;
  return count;
}

TEST(Logo, DocumentIsASquareDrawingOf1024Units) {
  const auto document = assets::logoDocument();
  QSvgRenderer renderer(QByteArray(document.data(), static_cast<qsizetype>(document.size())));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 1024, 1024));
}

TEST(Logo, RendersAShapeOnATransparentBackgroundAtTheRequestedSize) {
  for (const QSize size : {QSize(64, 64), QSize(300, 300), QSize(200, 100)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    const auto image = assets::renderLogo(size);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), size);
    EXPECT_TRUE(image->hasAlphaChannel());
    // The corners lie outside the rounded square; the stem of the mark runs through the middle
    // column, so a square image has both transparent and solid pixels.
    EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image->pixel(size.width() - 1, size.height() - 1)), 0);
    // Between a twentieth and a half of the area: 204 to 2048 opaque pixels for 64 by 64.
    EXPECT_GT(opaquePixels(*image), size.width() * size.height() / 20);
    EXPECT_LT(opaquePixels(*image), size.width() * size.height() / 2);
  }
}

TEST(Logo, IsDrawnInOneGrey) {
  const QImage image = assets::renderLogo(QSize(128, 128))->convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) < 128) continue;  // edges blend with transparency
      // 0x3a is the stroke grey in the document; a difference of 2 leaves room for rounding.
      ASSERT_LE(std::abs(qRed(pixel) - 0x3a), 2) << x << "," << y;
      ASSERT_EQ(qRed(pixel), qGreen(pixel)) << x << "," << y;
      ASSERT_EQ(qRed(pixel), qBlue(pixel)) << x << "," << y;
    }
}

TEST(Logo, EmptySizeGivesNone) {
  EXPECT_FALSE(assets::renderLogo(QSize(0, 0)).has_value());
  EXPECT_FALSE(assets::renderLogo(QSize(-5, 10)).has_value());
}

TEST(Logo, IsMadeOnceAndKept) {
  const auto& first = assets::logo();
  const auto& second = assets::logo();
  // The same address shows that both calls return one object.
  EXPECT_EQ(&first, &second);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), QSize(1024, 1024));
  EXPECT_EQ(first->cacheKey(), second->cacheKey());
}

}  // namespace
