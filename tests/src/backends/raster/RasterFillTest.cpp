// Polygon, polygon-set, triangle and rectangle fills of the software render: pixels, fill rules and return codes.
#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <random>

#include "RasterCanvas.h"
#include "pixels/raster/KvddRasterFill.h"

namespace {

using Mode = KvddRasterMode;

// The corners are pixel coordinates, so the right edge x = 10 and the bottom edge y = 10 name
// column 10 and row 10. The 12 x 11 canvases below have both, plus a spare column 11, so the
// pictures show which edges are covered.
const KvddPoint kSquare[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(RasterFill, SquareCoversItsLeftAndRightEdgesButNotItsBottomRow) {
  RasterCanvas copy(12, 11);
  copy.render.setColor(kWhite, kWhite);
  // The span is spelled out because fillPolygon takes both KvddPoint and KvddPointD vertices, and
  // a bare array would first need a conversion.
  copy.render.fillPolygon(std::span<const KvddPoint>(kSquare));
  std::string expected;
  for (int y = 0; y < 11; ++y)
    expected += y < 10 ? "###########.\n" : "............\n";
  EXPECT_EQ(copy.picture(), expected);

  // The XOR span leaves out its right end, so that neighbouring XOR fills do not cancel on the shared edge.
  RasterCanvas xored(12, 11);
  // In XOR mode each of rows 0 to 9 covers columns 0 to 9 instead of 0 to 10. A second square
  // starting at x = 10 would then meet this one without flipping column 10 twice.
  xored.render.setRop2(Mode::kXor);
  xored.render.setColor(kWhite, kWhite);
  xored.render.fillPolygon(std::span<const KvddPoint>(kSquare));
  expected.clear();
  for (int y = 0; y < 11; ++y)
    expected += y < 10 ? "##########..\n" : "............\n";
  EXPECT_EQ(xored.picture(), expected);
}

// Calls the scanline fill directly to see its return code, and checks the pixels as well.
// kOnePoint and kNoArea still draw something, while kOutside, kNoInput and kTooLarge leave the
// canvas empty.
TEST(RasterFill, ScanlineFillReportsWhatItDid) {
  struct Case {
    const char* name;
    std::vector<KvddPoint> points;
    std::vector<int32_t> counts;
    KvddFillResult expected;
    const char* picture;
  };
  // Each picture is one string with '|' closing each of the four rows. The square from 1 to 3
  // lights columns 1 to 3 on rows 1 and 2, and the flat triangle becomes a line over its full
  // reach, columns 0 to 3 of row 1. In the last case one edge is 2^32 - 1 rows tall, a height that
  // does not fit in 32 signed bits.
  const Case cases[] = {
      {"square", {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {4}, KvddFillResult::kFilled, "....|.###|.###|....|"},
      {"one point", {{2, 2}, {2, 2}, {2, 2}}, {3}, KvddFillResult::kOnePoint, "....|....|..#.|....|"},
      {"flat", {{0, 1}, {3, 1}, {1, 1}}, {3}, KvddFillResult::kNoArea, "....|####|....|....|"},
      {"left of the clip", {{-9, 0}, {-5, 0}, {-5, 3}}, {3}, KvddFillResult::kOutside, "....|....|....|....|"},
      {"counts sum to one", {{1, 1}, {3, 3}}, {1}, KvddFillResult::kNoInput, "....|....|....|....|"},
      {"no polygon", {{1, 1}, {3, 3}}, {}, KvddFillResult::kNoInput, "....|....|....|....|"},
      {"counts beyond the points", {{1, 1}, {3, 3}}, {5}, KvddFillResult::kNoInput, "....|....|....|....|"},
      {"edge too tall",
       {{0, INT32_MIN}, {2, INT32_MAX}, {3, 0}},
       {3},
       KvddFillResult::kTooLarge,
       "....|....|....|....|"},
  };
  for (const Case& c : cases) {
    RasterCanvas canvas(4, 4);
    canvas.render.setColor(kWhite, kWhite);
    const KvddFillResult result =
        kvddFillPolygonScanline(canvas.surface, c.points, c.counts, 0xFFFFFF, KvddFillRule::kEvenOdd);
    EXPECT_EQ(result, c.expected) << c.name;
    std::string picture = canvas.picture();
    // Newlines become '|' to match the one-line pictures of the table.
    std::replace(picture.begin(), picture.end(), '\n', '|');
    EXPECT_EQ(picture, c.picture) << c.name;
  }
}

// Collects the spans a scan hands over as lit pixels, and fails on a pixel handed over twice or outside the clip.
class SpanCollector final : public KvddSpanSink {
 public:
  // The canvas is held by reference and must outlive the collector. The rectangle is copied, and
  // its right and bottom are inclusive.
  SpanCollector(RasterCanvas& canvas, const KvddRect& clip) : m_canvas(canvas), m_clip(clip) {}
  void span(int32_t left, int32_t right, int32_t y) override {
    // This check has to precede the writes, because at() does no bounds check of its own. A failed
    // ASSERT returns from span() alone, so the bad span is not drawn but the scan carries on.
    ASSERT_TRUE(left >= m_clip.left && right <= m_clip.right && y >= m_clip.top && y <= m_clip.bottom)
        << left << ".." << right << " on row " << y;
    // Equal rows are allowed because one row may hold several spans; a step back up is an error.
    ASSERT_GE(y, m_lastRow) << "rows come from the top";
    m_lastRow = y;
    // The right end is inclusive: a span from 5 to 7 lights three pixels.
    for (int32_t x = left; x <= right; ++x)
      m_canvas.at(x, y) = 0xFFFFFF;
  }

 private:
  RasterCanvas& m_canvas;
  KvddRect m_clip;
  // Starts at the lowest value so that any first row passes. It is not reset between scans, so a
  // scan that hands over spans needs a new collector.
  int32_t m_lastRow = INT32_MIN;
};

// The spans handed to a sink are the ones the fill writes: random self-crossing sets of one to three loops, by both
// rules, cut to a clip rectangle.
TEST(RasterFill, ASinkTakesTheSpansTheFillWrites) {
  // The fixed seed repeats the same polygons on each run with the same standard library, so the
  // trial number in a failure message is enough to find the case again.
  std::mt19937 random(20261229);
  // The range reaches beyond the 48 x 48 canvas on all four sides, so loops also cross its borders
  // and those of the clip.
  std::uniform_int_distribution<int32_t> coordinate(-8, 56);
  std::uniform_int_distribution<int32_t> loopSize(3, 40);
  const KvddRect clip{5, 3, 41, 37};
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<KvddPoint> points;
    // Trials 0, 1 and 2 get one, two and three loops, then the cycle repeats. The vertices of all
    // loops lie one after another in points, and counts tells where each loop ends.
    std::vector<int32_t> counts(size_t(1 + trial % 3));
    for (int32_t& count : counts) {
      count = loopSize(random);
      for (int32_t i = 0; i < count; ++i)
        points.push_back({coordinate(random), coordinate(random)});
    }
    for (const KvddFillRule rule : {KvddFillRule::kEvenOdd, KvddFillRule::kNonZero}) {
      RasterCanvas filled(48, 48);
      // The fill takes its clip from the surface, whereas the scan is given the same rectangle as
      // an argument. The canvas behind the sink stays unclipped, so the sink itself must check the
      // bounds.
      kvddSetClipRect(filled.surface, clip);
      filled.render.setColor(kWhite, kWhite);
      const KvddFillResult expected = kvddFillPolygonScanline(filled.surface, points, counts, 0xFFFFFF, rule);
      RasterCanvas scanned(48, 48);
      SpanCollector sink(scanned, clip);
      EXPECT_EQ(kvddScanPolygonSpans(points, counts, rule, clip, sink), expected) << "trial " << trial;
      // Comparing the pictures after the return codes catches spans that differ although both
      // calls report the same result. ASSERT ends the test at the first mismatch instead of
      // printing hundreds of pictures.
      ASSERT_EQ(scanned.picture(), filled.picture())
          << "trial " << trial << (rule == KvddFillRule::kEvenOdd ? " odd" : " nonzero");
    }
  }
  // A set without area, which the fill draws as a line or a point, hands over nothing; so does one beside the clip.
  RasterCanvas none(48, 48);
  // One collector can serve both calls below because neither may hand over a span.
  SpanCollector sink(none, clip);
  // This triangle lies on row 9 inside the clip, so the result must be kNoArea and not kOutside.
  // The next one ends at x = 4, one column short of the clip's left edge at 5.
  const KvddPoint flat[] = {{6, 9}, {30, 9}, {12, 9}};
  const KvddPoint beside[] = {{0, 0}, {4, 0}, {4, 30}};
  const int32_t three[] = {3};
  EXPECT_EQ(kvddScanPolygonSpans(flat, three, KvddFillRule::kEvenOdd, clip, sink), KvddFillResult::kNoArea);
  EXPECT_EQ(kvddScanPolygonSpans(beside, three, KvddFillRule::kEvenOdd, clip, sink), KvddFillResult::kOutside);
  EXPECT_EQ(none.picture().find('#'), std::string::npos);
}

// Where the runs of two edges meet or cross on a row their spans overlap; the odd rule's fill still blends each
// pixel once. A loop of 300 vertices wandering round the middle of the canvas meets and crosses itself on most rows.
TEST(RasterFill, OverlappingSpansOfTheOddRuleAreBlendedOnce) {
  std::vector<KvddPoint> loop;
  uint32_t state = 99;
  const auto unit = [&state] {
    // Unsigned arithmetic wraps modulo 2^32, which makes this sequence the same on every platform.
    // The state is captured by reference and moves on with each call.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1.
    return double(state >> 8) / double(1u << 24);
  };
  for (int i = 0; i < 300; ++i) {
    // One step round the circle is about 0.021 radians, but the jitter reaches 0.17 either way,
    // some eight steps. Successive vertices therefore often run backwards, which makes the loop
    // cross itself.
    const double a = 2 * std::numbers::pi * i / 300 + (unit() - 0.5) * 0.34;
    // The radius stays between 6 and 30 around (32, 32), so the coordinates stay within 2 to 62
    // and no part of the loop is clipped.
    const double r = 6 + 24 * unit();
    loop.push_back({int32_t(std::lround(32 + r * std::cos(a))), int32_t(std::lround(32 + r * std::sin(a)))});
  }
  RasterCanvas canvas(64, 64);
  canvas.render.setColor(kWhite, kWhite);
  // Translucency makes repeated writes visible. White at 128 over black gives 255 * 129 / 256 =
  // 128, or 0x80 in each channel, and a second blend would be brighter.
  canvas.render.setTransparency(128);
  canvas.render.fillPolygon(std::span<const KvddPoint>(loop));
  int once = 0, twice = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      once += canvas.at(x, y) == 0x808080u;
      twice += canvas.at(x, y) != 0 && canvas.at(x, y) != 0x808080u;
    }
  // Without this lower bound a fill that drew nothing would pass the check for double blending.
  EXPECT_GT(once, 1000);
  EXPECT_EQ(twice, 0) << "pixels blended more than once";
}

// Returns the five tips of a star in drawing order. Each step turns 144 degrees and so skips one
// tip, which makes the outline cross itself and wind twice round the centre. The first tip points
// up, since y grows downwards: star(20, 20, 18) starts at (20, 2).
std::vector<KvddPoint> star(double cx, double cy, double radius) {
  std::vector<KvddPoint> points;
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    points.push_back(
        {int32_t(std::lround(cx + radius * std::cos(a))), int32_t(std::lround(cy + radius * std::sin(a)))});
  }
  return points;
}

