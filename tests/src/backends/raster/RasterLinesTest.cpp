// Thin lines, points, raster modes, dashes, highlight lines, blends, anti-aliasing and the clip stack of the software
// render, checked pixel by pixel on small surfaces.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "RasterCanvas.h"
#include "pixels/raster/KvddRasterLines.h"

namespace {

using Mode = KvddRasterMode;

TEST(RasterLines, BresenhamBreaksTiesTowardTheLowerRowFromEitherEnd) {
  for (bool reversed : {false, true}) {
    RasterCanvas canvas(3, 2);
    canvas.render.setColor(kWhite, kWhite);
    if (reversed)
      canvas.render.drawLine(2, 1, 0, 0);
    else
      canvas.render.drawLine(0, 0, 2, 1);
    EXPECT_EQ(canvas.picture(), rows({"#..", ".##"})) << "reversed " << reversed;
  }
}

TEST(RasterLines, ShortSegmentsTakeTheOnePixelShortcut) {
  RasterCanvas canvas(4, 4);
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.drawLine(1, 1, 2, 2);
  canvas.render.drawLine(3, 0, 3, 0);
  EXPECT_EQ(canvas.picture(), rows({"...#", ".#..", "..#.", "...."}));

  // Translucent, only the first end is blended: the next segment of a curve blends the other.
  RasterCanvas translucent(4, 4);
  translucent.render.setColor(kWhite, kWhite);
  translucent.render.setTransparency(128);
  translucent.render.drawLine(1, 1, 2, 2);
  EXPECT_EQ(translucent.at(1, 1), 0x808080u);
  EXPECT_EQ(translucent.at(2, 2), 0u);

  // Two ends that round to one pixel flip it once in XOR mode.
  RasterCanvas xored(4, 4);
  xored.render.setRop2(Mode::kXor);
  xored.render.setColor(kWhite, kWhite);
  xored.render.drawLine(2.1, 1.1, 2.3, 0.9);
  EXPECT_EQ(xored.picture(), rows({"....", "..#.", "....", "...."}));
}

TEST(RasterLines, XorPolylineFlipsEachCornerOnceAndLeavesAnOpenEndAlone) {
  RasterCanvas closed(6, 6);
  closed.render.setRop2(Mode::kXor);
  closed.render.setColor(kWhite, kWhite);
  const KvddPoint square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}};
  closed.render.drawPolyline(std::span<const KvddPoint>(square));
  EXPECT_EQ(closed.picture(), rows({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));

  RasterCanvas open(6, 6);
  open.render.setRop2(Mode::kXor);
  open.render.setColor(kWhite, kWhite);
  open.render.drawPolyline(std::span<const KvddPoint>(square, 3));
  EXPECT_EQ(open.picture(), rows({"......", ".####.", "....#.", "....#.", "......", "......"}));

  // Drawing the same closed outline again erases it.
  closed.render.drawPolyline(std::span<const KvddPoint>(square));
  EXPECT_EQ(closed.picture(), RasterCanvas(6, 6).picture());
}

TEST(RasterLines, DashesRunThreeOnThreeOffAlongThePathInBothDirections) {
  struct Case {
    const char* name;
    int32_t width, height;
    std::vector<KvddPoint> path;
    std::string expected;
  };
  const Case cases[] = {
      {"left to right", 12, 1, {{0, 0}, {11, 0}}, rows({"###...###..."})},
      {"right to left", 12, 1, {{11, 0}, {0, 0}}, rows({"...###...###"})},
      // Upward segments start with the first dash at their first given end, though the walk starts at the other.
      {"bottom to top", 1, 8, {{0, 7}, {0, 0}}, rows({"#", "#", ".", ".", ".", "#", "#", "#"})},
      // The phase runs on across the corner: the shared vertex keeps its phase.
      {"down then right", 12, 2, {{0, 0}, {0, 1}, {11, 1}}, rows({"#...........", "##...###...#"})},
      {"up then right", 9, 4, {{0, 3}, {0, 0}, {8, 0}}, rows({"...###...", "#........", "#........", "#........"})},
  };
  for (const Case& c : cases) {
    RasterCanvas canvas(c.width, c.height);
    canvas.render.setRop2(Mode::kHighlight);
    canvas.render.setHighlightStyle(KvddHighlightStyle::kDashed);
    canvas.render.setColor(kWhite, kWhite);
    canvas.render.drawPolyline(std::span<const KvddPoint>(c.path));
    EXPECT_EQ(canvas.picture(), c.expected) << c.name;
  }
}

