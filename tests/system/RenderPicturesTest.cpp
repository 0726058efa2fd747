// kvhost render of the pictures that depend on how a figure is given rather than on what it is: a hatch loop that
// crosses itself, arcs in mirrored block references, a pattern whose loop reaches far beyond the view, a wipeout
// over a solid of its own elevation, and windows of unusual shapes and sizes. Every device must draw them alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/process/RenderedPicture.h"

namespace {

class RenderedPictures : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  std::wstring device() const { return L"--device " + std::wstring(GetParam()); }
  RenderedPicture render(const std::string& scene, const std::wstring& options = L"") const {
    RenderedPicture picture = RenderedPicture::renderScene(scene, device() + options);
    EXPECT_EQ(picture.error(), "");
    return picture;
  }
};

std::string deviceName(const ::testing::TestParamInfo<const wchar_t*>& info) {
  return std::string(info.param, info.param + std::wcslen(info.param));
}

// Whether any pixel within `radius` of the world point (x, y) is drawn.
bool drawnNear(const RenderedPicture& picture, double x, double y, int radius = 2) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const Rgb c = picture.atPoint(int(std::lround(x)) + dx, int(std::lround(y)) + dy);
      if (c.r > 64 || c.g > 64 || c.b > 64)
        return true;
    }
  return false;
}

// The bow-tie encloses two triangles, one turning each way: its signed area is zero, and both lobes are inside by
// the hatch's odd rule. The gap between the lobes, above and below the crossing at (200, 150), stays empty.
TEST_P(RenderedPictures, ASelfCrossingHatchLoopFillsBothLobes) {
  const std::string loop = R"("loops": [[[100, 100], [300, 200], [300, 100], [100, 200]]])";
  struct Case {
    const char* fill;
    const wchar_t* options;
  };
  for (const Case& c : {Case{R"({"type": "solid"})", L""}, Case{R"({"type": "solid"})", L" --mode 6"},
                        Case{R"({"type": "pattern", "lines": [{"angle": 0, "origin": [0, 0], "spacing": 4}]})", L""}}) {
    SCOPED_TRACE(std::string(c.fill) + (*c.options ? " shaded with edges" : ""));
    const RenderedPicture picture = render(R"({"settings": {"background": [0, 0, 0],
      "extents": {"min": [0, 0], "max": [400, 300]}}, "entities": [
      {"kind": "hatch", "color": 7, "fill": )" +
                                               std::string(c.fill) + ", " + loop + "}]}",
                                           c.options);
    for (const double x : {120.0, 280.0}) {
      int drawn = 0;
      for (int y = 142; y <= 158; ++y)
        drawn += drawnNear(picture, x, y, 0);
      EXPECT_GE(drawn, 4) << "the lobe at x " << x;
    }
    EXPECT_FALSE(drawnNear(picture, 200, 185)) << "above the crossing";
    EXPECT_FALSE(drawnNear(picture, 200, 115)) << "below the crossing";
  }
}

