// kvhost render of a small scene of the things that take their own road to the pixels: a gradient hatch (coloured
// triangles), raster images (the host's raster-image service) with a clip boundary, TrueType text (a font or
// filled glyphs), entities on an off and on a frozen layer, which draw nothing, and a line in its layer's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "stb/stb_image.h"

#include "ChildProcess.h"

namespace {

// 400 x 300 pixels show (0,0)-(400,300): the world point (x, y) is the pixel at column x, row 300 - y. The emblem
// is 64 x 48 pixels; at 160 x 120 units each of its pixels covers 2.5 x 2.5 window pixels.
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

struct Rgb {
  int r, g, b;
};

class RenderedFills : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kvhost-fills-" + std::string(narrow(GetParam())));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(L"scenes") / L"emblem.png", folder / "emblem.png",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path scene = folder / "fills.json";
    std::ofstream(scene) << kScene;
    const std::filesystem::path out = folder / "fills.png";
    std::filesystem::remove(out);
    const ChildResult run = runChild(L"kvhost.exe", L"render \"" + scene.wstring() + L"\" --device " +
                                                        std::wstring(GetParam()) + L" -o \"" + out.wstring() + L"\"");
    ASSERT_TRUE(run.started) << run.output;
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    int channels = 0;
    pixels.reset(stbi_load(out.string().c_str(), &width, &height, &channels, 3));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(pixels) << "no PNG at " << out << "; kvhost said: " << run.output;
    ASSERT_EQ(width, 400);
    ASSERT_EQ(height, 300);
  }
  static std::string narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }
  // The pixel at window column x and world height y.
  Rgb at(int x, int y) const {
    const unsigned char* p = pixels.get() + (size_t(300 - y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
  static bool near(Rgb p, Rgb q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
  }

  struct Free {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
  };
  std::unique_ptr<unsigned char, Free> pixels;
  int width = 0, height = 0;
};

std::string show(Rgb p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

TEST_P(RenderedFills, TheGradientRunsFromTheFirstColourAtTheBottomToTheSecondAtTheTop) {
  const Rgb bottom = at(100, 22), middle = at(100, 150), top = at(100, 278);
  EXPECT_TRUE(near(bottom, {0, 0, 255}, 12)) << show(bottom);
  EXPECT_TRUE(near(middle, {128, 0, 128}, 12)) << show(middle);
  EXPECT_TRUE(near(top, {255, 0, 0}, 12)) << show(top);
  EXPECT_TRUE(near(at(60, 150), middle, 2)) << "a linear gradient is the same along a row";
  EXPECT_TRUE(near(at(100, 10), {0, 0, 0}, 0)) << "nothing below the hatch";
}

TEST_P(RenderedFills, TheImageShowsItsPixelsWhereItLiesAndItsClipCutsTheRest) {
  // The upper image: sky at the emblem's pixel (5, 5), the sun at (48, 12), the hills at (5, 44).
  EXPECT_TRUE(near(at(243, 256), {100, 158, 255}, 4)) << show(at(243, 256));
  EXPECT_TRUE(near(at(351, 239), {255, 210, 40}, 4)) << show(at(351, 239));
  EXPECT_TRUE(near(at(243, 159), {40, 140, 60}, 4)) << show(at(243, 159));
  EXPECT_TRUE(near(at(228, 200), {0, 0, 0}, 0)) << "left of the image";
  // The lower image keeps only its left half, up to the emblem's column 31.
  EXPECT_TRUE(near(at(243, 29), {40, 140, 60}, 4)) << show(at(243, 29));
  EXPECT_TRUE(near(at(381, 29), {0, 0, 0}, 0)) << "the clipped right half: " << show(at(381, 29));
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
  EXPECT_TRUE(near(at(192, 28), {255, 255, 255}, 0)) << show(at(192, 28));
  EXPECT_TRUE(near(at(218, 72), {255, 255, 255}, 0)) << show(at(218, 72));
  EXPECT_TRUE(near(at(183, 50), {0, 0, 0}, 0)) << "left of the frame";
  EXPECT_TRUE(near(at(205, 84), {0, 0, 0}, 0)) << "above the frame";
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderedFills, ::testing::Values(L"window", L"preview", L"wireframe"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return std::string(info.param, info.param + std::wcslen(info.param));
                         });

// Every device draws with the drawing's context, as the window's drawing surface gives its views: the off layer's
// line and the frozen layer's solid leave the background as it is, and a by-layer line takes its layer's colour.
TEST_P(RenderedFills, OffAndFrozenLayersDrawNothing) {
  for (int x = 186; x < 400; x += 3)
    EXPECT_TRUE(near(at(x, 295), {0, 0, 0}, 0)) << "at (" << x << ", 295): " << show(at(x, 295));
  EXPECT_TRUE(near(at(200, 289), {0, 0, 0}, 0)) << show(at(200, 289));
}

TEST_P(RenderedFills, ByLayerColourIsTheLayers) {
  for (int y : {40, 150, 260})
    EXPECT_TRUE(near(at(8, y), {255, 0, 0}, 0)) << "at (8, " << y << "): " << show(at(8, y));
}

}  // namespace