TEST(RasterLines, TripleHighlightLineHasSolidSidesAndADashedCentre) {
  RasterCanvas canvas(10, 5);
  canvas.render.setRop2(Mode::kHighlight);
  canvas.render.setHighlightStyle(KvddHighlightStyle::kTripleDashed);
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.drawLine(1, 2, 8, 2);
  EXPECT_EQ(canvas.picture(), rows({"..........", ".########.", ".###...##.", ".########.", ".........."}));

  // Against the clip edges the side lines are clipped, not wrapped into the next row.
  RasterCanvas edge(6, 3);
  edge.render.setRop2(Mode::kHighlight);
  edge.render.setHighlightStyle(KvddHighlightStyle::kTripleSolid);
  edge.render.setColor(kWhite, kWhite);
  edge.render.drawLine(0, 0, 5, 0);
  EXPECT_EQ(edge.picture(), rows({"######", "######", "......"}));
  EXPECT_TRUE(edge.guardIntact());
}

TEST(RasterLines, XorHighlightLinesEraseThemselvesWhenDrawnAgain) {
  for (auto style :
       {KvddHighlightStyle::kDashed, KvddHighlightStyle::kTripleDashed, KvddHighlightStyle::kTripleSolid}) {
    RasterCanvas canvas(12, 12, 0x203040);
    canvas.render.setBackgroundColor(kvddRgb(0x40, 0x30, 0x20));
    canvas.render.setRop2(Mode::kHighlightXor);
    canvas.render.setHighlightStyle(style);
    canvas.render.setColor(kWhite, kWhite);
    const std::vector<uint32_t> before = canvas.snapshot();
    for (int pass = 0; pass < 2; ++pass) {
      canvas.render.drawLine(1, 1, 10, 7);
      canvas.render.drawLine(2, 10, 4, 0);
    }
    EXPECT_EQ(canvas.snapshot(), before) << "style " << int(style);
  }
}

TEST(RasterLines, BlendWeightsFollowTheAlpha) {
  struct Case {
    int32_t transparency;
    uint32_t expected;
  };
  // Weight = alpha + alpha / 128: 128 blends with 129 / 256, 255 replaces, 0 keeps, above 255 counts as 255.
  const Case cases[] = {{128, 0x808080}, {255, 0xFFFFFF}, {0, 0x000000}, {64, 0x3F3F3F}, {300, 0xFFFFFF}};
  for (const Case& c : cases) {
    RasterCanvas canvas(1, 1);
    canvas.render.setColor(kWhite, kWhite);
    canvas.render.setTransparency(c.transparency);
    canvas.render.drawPoint(0, 0);
    EXPECT_EQ(canvas.at(0, 0), c.expected) << "transparency " << c.transparency;
    EXPECT_EQ(canvas.render.transparency(), c.transparency);
  }
}

TEST(RasterLines, StateSettersClampWhatTheyGive) {
  RasterCanvas canvas(2, 1);
  KvddSelfDrawRender& render = canvas.render;
  render.setRop2(KvddRasterMode(7));
  EXPECT_EQ(canvas.surface.rop, KvddRop::kCopy);
  EXPECT_EQ(render.rop2(), KvddRasterMode(7));
  render.setHighlightStyle(KvddHighlightStyle(9));
  EXPECT_EQ(render.highlightStyle(), KvddHighlightStyle::kDashed);
  render.setHighlightStyle(KvddHighlightStyle(-3));
  EXPECT_EQ(render.highlightStyle(), KvddHighlightStyle::kSolid);
  render.setColor(kvddRgb(1, 2, 3), 0);
  render.drawPoint(0, 0);
  EXPECT_EQ(canvas.at(0, 0), 0x010203u);
  EXPECT_EQ(render.color(), 0x030201u);
  EXPECT_EQ(render.lineType(), 0);
  EXPECT_EQ(render.fillStyle(), kKvddFillSolid);
}