TEST(RasterFill, OnePixelFillsAreBlendedWhenTranslucent) {
  RasterCanvas canvas(4, 1);
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.setTransparency(128);
  const KvddPoint point[] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
  canvas.render.fillPolygon(std::span<const KvddPoint>(point));
  // These vertices differ as doubles but all round to pixel (2, 0), so the polygon collapses to
  // one point only after rounding. Like the integer case, it must blend that pixel once, not once
  // per vertex.
  const KvddPointD far[] = {{2.2, 0.1}, {2.3, 0.2}, {2.1, 0.3}, {2.4, -0.1}};
  canvas.render.fillPolygon(std::span<const KvddPointD>(far));
  EXPECT_EQ(canvas.at(1, 0), 0x808080u);
  EXPECT_EQ(canvas.at(2, 0), 0x808080u);
}

TEST(RasterFill, StarCentreIsFilledByNonZeroAndLeftOpenByEvenOdd) {
  const std::vector<KvddPoint> points = star(20, 20, 18);
  const int32_t counts[] = {5};
  RasterCanvas evenOdd(40, 40);
  evenOdd.render.setColor(kWhite, kWhite);
  // fillPolygon uses the even-odd rule and fillPolyPolygon the non-zero rule, so one outline with
  // a single count of 5 compares the two.
  evenOdd.render.fillPolygon(std::span<const KvddPoint>(points));
  RasterCanvas nonZero(40, 40);
  nonZero.render.setColor(kWhite, kWhite);
  nonZero.render.fillPolyPolygon(std::span<const KvddPoint>(points), counts);
  // The outline winds twice round this pixel: two is even, so the first rule leaves it open, and
  // it is not zero, so the second fills it.
  EXPECT_EQ(evenOdd.at(20, 21), 0u);
  EXPECT_EQ(nonZero.at(20, 21), 0xFFFFFFu);
  // The points of the star are filled by both.
  EXPECT_EQ(evenOdd.at(20, 5), 0xFFFFFFu);
  EXPECT_EQ(nonZero.at(20, 5), 0xFFFFFFu);
  // Outside the centre both agree pixel for pixel.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The inner pentagon reaches about 0.38 * 18 = 6.9 pixels from the star's centre. The box
      // left out, columns 13 to 27 and rows 14 to 28, contains it.
      if (std::abs(x - 20) > 7 || std::abs(y - 21) > 7) {
        ASSERT_EQ(evenOdd.at(x, y), nonZero.at(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(RasterFill, TriangleFillCoversOnlyTheRowsBetweenTopAndBottom) {
  RasterCanvas canvas(11, 11);
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.fillTriangle(0, 0, 10, 0, 5, 10);
  for (int y = 0; y < 11; ++y) {
    bool any = false;
    for (int x = 0; x < 11; ++x)
      any = any || canvas.at(x, y) != 0;
    // Both the flat top edge on row 0 and the apex on row 10 stay empty, unlike fillPolygon, which
    // covers the top row of a square.
    EXPECT_EQ(any, y >= 1 && y <= 9) << "row " << y;
  }

  RasterCanvas small(6, 3);
  small.render.setColor(kWhite, kWhite);
  small.render.fillTriangle(0, 0, 4, 2, 0, 2);  // two rows tall: one row
  small.render.fillTriangle(5, 0, 5, 1, 3, 1);  // one row tall: nothing
  // On row 1 the slanted edge from (0, 0) to (4, 2) is at x = 2, hence columns 0 to 2. The second
  // triangle must add nothing to the same canvas.
  EXPECT_EQ(small.picture(), rows({"......", "###...", "......"}));
}

TEST(RasterFill, TranslucentTrianglesNeverBlendASharedEdgeTwice) {
  RasterCanvas canvas(12, 12);
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.setTransparency(128);
  // The two triangles share the diagonal from (0, 0) to (10, 10) and together make up the square.
  const KvddPoint upper[] = {{0, 0}, {10, 0}, {10, 10}};
  const KvddPoint lower[] = {{0, 0}, {10, 10}, {0, 10}};
  canvas.render.fillPolygon(std::span<const KvddPoint>(upper));
  canvas.render.fillPolygon(std::span<const KvddPoint>(lower));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const uint32_t p = canvas.at(x, y);
      ASSERT_TRUE(p == 0 || p == 0x808080) << x << "," << y << " blended twice: " << std::hex << p;
      // Together with the check above this demands an exact split: each of the 100 pixels is
      // blended once, with no gap along the diagonal. Column 10 stays empty here, although the
      // opaque square fill covers it.
      EXPECT_EQ(p != 0, x < 10 && y < 10) << x << "," << y;
    }
}

TEST(RasterFill, RectangleFillsItsWidthInEveryMode) {
  struct Case {
    const char* name;
    Mode mode;
    int32_t transparency;
    int32_t x, y, width, height;
    std::string expected;
  };
  // A width of 3 from x = 1 means columns 1 to 3 in XOR mode too; rectangles do not drop their
  // right end as XOR polygons do. Transparency 255 replaces the pixel fully, so its picture equals
  // that of an opaque fill.
  const Case cases[] = {
      {"copy", Mode::kCopy, -1, 1, 1, 3, 2, rows({".....", ".###.", ".###.", "....."})},
      {"xor", Mode::kXor, -1, 1, 1, 3, 2, rows({".....", ".###.", ".###.", "....."})},
      {"xor single pixel", Mode::kXor, -1, 2, 2, 1, 1, rows({".....", ".....", "..#..", "....."})},
      {"translucent", Mode::kCopy, 255, 1, 0, 4, 1, rows({".####", ".....", ".....", "....."})},
      {"empty width", Mode::kCopy, -1, 1, 1, 0, 3, rows({".....", ".....", ".....", "....."})},
      {"empty height", Mode::kCopy, -1, 1, 1, 3, 0, rows({".....", ".....", ".....", "....."})},
      {"clipped", Mode::kXor, -1, -3, 2, 100, 100, rows({".....", ".....", "#####", "#####"})},
  };
  for (const Case& c : cases) {
    RasterCanvas canvas(5, 4);
    canvas.render.setRop2(c.mode);
    canvas.render.setTransparency(c.transparency);
    canvas.render.setColor(kWhite, kWhite);
    canvas.render.fillRect(c.x, c.y, c.width, c.height);
    EXPECT_EQ(canvas.picture(), c.expected) << c.name;
    // The picture cannot show writes outside the surface, so the guard band is checked too.
    // picture() has to run first: it flushes lines the render has kept back, which guardIntact()
    // does not.
    EXPECT_TRUE(canvas.guardIntact()) << c.name;
  }
}

TEST(RasterFill, HighlightFillUsesTheEightByFourPattern) {
  RasterCanvas canvas(16, 4, 0x112233);
  // The highlight background equals the canvas's starting pixels, so a pixel off the pattern reads
  // the same whether it was painted or left alone. The legend then maps that value to '.', as it
  // would otherwise show as '?'.
  canvas.render.setBackgroundColor(kvddRgb(0x11, 0x22, 0x33));
  canvas.render.setRop2(Mode::kHighlight);
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.fillRect(0, 0, 16, 4);
  EXPECT_EQ(canvas.picture(0xFFFFFF, {{0x112233, '.'}}),
            rows({"#.#.#.#.#.#.#.#.", ".#...#...#...#..", "#.#.#.#.#.#.#.#.", "...#...#...#...#"}));
}

TEST(RasterFill, DoubleTrianglesWithoutAreaAreOutlinedOnlyInCopyMode) {
  // As doubles the triangle has a tiny area of 2e-7, but all three vertices round to row 1. Copy
  // mode draws the line from column 1 to 5, while XOR draws nothing.
  const KvddPointD collinear[] = {{1, 1}, {3, 1.0000001}, {5, 1}};
  RasterCanvas copy(6, 2);
  copy.render.setColor(kWhite, kWhite);
  copy.render.fillPolygon(std::span<const KvddPointD>(collinear));
  EXPECT_EQ(copy.picture(), rows({"......", ".#####"}));
  RasterCanvas xored(6, 2);
  xored.render.setRop2(Mode::kXor);
  xored.render.setColor(kWhite, kWhite);
  xored.render.fillPolygon(std::span<const KvddPointD>(collinear));
  EXPECT_EQ(xored.picture(), rows({"......", "......"}));
}

TEST(RasterFill, HugeDoublePolygonsAreClippedBeforeTheyAreRounded) {
  // These coordinates lie far outside the range of int32_t, and C++ leaves such a conversion
  // undefined, so clipping must come before rounding. Both the polygon and the polygon-set entry
  // are checked.
  const KvddPointD huge[] = {{-1e12, -1e12}, {1e12, -1e12}, {1e12, 1e12}, {-1e12, 1e12}};
  const int32_t counts[] = {4};
  RasterCanvas polygonSet(4, 3);
  polygonSet.render.setColor(kWhite, kWhite);
  polygonSet.render.fillPolyPolygon(std::span<const KvddPointD>(huge), counts);
  EXPECT_EQ(polygonSet.picture(), rows({"####", "####", "####"}));
  RasterCanvas polygon(4, 3);
  polygon.render.setColor(kWhite, kWhite);
  polygon.render.fillPolygon(std::span<const KvddPointD>(huge));
  EXPECT_EQ(polygon.picture(), rows({"####", "####", "####"}));
}

TEST(RasterFill, XorAndTranslucentFillsReachTheLastColumnOfTheClip) {
  // The right end that XOR fills leave out belongs to the polygon's own edge. Here that edge lies
  // far beyond the surface, so column 3, where the clip cuts the span, must still be filled.
  const KvddPointD huge[] = {{-1e12, -1e12}, {1e12, -1e12}, {1e12, 1e12}, {-1e12, 1e12}};
  const KvddPoint wide[] = {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}};
  for (int32_t transparency : {-1, 255}) {
    RasterCanvas canvas(4, 3);
    canvas.render.setRop2(Mode::kXor);
    canvas.render.setTransparency(transparency);
    canvas.render.setColor(kWhite, kWhite);
    canvas.render.fillPolygon(std::span<const KvddPointD>(huge));
    EXPECT_EQ(canvas.picture(), rows({"####", "####", "####"})) << transparency;
    RasterCanvas integer(4, 3);
    integer.render.setRop2(Mode::kXor);
    integer.render.setTransparency(transparency);
    integer.render.setColor(kWhite, kWhite);
    integer.render.fillPolygon(std::span<const KvddPoint>(wide));
    EXPECT_EQ(integer.picture(), rows({"####", "####", "####"})) << transparency;
    EXPECT_TRUE(integer.guardIntact());
  }
}

TEST(RasterFill, ClippedDoublePolygonsFillAsTheirIntegerTwinsDo) {
  // Only the polygon's right edge lies on the surface; clipping must not change which pixels it covers.
  const KvddPointD sliver[] = {{-5, 1}, {0, 1}, {0, 3}, {-5, 3}};
  const KvddPoint twin[] = {{-5, 1}, {0, 1}, {0, 3}, {-5, 3}};
  RasterCanvas clipped(3, 5);
  clipped.render.setColor(kWhite, kWhite);
  clipped.render.fillPolygon(std::span<const KvddPointD>(sliver));
  RasterCanvas direct(3, 5);
  direct.render.setColor(kWhite, kWhite);
  direct.render.fillPolygon(std::span<const KvddPoint>(twin));
  // The right edge at x = 0 is covered and the bottom row 3 is not, as for an unclipped square.
  // The literal picture is needed besides the comparison, which would also pass if both fills were
  // wrong in the same way.
  EXPECT_EQ(clipped.picture(), rows({"...", "#..", "#..", "...", "..."}));
  EXPECT_EQ(clipped.picture(), direct.picture());
}

TEST(RasterFill, ClipperHoldsEveryVertexOfAPolygonThatCrossesTheEdgesManyTimes) {
  // A comb whose teeth cross all four clip edges: each pass can add half as many vertices again.
  std::vector<KvddPointD> comb;
  for (int i = 0; i < 60; ++i) {
    const double t = i * 2 * std::numbers::pi / 60;
    // Odd vertices lie 40 pixels from the centre, outside the surface in every direction, and even
    // ones 2 pixels from it, well inside. Cutting off one of the 30 tips replaces it with two
    // crossing points, so the 60 vertices grow to roughly 90.
    const double r = (i % 2) ? 40 : 2;
    comb.push_back({10 + r * std::cos(t), 10 + r * std::sin(t)});
  }
  RasterCanvas canvas(20, 20);
  // A span owns no points, so the buffers and the comb must stay alive while the clipped result is
  // read.
  KvddClipBuffers buffers;
  const std::span<const KvddPointD> clipped = kvddClipPolygon(canvas.surface, comb, buffers);
  EXPECT_GT(clipped.size(), comb.size());
  for (const KvddPointD& p : clipped) {
    EXPECT_GE(p.x, 0.0);
    // The limit is the last pixel, 20 - 1 = 19, and not the width, and a vertex may lie exactly on
    // it.
    EXPECT_LE(p.x, 19.0);
    EXPECT_GE(p.y, 0.0);
    EXPECT_LE(p.y, 19.0);
  }
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.fillPolygon(std::span<const KvddPointD>(comb));
  EXPECT_TRUE(canvas.guardIntact());
}

}  // namespace