// A loop of 1,200 vertices that wanders round the centre at random crosses itself about 7,500 times, which no
// tessellation should have to cut. It is filled by the hatch's odd rule: a pixel whose centre lies more than 1.5
// pixels from the loop is drawn exactly when a ray from that centre crosses the loop an odd number of times.
TEST_P(RenderedPictures, ALoopThatCrossesItselfThousandsOfTimesFillsByTheOddRule) {
  constexpr int kVertices = 1200;
  std::vector<std::pair<double, double>> loop;
  uint32_t state = 2024;
  const auto unit = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  std::string points;
  for (int i = 0; i < kVertices; ++i) {
    const double a = 2 * std::numbers::pi * i / kVertices + (unit() - 0.5) * 0.34;
    const double r = 40 + 100 * unit();
    loop.emplace_back(200 + r * std::cos(a), 150 + r * std::sin(a));
    points += (i ? ", [" : "[") + std::to_string(loop.back().first) + ", " + std::to_string(loop.back().second) + "]";
  }
  const std::string scene = R"({"settings": {"background": [0, 0, 0], "extents": {"min": [0, 0], "max": [400, 300]}},
    "entities": [{"kind": "hatch", "color": 7, "fill": {"type": "solid"}, "loops": [[)" +
                            points + "]]}]}";
  const auto insideByTheOddRule = [&loop](double x, double y, bool& nearTheLoop) {
    bool inside = false;
    nearTheLoop = false;
    for (size_t i = 0; i < loop.size() && !nearTheLoop; ++i) {
      const auto [ax, ay] = loop[i];
      const auto [bx, by] = loop[(i + 1) % loop.size()];
      if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay))
        inside = !inside;
      const double dx = bx - ax, dy = by - ay;
      const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      nearTheLoop = std::hypot(x - ax - t * dx, y - ay - t * dy) <= 1.5;
    }
    return inside;
  };
  for (const wchar_t* options : {L"", L" --mode 6"}) {
    SCOPED_TRACE(*options ? "shaded with edges" : "2D");
    const RenderedPicture picture = render(scene, options);
    int checked = 0, wrong = 0;
    for (int row = 0; row < picture.height(); ++row)
      for (int column = 0; column < picture.width(); ++column) {
        bool nearTheLoop = false;
        const bool inside = insideByTheOddRule(column + 0.5, picture.height() - row - 0.5, nearTheLoop);
        if (nearTheLoop)
          continue;
        const Rgb c = picture.pixel(column, row);
        ++checked;
        wrong += inside != (c.r > 64 || c.g > 64 || c.b > 64);
      }
    EXPECT_GT(checked, 60000);
    EXPECT_LE(wrong, 20) << wrong << " of " << checked << " pixels away from the loop differ from the odd rule";
  }
}

// A block of one arc of radius 60 from 0 to 120 degrees about the block's base, inserted three times: mirrored in
// x at (80, 150), in y at (200, 150), and mirrored in x then turned by 20 degrees at (320, 150). A mirror maps the
// angle a to 180 - a (or to -a); the arc must pass through the image of its middle (60 degrees) and not through
// the point opposite, where an arc turned half round instead of mirrored would lie.
TEST_P(RenderedPictures, ArcsInMirroredReferencesAreMirrored) {
  const RenderedPicture picture = render(R"({"settings": {"background": [0, 0, 0],
    "extents": {"min": [0, 0], "max": [400, 300]}},
    "blocks": [{"name": "hook", "base": [0, 0],
                "entities": [{"kind": "arc", "color": 7, "center": [0, 0], "radius": 60, "start": 0, "end": 120}]}],
    "entities": [
      {"kind": "insert", "block": "hook", "at": [80, 150], "scale": [-1, 1, 1]},
      {"kind": "insert", "block": "hook", "at": [200, 150], "scale": [1, -1, 1]},
      {"kind": "insert", "block": "hook", "at": [320, 150], "scale": [-1, 1, 1], "rotation": 20}]})");
  struct Case {
    double x, y, middleDegrees;
  };
  for (const Case& c : {Case{80, 150, 120}, Case{200, 150, -60}, Case{320, 150, 140}}) {
    const double a = c.middleDegrees * std::numbers::pi / 180;
    EXPECT_TRUE(drawnNear(picture, c.x + 60 * std::cos(a), c.y + 60 * std::sin(a)))
        << "the middle of the mirrored arc at (" << c.x << ", " << c.y << ")";
    EXPECT_FALSE(drawnNear(picture, c.x - 60 * std::cos(a), c.y - 60 * std::sin(a)))
        << "the arc turned half round at (" << c.x << ", " << c.y << ")";
  }
}