TEST(RasterLines, AntialiasedLineSpreadsEachStepOverTwoPixels) {
  RasterCanvas canvas(5, 2);
  kvddSetAntialiasing(canvas.surface, true);
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.drawLine(0, 0, 4, 1);
  // Coverage 191, 127, 63 on the top row and 64, 128, 192 below, as weights a + a / 128 of white over black.
  auto grey = [](uint32_t a) {
    const uint32_t v = (255 * (a + (a >> 7))) >> 8;
    return v * 0x010101;
  };
  EXPECT_EQ(canvas.at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(canvas.at(4, 1), 0xFFFFFFu);
  const uint32_t top[] = {191, 127, 63};
  const uint32_t bottom[] = {64, 128, 192};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(canvas.at(1 + i, 0), grey(top[i])) << i;
    EXPECT_EQ(canvas.at(1 + i, 1), grey(bottom[i])) << i;
  }

  // Axis-aligned and diagonal lines stay solid; other modes never use the anti-aliased writer.
  RasterCanvas solid(4, 4);
  kvddSetAntialiasing(solid.surface, true);
  solid.render.setColor(kWhite, kWhite);
  solid.render.drawLine(0, 0, 3, 3);
  solid.render.drawLine(0, 3, 3, 3);
  EXPECT_EQ(solid.picture(), rows({"#...", ".#..", "..#.", "####"}));
  solid.render.setRop2(Mode::kXor);
  EXPECT_EQ(solid.surface.lineWriter, kvddLineXor);
  solid.render.setRop2(Mode::kCopy);
  EXPECT_EQ(solid.surface.lineWriter, kvddLineAntialiased);
  kvddSetAntialiasing(solid.surface, false);
  // A new device turns the shared entry back to Bresenham lines.
  kvddSetAntialiasing(solid.surface, true);
  RasterCanvas fresh(2, 2);
  EXPECT_EQ(kvddCopyModeLine, kvddLineCopy);
}

TEST(RasterLines, SegmentClippingIsExact) {
  RasterCanvas canvas(100, 100);
  int32_t x0 = -10, y0 = 0, x1 = 10, y1 = 20;
  EXPECT_EQ(kvddClipSegment(canvas.surface, x0, y0, x1, y1), KvddClipResult::kClipped);
  EXPECT_EQ((KvddRect{x0, y0, x1, y1}), (KvddRect{0, 10, 10, 20}));

  // A horizontal segment beyond both vertical edges is clamped to them and drawn.
  RasterCanvas small(5, 3);
  small.render.setColor(kWhite, kWhite);
  small.render.drawLine(-100, 1, 100, 1);
  small.render.drawLine(-1e9, 1.6, 1e9, 1.8);
  EXPECT_EQ(small.picture(), rows({".....", "#####", "#####"}));
  EXPECT_TRUE(small.guardIntact());
}

// Segments near the screen are clipped in 64 bits: the ends equal those of the 128-bit arithmetic, for ends close by,
// at the bound where the clipper changes over, and far beyond it.
TEST(RasterLines, TheClipperGivesThe128BitEndsAtEveryReach) {
  RasterCanvas canvas(1920, 1080);
  KvddRect clip{100, 50, 1500, 900};
  kvddSetClipRect(canvas.surface, clip);
  const uint32_t seed = 2026;
  std::mt19937 random(seed);
  const int32_t reaches[] = {3000, 1 << 20, (1 << 30) - 5, 1 << 30, (1 << 30) + 7, 0x7fffffff};
  for (const int32_t reach : reaches) {
    std::uniform_int_distribution<int32_t> coordinate(-reach, reach), onScreenX(0, 1919), onScreenY(0, 1079);
    int clipped = 0;
    for (int i = 0; i < 20000; ++i) {
      int32_t x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
      // Most segments start on the screen, so that they cross the clip; others run through a point of the screen
      // with both ends far away; ends at the corners of the range test the bound itself.
      if (i % 4 != 3) {
        x0 = onScreenX(random);
        y0 = onScreenY(random);
      } else {
        auto mirrored = [](int32_t far, int32_t through) {
          return int32_t(std::clamp<int64_t>(2 * int64_t(through) - far, INT32_MIN, INT32_MAX));
        };
        x1 = mirrored(x0, onScreenX(random));
        y1 = mirrored(y0, onScreenY(random));
      }
      if (i % 4 == 0 || i % 4 == 2) {
        x1 = i % 4 == 0 ? reach : -reach;
        y1 = i % 8 < 4 ? -reach : reach;
      }
      if (x0 == x1 || y0 == y1)
        continue;
      int32_t a0 = x0, b0 = y0, a1 = x1, b1 = y1;
      const KvddClipResult expected = kvddClipSegmentWide(canvas.surface, a0, b0, a1, b1);
      const KvddClipResult result = kvddClipSegment(canvas.surface, x0, y0, x1, y1);
      ASSERT_EQ(result, expected) << "seed " << seed << ", reach " << reach << ", segment " << i;
      if (result == KvddClipResult::kClipped) {
        ++clipped;
        ASSERT_EQ((KvddRect{x0, y0, x1, y1}), (KvddRect{a0, b0, a1, b1}))
            << "seed " << seed << ", reach " << reach << ", segment " << i;
      }
    }
    EXPECT_GT(clipped, 0) << reach;
  }
  // Across the whole range, where the products need more than 64 bits: the diagonal through the clip.
  int32_t x0 = INT32_MIN + 1, y0 = INT32_MIN + 1, x1 = INT32_MAX, y1 = INT32_MAX;
  ASSERT_EQ(kvddClipSegment(canvas.surface, x0, y0, x1, y1), KvddClipResult::kClipped);
  EXPECT_EQ((KvddRect{x0, y0, x1, y1}), (KvddRect{100, 100, 900, 900}));
}

