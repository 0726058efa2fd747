// kvhost render of a small scene of the things that take their own road to the pixels: a gradient hatch (coloured
// triangles), raster images (the host's raster-image service) with a clip boundary, TrueType text (a font or
// filled glyphs), entities on an off and on a frozen layer, which draw nothing, and a line in its layer's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <string>

#include "support/process/RenderedPicture.h"

namespace {

// The extents fill the 400 x 300 window, so that world points address the pixels. The emblem is 64 x 48 pixels;
// at 160 x 120 units each of its pixels covers 2.5 x 2.5 window pixels.
constexpr const char* kScene = R"({
  "settings": {"background": [0, 0, 0], "extents": {"min": [0, 0], "max": [400, 300]}},
  "styles": [{"name": "Sans", "font": "DejaVuSans.ttf"}],
  "layers": [{"name": "Hidden", "color": 7, "on": false}, {"name": "Frozen", "color": 7, "frozen": true},
             {"name": "Red", "color": 1}],
  "images": [{"name": "emblem", "file": "emblem.png"}],
  "entities": [
    {"kind": "hatch", "color": 7, "fill": {"type": "gradient", "colors": [[0, 0, 255], [255, 0, 0]], "angle": 90},
     "loops": [[[20, 20], [180, 20], [180, 280], [20, 280]]]},
    {"kind": "image", "image": "emblem", "at": [230, 150], "size": [160, 120]},
    {"kind": "image", "image": "emblem", "at": [230, 20], "size": [160, 120], "clip": [[0, 0], [31, 47]]},
    {"kind": "text", "color": 7, "at": [192, 100], "height": 60, "string": "l", "style": "Sans"},
    {"kind": "ole", "at": [186, 20], "size": [38, 60], "caption": "x"},
    {"kind": "line", "layer": "Hidden", "from": [200, 295], "to": [400, 295]},
    {"kind": "solid", "layer": "Frozen", "points": [[185, 280], [215, 280], [185, 298], [215, 298]]},
    {"kind": "line", "layer": "Red", "from": [8, 20], "to": [8, 280]}
  ]
})";

class RenderedFills : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    picture = RenderedPicture::renderScene(kScene, L"--device " + std::wstring(GetParam()),
                                           {std::filesystem::path(L"scenes") / L"emblem.png"});
    ASSERT_EQ(picture.error(), "");
    ASSERT_EQ(picture.width(), 400);
    ASSERT_EQ(picture.height(), 300);
  }
  // The pixel at the world point (x, y).
  Rgb at(int x, int y) const { return picture.atPoint(x, y); }

  RenderedPicture picture;
};

TEST_P(RenderedFills, TheGradientRunsFromTheFirstColourAtTheBottomToTheSecondAtTheTop) {
  const Rgb bottom = at(100, 22), middle = at(100, 150), top = at(100, 278);
  EXPECT_TRUE(closeTo(bottom, {0, 0, 255}, 12)) << describe(bottom);
  EXPECT_TRUE(closeTo(middle, {128, 0, 128}, 12)) << describe(middle);
  EXPECT_TRUE(closeTo(top, {255, 0, 0}, 12)) << describe(top);
  EXPECT_TRUE(closeTo(at(60, 150), middle, 2)) << "a linear gradient is the same along a row";
  EXPECT_TRUE(closeTo(at(100, 10), {0, 0, 0}, 0)) << "nothing below the hatch";
}

TEST_P(RenderedFills, TheImageShowsItsPixelsWhereItLiesAndItsClipCutsTheRest) {
  // The upper image: sky at the emblem's pixel (5, 5), the sun at (48, 12), the hills at (5, 44).
  EXPECT_TRUE(closeTo(at(243, 256), {100, 158, 255}, 4)) << describe(at(243, 256));
  EXPECT_TRUE(closeTo(at(351, 239), {255, 210, 40}, 4)) << describe(at(351, 239));
  EXPECT_TRUE(closeTo(at(243, 159), {40, 140, 60}, 4)) << describe(at(243, 159));
  EXPECT_TRUE(closeTo(at(228, 200), {0, 0, 0}, 0)) << "left of the image";
  // The lower image keeps only its left half, up to the emblem's column 31.
  EXPECT_TRUE(closeTo(at(243, 29), {40, 140, 60}, 4)) << describe(at(243, 29));
  EXPECT_TRUE(closeTo(at(381, 29), {0, 0, 0}, 0)) << "the clipped right half: " << describe(at(381, 29));
}