// A ray from the view's centre runs to the view's edge and a construction line through the centre crosses the whole
// view, where each once stopped about a unit from its base point; the ray draws nothing behind its base.
TEST_P(RenderedPictures, RaysRunToTheViewsEdgeAndConstructionLinesAcrossIt) {
  const RenderedPicture picture = render(R"({"settings": {"background": [0, 0, 0],
    "extents": {"min": [0, 0], "max": [400, 300]}}, "entities": [
      {"kind": "ray", "color": 7, "base": [200, 150], "direction": [1, 0]},
      {"kind": "xline", "color": 7, "base": [200, 150], "direction": [0, 1]}]})");
  for (const double x : {205.0, 300.0, 397.0})
    EXPECT_TRUE(drawnNear(picture, x, 150, 1)) << "the ray at x " << x;
  for (const double x : {3.0, 100.0, 195.0})
    EXPECT_FALSE(drawnNear(picture, x, 150, 1)) << "behind the ray's base at x " << x;
  for (const double y : {3.0, 80.0, 220.0, 297.0})
    EXPECT_TRUE(drawnNear(picture, 200, y, 1)) << "the construction line at y " << y;
}

// A wipeout hides what lies beneath it in the background colour, over a solid of its own elevation too, in every
// render mode: a hole in the red solid with the green line that runs under it, crossed by the blue line drawn
// after it.
TEST_P(RenderedPictures, AWipeoutHidesWhatLiesBeneathIt) {
  const std::string scene = R"({"settings": {"background": [0, 0, 0], "extents": {"min": [0, 0], "max": [400, 300]}},
    "entities": [
      {"kind": "solid", "color": 1, "points": [[50, 50], [350, 50], [50, 250], [350, 250]]},
      {"kind": "line", "color": 3, "from": [20, 150], "to": [380, 150]},
      {"kind": "wipeout", "points": [[150, 100], [250, 100], [250, 200], [150, 200]]},
      {"kind": "line", "color": 5, "from": [200, 20], "to": [200, 280]}]})";
  const Rgb black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  for (const wchar_t* mode : {L" --mode 0", L" --mode 2", L" --mode 4"}) {
    SCOPED_TRACE(std::string(mode, mode + std::wcslen(mode)));
    const RenderedPicture picture = render(scene, mode);
    // Fills are probed over the 3 x 3 pixels about the point, every one of which must have the colour; the lines,
    // a pixel wide and stepped differently on each device, need it on one of them.
    struct Probe {
      int x, y;
      Rgb colour;
      bool everywhere;
      const char* what;
    };
    for (const Probe& p : {Probe{175, 125, black, true, "the solid beneath the wipeout"},
                           Probe{230, 180, black, true, "the solid beneath the wipeout"},
                           Probe{170, 150, black, true, "the line beneath the wipeout"},
                           Probe{100, 100, red, true, "the solid beside the wipeout"},
                           Probe{100, 150, green, false, "the line beside the wipeout"},
                           Probe{200, 130, blue, false, "the line over the wipeout"}}) {
      int matching = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          matching += closeTo(picture.atPoint(p.x + dx, p.y + dy), p.colour, 40);
      EXPECT_TRUE(p.everywhere ? matching == 9 : matching > 0)
          << p.what << " at (" << p.x << ", " << p.y << ") should be " << describe(p.colour) << ", is "
          << describe(picture.atPoint(p.x, p.y));
    }
  }
}

// The shader device fills every pattern solid: the pattern's lines are the other devices' own.
class RenderedPatterns : public RenderedPictures {};

// Horizontal pattern lines 50 units apart over a loop a million units wide: 20,000 lines in the loop, but the
// 400 x 300 view holds seven of them, so the pattern shows as lines and not as a solid fill.
TEST_P(RenderedPatterns, APatternCountsOnlyTheLinesInTheView) {
  const RenderedPicture picture = render(R"({"settings": {"background": [0, 0, 0],
    "extents": {"min": [0, 0], "max": [400, 300]}}, "entities": [
    {"kind": "hatch", "color": 7, "fill": {"type": "pattern", "lines": [{"angle": 0, "origin": [0, 0], "spacing": 50}]},
     "loops": [[[-500000, -500000], [500000, -500000], [500000, 500000], [-500000, 500000]]]}]})");
  for (const int y : {50, 100, 250})
    EXPECT_TRUE(drawnNear(picture, 200, y, 1)) << "the line at y " << y;
  for (const int y : {25, 75, 225})
    EXPECT_FALSE(drawnNear(picture, 200, y, 3)) << "between the lines at y " << y;
}