TEST(RasterLines, ClipRectanglesNestAndRestore) {
  RasterCanvas canvas(8, 4);
  KvddSelfDrawRender& render = canvas.render;
  render.setColor(kWhite, kWhite);
  render.pushClipRect(1, 0, 6, 3);
  render.pushClipRect(3, 1, 20, 2);
  render.drawLine(0, 1, 7, 1);
  // A rectangle that misses the current clip lets nothing through; the pop brings the old clip back.
  render.pushClipRect(50, 50, 60, 60);
  render.fillRect(0, 0, 8, 4);
  render.popClip();
  render.drawLine(0, 2, 7, 2);
  render.popClip();
  render.drawLine(0, 3, 7, 3);
  render.popClip();
  render.popClip();  // an empty stack does nothing
  render.drawLine(0, 0, 7, 0);
  EXPECT_EQ(canvas.picture(), rows({"########", "...####.", "...####.", ".######."}));
}

TEST(RasterLines, PolygonClipShowsOnlyTheRegionAtEachLevel) {
  RasterCanvas canvas(8, 8);
  KvddSelfDrawRender& render = canvas.render;
  render.setColor(kWhite, kWhite);
  // A triangle region; a rectangle pushed and popped inside it must not finish the polygon clip early.
  const KvddPoint triangle[] = {{0, 0}, {8, 0}, {0, 8}};
  const int32_t counts[] = {3};
  render.pushClipPolygons(std::span<const KvddPoint>(triangle), counts);
  render.pushClipRect(0, 0, 7, 7);
  render.popClip();
  render.fillRect(0, 0, 8, 8);
  render.popClip();
  // The region holds the pixels whose centres lie inside the triangle.
  EXPECT_EQ(canvas.picture(),
            rows({"#######.", "######..", "#####...", "####....", "###.....", "##......", "#.......", "........"}));

  // An empty region lets nothing through.
  RasterCanvas empty(4, 4);
  const KvddPoint far[] = {{100, 100}, {120, 100}, {100, 120}};
  empty.render.setColor(kWhite, kWhite);
  empty.render.pushClipPolygons(std::span<const KvddPoint>(far), counts);
  empty.render.fillRect(0, 0, 4, 4);
  empty.render.popClipAll();
  EXPECT_EQ(empty.picture(), RasterCanvas(4, 4).picture());
  EXPECT_EQ(empty.surface.clipRight, 3);
}

// Even-odd point-in-polygon test of a pixel centre, the plain way.
bool centreInside(std::span<const KvddPointD> polygon, int32_t x, int32_t y) {
  const double px = x + 0.5, py = y + 0.5;
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const KvddPointD a = polygon[i], b = polygon[j];
    if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y))
      inside = !inside;
  }
  return inside;
}

TEST(RasterLines, NestedPolygonClipsIntersect) {
  RasterCanvas canvas(12, 12);
  KvddSelfDrawRender& render = canvas.render;
  render.setColor(kWhite, kWhite);
  const KvddPointD triangle[] = {{0, 0}, {12, 0}, {0, 11}};
  const KvddPointD diamond[] = {{6, 0}, {12, 5}, {8, 12}, {0, 7}};  // no pixel centre on an edge
  const int32_t three[] = {3};
  const int32_t four[] = {4};
  render.pushClipPolygons(std::span<const KvddPointD>(triangle), three);
  render.pushClipPolygons(std::span<const KvddPointD>(diamond), four);
  render.fillRect(0, 0, 12, 12);
  render.popClip();
  render.fillRect(0, 0, 1, 1);
  render.popClip();
  std::string expected;
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 12; ++x)
      expected += (centreInside(triangle, x, y) && centreInside(diamond, x, y)) || (x == 0 && y == 0) ? '#' : '.';
    expected += '\n';
  }
  EXPECT_EQ(canvas.picture(), expected);

  // A square region is a plain rectangle clip and needs no restore.
  const KvddPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  render.pushClipPolygons(std::span<const KvddPoint>(square), four);
  EXPECT_EQ(
      (KvddRect{canvas.surface.clipLeft, canvas.surface.clipTop, canvas.surface.clipRight, canvas.surface.clipBottom}),
      (KvddRect{2, 2, 5, 5}));
  render.popClip();
}

}  // namespace