TEST_P(RenderedFills, TrueTypeTextIsFilled) {
  // Somewhere across the glyph's stem a row holds a run of at least three lit pixels, which an outline never has.
  int longest = 0;
  for (int y = 110; y <= 140; ++y) {
    int run = 0;
    for (int x = 186; x <= 226; ++x) {
      run = at(x, y).r > 128 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GE(longest, 3);
}

TEST_P(RenderedFills, TheOleFramePaintsItsPageInItsRectangle) {
  EXPECT_TRUE(closeTo(at(192, 28), {255, 255, 255}, 0)) << describe(at(192, 28));
  EXPECT_TRUE(closeTo(at(218, 72), {255, 255, 255}, 0)) << describe(at(218, 72));
  EXPECT_TRUE(closeTo(at(183, 50), {0, 0, 0}, 0)) << "left of the frame";
  EXPECT_TRUE(closeTo(at(205, 84), {0, 0, 0}, 0)) << "above the frame";
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderedFills, ::testing::Values(L"window", L"preview", L"wireframe"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return std::string(info.param, info.param + std::wcslen(info.param));
                         });

// Every device draws with the drawing's context, as the window's drawing surface gives its views: the off layer's
// line and the frozen layer's solid leave the background as it is, and a by-layer line takes its layer's colour.
TEST_P(RenderedFills, OffAndFrozenLayersDrawNothing) {
  for (int x = 186; x < 400; x += 3)
    EXPECT_TRUE(closeTo(at(x, 295), {0, 0, 0}, 0)) << "at (" << x << ", 295): " << describe(at(x, 295));
  EXPECT_TRUE(closeTo(at(200, 289), {0, 0, 0}, 0)) << describe(at(200, 289));
}

TEST_P(RenderedFills, ByLayerColourIsTheLayers) {
  for (int y : {40, 150, 260})
    EXPECT_TRUE(closeTo(at(8, y), {255, 0, 0}, 0)) << "at (8, " << y << "): " << describe(at(8, y));
}

// Pattern dashes below the spacing of doubles (left) and far below a pixel (right) once hung the walk or exhausted
// memory; each hatch line now draws continuous, on every device. Nine lines cross each square.
TEST(RenderedHatchDashes, DashesFinerThanAPixelDrawContinuousLines) {
  constexpr const char* kDashes = R"({
    "settings": {"extents": {"min": [0, 0], "max": [100, 100]}},
    "entities": [
      {"kind": "hatch", "color": 7, "loops": [[[5, 5], [45, 5], [45, 95], [5, 95]]],
       "fill": {"type": "pattern", "lines": [{"spacing": 10, "dashes": [1e-300, -1e-300]}]}},
      {"kind": "hatch", "color": 7, "loops": [[[55, 5], [95, 5], [95, 95], [55, 95]]],
       "fill": {"type": "pattern", "lines": [{"spacing": 10, "dashes": [1e-6, -1e-6]}]}}
    ]
  })";
  for (const std::string device : {"window", "preview", "wireframe", "opengl"}) {
    const RenderedPicture picture =
        RenderedPicture::renderScene(kDashes, L"--size 100x100 --device " + std::wstring(device.begin(), device.end()));
    ASSERT_EQ(picture.error(), "") << device;
    for (int x : {15, 25, 35, 65, 75, 85}) {
      int lit = 0;
      for (int row = 0; row < picture.height(); ++row)
        lit += !(picture.pixel(x, row) == Rgb{0, 0, 0});
      EXPECT_GE(lit, 9) << "column " << x << " on " << device;
      EXPECT_LE(lit, 27) << "column " << x << " on " << device;
    }
  }
}

}  // namespace