// Pictures larger than the scripts' old desktop of 1280 x 1024, and one wider than the desktop of 4096 x 4096, which
// the devices that draw into a window draw a desktop-sized tile at a time: every device shows the whole of the
// scenes "plan" and "lines" as the bitmap device draws them.
//
// The devices step lines a pixel apart and shape glyphs each their own way, so the pictures are compared by tiles of
// 100 x 100 pixels. Each tile holds about as many drawn pixels on every device, where a cut or black picture has
// tiles with none. The plan's tiles also keep their mean colour: the devices differ there by at most about 6 of 255
// in a channel (text and line stepping), while a fill missing from a tile, or one that shows through a wipeout, moves
// its mean by tens. The lines' colours add nothing to their counts, and in the narrow picture a tile holds so few lines
// that their stepping moves its mean by as much as a missing fill would.
TEST_P(RenderedPictures, ALargePictureIsThePreviewsPicture) {
  struct Case {
    const wchar_t* scene;
    int width, height;
    bool sameColours;
  };
  for (const Case& c : {Case{L"plan", 2000, 1500, true}, Case{L"lines --entities 20000", 2000, 1500, false},
                        Case{L"lines --entities 20000", 9000, 200, false}}) {
    const std::wstring scene =
        std::wstring(c.scene) + L" --size " + std::to_wstring(c.width) + L"x" + std::to_wstring(c.height) + L" ";
    SCOPED_TRACE(std::string(scene.begin(), scene.end()));
    const RenderedPicture preview = RenderedPicture::render(scene + L"--device preview");
    ASSERT_EQ(preview.error(), "");
    const RenderedPicture picture = RenderedPicture::render(scene + device());
    ASSERT_EQ(picture.error(), "");
    ASSERT_EQ(picture.width(), c.width);
    ASSERT_EQ(picture.height(), c.height);
    struct Tile {
      int drawn = 0;
      double mean[3] = {0, 0, 0};
    };
    const auto tileOf = [](const RenderedPicture& p, int left, int top) {
      Tile tile;
      for (int row = top; row < top + 100; ++row)
        for (int column = left; column < left + 100; ++column) {
          const Rgb colour = p.pixel(column, row);
          tile.drawn += colour.r != 0 || colour.g != 0 || colour.b != 0;
          tile.mean[0] += colour.r / 10000.0;
          tile.mean[1] += colour.g / 10000.0;
          tile.mean[2] += colour.b / 10000.0;
        }
      return tile;
    };
    for (int top = 0; top < c.height; top += 100)
      for (int left = 0; left < c.width; left += 100) {
        const Tile expected = tileOf(preview, left, top), drawn = tileOf(picture, left, top);
        EXPECT_NEAR(drawn.drawn, expected.drawn, 20 + expected.drawn / 4)
            << "the drawn pixels of the tile at (" << left << ", " << top << ")";
        if (c.sameColours)
          for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(drawn.mean[channel], expected.mean[channel], 12.0)
                << "the mean of channel "
                << "rgb"[channel] << " of the tile at (" << left << ", " << top << ")";
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderedPictures, ::testing::Values(L"window", L"preview", L"wireframe", L"opengl"),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, RenderedPatterns, ::testing::Values(L"window", L"preview", L"wireframe", L"opengl"),
                         deviceName);

// A picture one pixel high or wide keeps its size: the bitmap is as large as the window asked for.
TEST(RenderedPictureShapes, APictureOnePixelHighOrWideKeepsItsSize) {
  for (const auto& [size, width, height] :
       {std::tuple{L"400x1", 400, 1}, std::tuple{L"5x1", 5, 1}, std::tuple{L"1x300", 1, 300}}) {
    const RenderedPicture picture = RenderedPicture::render(L"plan --device preview --size " + std::wstring(size));
    ASSERT_EQ(picture.error(), "");
    EXPECT_EQ(picture.width(), width);
    EXPECT_EQ(picture.height(), height);
  }
}

}  // namespace
