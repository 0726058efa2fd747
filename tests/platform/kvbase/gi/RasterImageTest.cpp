// Raster-image conversion: pixels land where nearest-pixel resampling puts them, rows keep their bottom-up order,
// palettes expand, and brightness, contrast and fade change colours as their percentages say.
#include <gmock/gmock.h>

#include "kvbase/gi/raster/KvGiRasterImage.h"

namespace {

// The colour 0x00RRGGBB of pixel (x, y), y counted from the bottom row, of a 24-bit image in RGB byte order.
uint32_t pixelAt(const KvGiRasterImage& image, uint32_t x, uint32_t y) {
  const uint32_t stride = image.scanLineSize();
  const uint8_t* p = image.scanLines() + size_t(y) * stride + x * 3;
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

const KvGiRasterImage::tagPixelFormatInfo kRgb24{0, 8, 8, 8, 16, 8, 0, 0, 24};

TEST(RasterImages, CallerMemoryRowsComeOutBottomFirstAndResampleToTheTarget) {
  // Top row: red, green; bottom row: blue, white (0xAARRGGBB words, as BGRA bytes in memory).
  const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  KvStaticRxObject<KvGiRasterImageBGRA32> image(pixels, 2, 2);
  EXPECT_EQ(image.imageSource(), KvGiRasterImage::ImageSource::kFromBGRA32Memory);
  auto target = KvGiRasterImageDesc::createObject(4, 4, kRgb24);
  auto converted = image.convert(false, 50, 50, 0, 0, false, false, false, target.get(), false);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->pixelWidth(), 4u);
  EXPECT_EQ(pixelAt(*converted, 0, 0), 0x0000FFu) << "bottom-left is blue";
  EXPECT_EQ(pixelAt(*converted, 3, 1), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(*converted, 1, 3), 0xFF0000u) << "top-left is red";
  EXPECT_EQ(pixelAt(*converted, 2, 2), 0x00FF00u);

  auto flipped = image.convert(false, 50, 50, 0, 0, true, true, false, target.get(), false);
  EXPECT_EQ(pixelAt(*flipped, 0, 0), 0x00FF00u) << "mirrored both ways, green comes to the bottom-left";
}

TEST(RasterImages, AdjustmentsFollowTheirPercentages) {
  const uint32_t grey[1] = {0xFF808080};
  KvStaticRxObject<KvGiRasterImageBGRA32> image(grey, 1, 1);
  auto target = KvGiRasterImageDesc::createObject(1, 1, kRgb24);
  auto unchanged = image.convert(false, 50, 50, 0, 0, false, false, false, target.get(), false);
  EXPECT_EQ(pixelAt(*unchanged, 0, 0), 0x808080u);
  auto bright = image.convert(false, 100, 50, 0, 0, false, false, false, target.get(), false);
  EXPECT_EQ(pixelAt(*bright, 0, 0), 0xFFFFFFu);
  auto flat = image.convert(false, 50, 0, 0, 0, false, false, false, target.get(), false);
  EXPECT_EQ(pixelAt(*flat, 0, 0), 0x808080u) << "no contrast leaves mid grey";
  // Faded all the way: the background colour (0x00BBGGRR: blue 0x30, green 0x20, red 0x10).
  auto faded = image.convert(false, 50, 50, 100, 0x302010, false, false, false, target.get(), false);
  EXPECT_EQ(pixelAt(*faded, 0, 0), 0x102030u);
}

class PaletteImage : public KvGiRasterImage {
 public:
  uint32_t pixelWidth() const override { return 2; }
  uint32_t pixelHeight() const override { return 1; }
  uint32_t colorDepth() const override { return 8; }
  uint32_t numColors() const override { return 2; }
  uint32_t color(uint32_t index) const override { return index ? 0x00123456 : 0x00ABCDEF; }
  tagPixelFormatInfo pixelFormat() const override { return {0, 0, 0, 0, 0, 0, 0, 0, 8}; }
  void scanLines(uint8_t* buffer, uint32_t, uint32_t) const override {
    buffer[0] = 1;
    buffer[1] = 0;
  }
};

TEST(RasterImages, PalettesExpandAndCopiesStandAlone) {
  KvStaticRxObject<PaletteImage> image;
  auto target = KvGiRasterImageDesc::createObject(2, 1, kRgb24);
  auto converted = image.convert(true, 50, 50, 0, 0, false, false, false, target.get(), false);
  ASSERT_TRUE(converted);
  EXPECT_EQ(pixelAt(*converted, 0, 0), 0x123456u);
  EXPECT_EQ(pixelAt(*converted, 1, 0), 0xABCDEFu);

  auto copy = KvGiRasterImageBGRA32Copy::createObject(&image);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->pixelFormat().isBGRA());
  EXPECT_NE(copy->imageSource(), KvGiRasterImage::ImageSource::kFromBGRA32Memory);
  EXPECT_FALSE(KvGiRasterImageBGRA32Copy::createObject(nullptr));
  EXPECT_FALSE(image.convert(true, 50, 50, 0, 0, false, false, false, nullptr, false));
}

}  // namespace
