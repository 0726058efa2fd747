// Raster images in the optimized 2D metafile: the record keeps the image, its corners and its clip boundary in
// world coordinates and hands the device their pixels; it plays in the fill pass, unhighlighted, and not at all
// where the device refuses raster drawing.
#include <gtest/gtest.h>

#include <vector>

#include "Metafile2dFixture.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "metafile/opt2d/KvMfRasterImageCopy.h"
#include "metafile/record2d/KvMfRasterImageRecord2d.h"

using namespace mftest;

namespace {

// A 4 x 2 pixel image at (1, 1), half a unit a pixel: world (1, 1)-(3, 2), pixels (210, 130)-(230, 140).
struct PlacedImage {
  // An image of its own pixels: the record can hold a reference to it, which the first test checks
  // by comparing pointers at playback.
  KvSmartPtr<KvGiRasterImagePixels> image =
      KvGiRasterImagePixels::createObject(4, 2, KvGiRasterImage::tagPixelFormatInfo::bgra32());
  // The bench's view puts world (x, y) at pixel (200 + 10x, 150 - 10y). The origin is therefore
  // the lower left corner at (210, 140); four columns of 0.5 reach x = 3, pixel 230, and two rows
  // reach y = 2, pixel 130.
  KvGePoint3d origin{1, 1, 0};
  KvGeVector3d u{0.5, 0, 0};
  KvGeVector3d v{0, 0.5, 0};
};

// Filters by name and keeps the device's order. An empty result means that the device got no such
// call, which is how the tests below check that an image was not played.
std::vector<OutputCall> only(const std::vector<OutputCall>& calls, const std::string& what) {
  std::vector<OutputCall> result;
  for (const OutputCall& call : calls)
    if (call.what == what)
      result.push_back(call);
  return result;
}

}  // namespace

TEST(Opt2dRaster, TheDeviceGetsTheCornersAndTheClipBoundaryInPixels) {
  struct Case {
    const char* name;
    std::vector<KvGePoint2d> boundary;  // image pixels, rows down from the top
    std::vector<KvddPoint> expected;    // device pixels
  };
  // Boundary points stand for pixel centres, and one image pixel covers 5 device pixels. Point (0,
  // 0) falls on (212.5, 132.5) and is expected as (212, 132); point (1, 1) falls on (217.5, 137.5)
  // and is expected as (218, 138). Without a boundary the outline runs along the image's outer
  // edges instead.
  const Case cases[] = {
      {"none: the image's rectangle", {}, {{210, 130}, {210, 140}, {230, 140}, {230, 130}, {210, 130}}},
      {"two points: their rectangle", {{0, 0}, {1, 1}}, {{212, 132}, {212, 138}, {218, 138}, {218, 132}, {212, 132}}},
      {"three points: closed", {{0, 0}, {3, 0}, {0, 1}}, {{212, 132}, {228, 132}, {212, 138}, {212, 132}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opt2dBench bench;
    PlacedImage placed;
    auto container = bench.record([&](KvMfGeometryProcessorOpt2d& p) {
      p.rasterImageProc(placed.origin, placed.u, placed.v, placed.image.get(),
                        c.boundary.empty() ? nullptr : c.boundary.data(), uint32_t(c.boundary.size()), true, 40.0, 60.0,
                        20.0);
    });
    // The cast below relies on this check: the all-traits record (1) comes first and the image
    // (1030) directly after it.
    ASSERT_EQ(Opt2dBench::types(*container), (std::vector<int32_t>{1, 1030}));
    const auto& record = *static_cast<const KvMfRasterImageRecord2d*>(container->firstRecord()->next);
    // A negative count marks the image's own rectangle of 5 points, as opposed to a clip boundary.
    // Two points become 5 and three points become 4, since the closing point is counted.
    EXPECT_EQ(record.boundaryCount(), c.boundary.size() < 2 ? -5 : int32_t(c.expected.size()));
    EXPECT_EQ(record.firstRecord, container->firstRecord());

    const auto images = only(bench.play(*container), "image");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(bench.output.lastImage, placed.image.get()) << "an image of its own is kept by reference";
    // The output call lists three corners first (upper left, upper right, lower left) and the
    // boundary after them, so the list is split at index 3.
    const std::vector<KvddPoint> corners(images[0].pixels.begin(), images[0].pixels.begin() + 3);
    const std::vector<KvddPoint> boundary(images[0].pixels.begin() + 3, images[0].pixels.end());
    EXPECT_EQ(corners, (std::vector<KvddPoint>{{210, 130}, {230, 130}, {210, 140}}));
    EXPECT_EQ(boundary, c.expected);
    EXPECT_DOUBLE_EQ(images[0].doubles[0].x, 40.0);
    EXPECT_DOUBLE_EQ(images[0].doubles[0].y, 60.0);
    EXPECT_DOUBLE_EQ(images[0].doubles[1].x, 20.0);
    EXPECT_EQ(images[0].value, 1u);
  }
}

TEST(Opt2dRaster, ImagesPlayUnhighlightedInTheFillPassUnlessTheDeviceRefusesThem) {
  Opt2dBench bench;
  PlacedImage placed;
  auto container = bench.record([&](KvMfGeometryProcessorOpt2d& p) {
    p.rasterImageProc(placed.origin, placed.u, placed.v, placed.image.get(), nullptr, 0);
    p.rasterImageProc(placed.origin, placed.u, placed.v, nullptr, nullptr, 0);  // no image: no record
  });
  ASSERT_EQ(Opt2dBench::types(*container), (std::vector<int32_t>{1, 1030}));

  // Starts with the highlight on and an unusual style, so that the test can tell a restored state
  // from a default one.
  bench.output.highlighted = true;
  bench.output.style = 2;
  std::vector<std::string> order;
  for (const OutputCall& call : bench.play(*container))
    if (call.what != "lineweight" && call.what != "transparency")
      order.push_back(call.what);
  // The all-traits record plays once for the container and once more, unhighlighted, before the image.
  EXPECT_EQ(order, (std::vector<std::string>{"color", "highlight-off", "color", "image", "highlight-on"}));
  EXPECT_EQ(bench.output.style, 2);

  bench.output.highlighted = false;
  // The same container is played three more times with only the view state or the device changed:
  // the decision is taken at playback, not while recording.
  bench.view.state = kKvMfViewOtherPass;
  EXPECT_TRUE(only(bench.play(*container), "image").empty()) << "not with the other geometry";
  bench.view.state = kKvMfViewFillPass;
  EXPECT_EQ(only(bench.play(*container), "image").size(), 1u) << "with the solid fills";
  bench.view.state = 0;
  // State 0 is neither of the two passes, so the refusal alone keeps the image out here.
  bench.output.refuseRaster = true;
  EXPECT_TRUE(only(bench.play(*container), "image").empty());
}

TEST(Opt2dRaster, AnImageOverItsCallersMemoryIsCopiedForTheRecord) {
  std::vector<uint32_t> pixels = {0xFF0000FF, 0xFF00FF00, 0x80FF0000, 0x00000000, 0xFFFFFFFF, 0xFF123456};
  KvSmartPtr<KvGiRasterImage> borrowed(new KvRxObjectImpl<KvGiRasterImageBGRA32>(pixels.data(), 3, 2), kKvRxObjAttach);
  std::vector<uint8_t> original(3 * 2 * 4);
  // Taken before the pixels are overwritten further down; afterwards the borrowed image would
  // deliver only zeros.
  borrowed->scanLines(original.data(), 0, 2);

  Opt2dBench bench;
  auto container = bench.record([&](KvMfGeometryProcessorOpt2d& p) {
    p.rasterImageProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, borrowed.get(), nullptr, 0);
  });
  ASSERT_EQ(Opt2dBench::types(*container), (std::vector<int32_t>{1, 1030}));
  const auto& record = *static_cast<const KvMfRasterImageRecord2d*>(container->firstRecord()->next);
  ASSERT_TRUE(record.image);
  EXPECT_NE(record.image.get(), borrowed.get());
  // The caller's memory goes; the record's copy still holds the pixels, alpha included.
  std::fill(pixels.begin(), pixels.end(), 0u);
  ASSERT_EQ(record.image->pixelWidth(), 3u);
  ASSERT_EQ(record.image->pixelHeight(), 2u);
  std::vector<uint8_t> kept(3 * 2 * 4);
  record.image->scanLines(kept.data(), 0, 2);
  EXPECT_EQ(kept, original);
}

// The file is 14 bytes of file header, 108 bytes of V4 header and the pixels: 14 + 108 = 122, plus
// 2 pixels of 4 bytes makes 130.
TEST(Opt2dRaster, TheBitmapOfACopyHasAV4HeaderWithAlphaMasks) {
  const uint32_t pixels[2] = {0x11223344, 0x55667788};
  const KvRxObjectImpl<KvGiRasterImageBGRA32> image(pixels, 2, 1);
  const std::vector<uint8_t> bmp = kvMfWriteRasterImageBmp(image);
  ASSERT_EQ(bmp.size(), 122u + 8u);
  // Reads little-endian. The top byte is widened before its shift, because a byte of 0x80 or more
  // shifted by 24 as an int would reach the sign bit.
  auto u32 = [&](size_t at) {
    return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24);
  };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32(2), 130u);
  EXPECT_EQ(u32(10), 122u);
  EXPECT_EQ(u32(14), 108u);
  EXPECT_EQ(u32(30), 3u) << "bit fields";
  // The colour masks start 40 bytes into the V4 header, at 14 + 40 = 54 with red; alpha is the
  // fourth, at 54 + 12 = 66.
  EXPECT_EQ(u32(54), 0x00FF0000u);
  EXPECT_EQ(u32(66), 0xFF000000u);
  // The pixels come out unchanged, so the top byte, here 0x11, is the alpha that the mask above
  // selects.
  EXPECT_EQ(u32(122), 0x11223344u);
  EXPECT_EQ(u32(126), 0x55667788u);
}
