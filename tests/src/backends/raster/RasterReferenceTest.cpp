// The fast paths of the rasteriser against plain reference routines on many seeded random inputs: a straightforward
// Bresenham for the line writers, and a brute-force point-in-polygon test for the fills.
#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <algorithm>
#include <set>

#include "RasterCanvas.h"
#include "pixels/raster/KvddFillPixels.h"
#include "pixels/raster/KvddLineWalk.h"
#include "pixels/raster/KvddRasterLines.h"

namespace {

uint32_t seedFromEnvironment(uint32_t fallback) {
  const char* text = std::getenv("KV_RASTER_SEED");
  return text ? uint32_t(std::strtoul(text, nullptr, 10)) : fallback;
}

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// The pixels of a segment the textbook way: along the major axis from the end with the smaller y (the first end
// when both are level), the minor coordinate rounded from the exact one with halves going forward.
std::vector<std::pair<int32_t, int32_t>> referenceLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int64_t dx = x1 - x0, dy = y1 - y0, adx = std::llabs(dx);
  const int64_t steps = std::max(adx, dy);
  std::vector<std::pair<int32_t, int32_t>> pixels;
  for (int64_t i = 0; i <= steps; ++i) {
    if (adx >= dy) {
      const int64_t minor = steps == 0 ? 0 : (2 * dy * i + adx) / (2 * adx);
      pixels.push_back({int32_t(x0 + (dx < 0 ? -i : i)), int32_t(y0 + minor)});
    } else {
      const int64_t minor = (2 * adx * i + dy) / (2 * dy);
      pixels.push_back({int32_t(x0 + (dx < 0 ? -minor : minor)), int32_t(y0 + i)});
    }
  }
  return pixels;
}

PixelSet litPixels(RasterCanvas& canvas) {
  PixelSet lit;
  for (int32_t y = 0; y < canvas.height(); ++y)
    for (int32_t x = 0; x < canvas.width(); ++x)
      if (canvas.at(x, y) != 0)
        lit.insert({x, y});
  return lit;
}

// Every run length on both sides of the string store's threshold, from every start within a cache line: the fast
// fill stores exactly the run, as the plain one does, and nothing beside it.
TEST(RasterReference, PixelFillsMatchThePlainFill) {
  constexpr size_t kGuard = 24;
  constexpr uint32_t kUntouched = 0xDEADBEEF;
  for (size_t start = kGuard; start < kGuard + 16; ++start) {
    for (size_t count = 0; count <= 300; ++count) {
      std::vector<uint32_t> fast(start + count + kGuard, kUntouched), plain = fast;
      kvddFillPixels(fast.data() + start, count, 0x00123456);
      kvddFillPixelsPlain(plain.data() + start, count, 0x00123456);
      ASSERT_EQ(fast, plain) << "start " << start << ", count " << count;
      ASSERT_EQ(std::count(plain.begin(), plain.end(), 0x00123456u), ptrdiff_t(count));
    }
  }
}

// The walk the writers call against the plain walk, on segments of every direction and of lengths on both sides of
// the stepped walk's minimum, up to the width of a large window: the same pixels, visited in the same order.
TEST(RasterReference, SteppedWalkVisitsWhatThePlainWalkVisits) {
  const uint32_t seed = seedFromEnvironment(20261230);
  std::mt19937 random(seed);
  RasterCanvas canvas(2600, 1600);
  const uint32_t* origin = &canvas.at(0, 0);
  auto visits = [&](auto&& walk, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<ptrdiff_t> order;
    walk(canvas.surface, x0, y0, x1, y1, [&](uint32_t& pixel) { order.push_back(&pixel - origin); });
    return order;
  };
  auto fast = [](auto&&... arguments) { kvddWalkLine(arguments...); };
  auto plain = [](auto&&... arguments) { kvddWalkLinePlain(arguments...); };
  for (int trial = 0; trial < 4000; ++trial) {
    const int32_t reach = std::uniform_int_distribution<int32_t>(1, 4)(random) == 1 ? 2599 : 200;
    std::uniform_int_distribution<int32_t> x(0, std::min(reach, 2599)), y(0, std::min(reach, 1599));
    const int32_t x0 = x(random), y0 = y(random), x1 = x(random), y1 = y(random);
    ASSERT_EQ(visits(fast, x0, y0, x1, y1), visits(plain, x0, y0, x1, y1))
        << "seed " << seed << ": (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
  }
  // Slopes that put the exact minor coordinate a hair under a whole pixel: the longest major lengths on the canvas.
  for (int32_t minor = 1; minor < 1599; minor += 37) {
    ASSERT_EQ(visits(fast, 0, 0, 2599, minor), visits(plain, 0, 0, 2599, minor)) << minor;
    ASSERT_EQ(visits(fast, 2599, 1599, 0, 1599 - minor), visits(plain, 2599, 1599, 0, 1599 - minor)) << minor;
    ASSERT_EQ(visits(fast, minor, 0, 0, 1599), visits(plain, minor, 0, 0, 1599)) << minor;
  }
}

TEST(RasterReference, LineWritersMatchThePlainBresenham) {
  const uint32_t seed = seedFromEnvironment(20261228);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> coordinate(0, 47);
  for (int trial = 0; trial < 3000; ++trial) {
    const int32_t x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
    const auto pixels = referenceLine(x0, y0, x1, y1);
    const PixelSet expected(pixels.begin(), pixels.end());

    RasterCanvas copy(48, 48);
    copy.render.setColor(kWhite, kWhite);
    copy.render.drawLine(x0, y0, x1, y1);
    ASSERT_EQ(litPixels(copy), expected) << "seed " << seed << " copy " << x0 << "," << y0 << " " << x1 << "," << y1;

    RasterCanvas xored(48, 48);
    xored.render.setRop2(KvddRasterMode::kXor);
    xored.render.setColor(kWhite, kWhite);
    xored.render.drawLine(x0, y0, x1, y1);
    PixelSet withoutEnd = expected;
    if (std::abs(x1 - x0) > 1 || std::abs(y1 - y0) > 1)
      withoutEnd.erase({x1, y1});
    ASSERT_EQ(litPixels(xored), withoutEnd) << "seed " << seed << " xor " << x0 << "," << y0 << " " << x1 << "," << y1;

    // Dashes count from the first given end, whichever end the walk starts at.
    RasterCanvas dashed(48, 48);
    dashed.render.setRop2(KvddRasterMode::kHighlight);
    dashed.render.setColor(kWhite, kWhite);
    dashed.render.drawLine(x0, y0, x1, y1);
    if (std::abs(x1 - x0) > 1 || std::abs(y1 - y0) > 1) {
      std::vector<std::pair<int32_t, int32_t>> fromFirst = pixels;
      if (fromFirst.front() != std::make_pair(x0, y0))
        std::reverse(fromFirst.begin(), fromFirst.end());
      PixelSet dashes;
      for (size_t i = 0; i < fromFirst.size(); ++i)
        if (i % 6 < 3)
          dashes.insert(fromFirst[i]);
      ASSERT_EQ(litPixels(dashed), dashes)
          << "seed " << seed << " dashed " << x0 << "," << y0 << " " << x1 << "," << y1;
    }
  }
}

TEST(RasterReference, ClippedSegmentsStayOnTheirLine) {
  const uint32_t seed = seedFromEnvironment(7);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> coordinate(-200, 250);
  RasterCanvas canvas(50, 40);
  kvddSetClipRect(canvas.surface, KvddRect{5, 3, 44, 30});
  for (int trial = 0; trial < 20000; ++trial) {
    int32_t x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
    const double ax = x0, ay = y0, bx = x1, by = y1;
    if (kvddClipSegmentCoded(canvas.surface, x0, y0, x1, y1) == KvddClipResult::kOutside)
      continue;
    for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
      ASSERT_TRUE(canvas.surface.insideClip(x, y)) << "seed " << seed << " trial " << trial;
      // Distance of the clipped end from the original line, in pixels along the minor axis at most one.
      const double length = std::hypot(bx - ax, by - ay);
      const double distance = std::fabs((bx - ax) * (ay - y) - (ax - x) * (by - ay)) / length;
      ASSERT_LE(distance, 1.0) << "seed " << seed << " trial " << trial;
    }
  }
}

// Winding number of a pixel centre about a set of closed polygons.
template <class Point>
int windingAt(const std::vector<Point>& points, const std::vector<int32_t>& counts, double px, double py) {
  int winding = 0;
  size_t start = 0;
  for (int32_t count : counts) {
    for (int32_t i = 0; i < count; ++i) {
      const Point a = points[start + i], b = points[start + (i + 1) % count];
      if ((a.y <= py) != (b.y <= py)) {
        const double x = a.x + (py - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
        if (px < x)
          winding += b.y > a.y ? 1 : -1;
      }
    }
    start += count;
  }
  return winding;
}

template <class Point>
double distanceToEdges(const std::vector<Point>& points, const std::vector<int32_t>& counts, double px, double py) {
  double best = 1e300;
  size_t start = 0;
  for (int32_t count : counts) {
    for (int32_t i = 0; i < count; ++i) {
      const Point a = points[start + i], b = points[start + (i + 1) % count];
      const double vx = double(b.x) - a.x, vy = double(b.y) - a.y;
      const double length2 = vx * vx + vy * vy;
      const double t = length2 == 0 ? 0 : std::clamp(((px - a.x) * vx + (py - a.y) * vy) / length2, 0.0, 1.0);
      best = std::min(best, std::hypot(px - (a.x + t * vx), py - (a.y + t * vy)));
    }
    start += count;
  }
  return best;
}

// Both precisions and both rules; the double polygons are clipped before they are filled.
TEST(RasterReference, FillsAgreeWithBruteForceAwayFromTheEdges) {
  const uint32_t seed = seedFromEnvironment(99);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> coordinate(-12, 60);
  std::uniform_int_distribution<int32_t> vertexCount(3, 12);
  for (int trial = 0; trial < 1600; ++trial) {
    const bool nonZero = trial % 2 == 1;
    const bool floating = trial % 4 >= 2;
    const int parts = nonZero ? 1 + trial % 3 : 1;
    std::vector<KvddPoint> points;
    std::vector<int32_t> counts;
    for (int p = 0; p < parts; ++p) {
      counts.push_back(vertexCount(random));
      for (int i = 0; i < counts.back(); ++i)
        points.push_back({coordinate(random), coordinate(random)});
    }
    RasterCanvas canvas(48, 40);
    kvddSetClipRect(canvas.surface, KvddRect{2, 3, 45, 36});
    canvas.render.setColor(kWhite, kWhite);
    std::vector<KvddPointD> doubles;
    for (const KvddPoint& p : points)
      doubles.push_back({double(p.x), double(p.y)});
    if (nonZero && floating)
      canvas.render.fillPolyPolygon(std::span<const KvddPointD>(doubles), counts);
    else if (nonZero)
      canvas.render.fillPolyPolygon(std::span<const KvddPoint>(points), counts);
    else if (floating)
      canvas.render.fillPolygon(std::span<const KvddPointD>(doubles));
    else
      canvas.render.fillPolygon(std::span<const KvddPoint>(points));
    ASSERT_TRUE(canvas.guardIntact());
    for (int32_t y = 0; y < canvas.height(); ++y) {
      for (int32_t x = 0; x < canvas.width(); ++x) {
        const bool lit = canvas.at(x, y) != 0;
        if (!canvas.surface.insideClip(x, y)) {
          ASSERT_FALSE(lit) << "seed " << seed << " trial " << trial << " outside the clip at " << x << "," << y;
          continue;
        }
        const int w = windingAt(points, counts, x, y);
        const bool inside = nonZero ? w != 0 : (w & 1) != 0;
        const double distance = distanceToEdges(points, counts, x, y);
        // Pixels are filled when their point lies inside; the edge stepping may round either way within a pixel.
        if (distance > 1.5)
          ASSERT_EQ(lit, inside) << "seed " << seed << " trial " << trial << " at " << x << "," << y;
      }
    }
  }
}

// The triangle fill fills the rows strictly between its top and bottom corner and never leaves its corners' x
// range; away from its edges it agrees with the brute-force inside test. Both precisions give the same pixels.
TEST(RasterReference, TrianglesStayWithinTheirCornersAndAgreeWithBruteForce) {
  {
    // A flat lower edge once put the middle corner's row two pixels left of the triangle.
    RasterCanvas canvas(24, 16);
    canvas.render.setColor(kWhite, kWhite);
    canvas.render.fillTriangle(19, 10, 26, 11, 19, 3);
    EXPECT_EQ(canvas.at(17, 10), 0u);
    EXPECT_EQ(canvas.at(18, 10), 0u);
    EXPECT_NE(canvas.at(19, 10), 0u);
  }
  const uint32_t seed = seedFromEnvironment(2112);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> coordinate(-6, 44);
  for (int trial = 0; trial < 4000; ++trial) {
    std::vector<KvddPoint> corners(3);
    for (KvddPoint& p : corners)
      p = {coordinate(random), coordinate(random)};
    RasterCanvas canvas(40, 34), twin(40, 34);
    kvddSetClipRect(canvas.surface, KvddRect{1, 2, 37, 31});
    kvddSetClipRect(twin.surface, KvddRect{1, 2, 37, 31});
    canvas.render.setColor(kWhite, kWhite);
    twin.render.setColor(kWhite, kWhite);
    canvas.render.fillTriangle(corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y);
    twin.render.fillTriangle(double(corners[0].x), double(corners[0].y), double(corners[1].x), double(corners[1].y),
                             double(corners[2].x), double(corners[2].y));
    ASSERT_EQ(canvas.snapshot(), twin.snapshot()) << "seed " << seed << " trial " << trial;
    const auto [minX, maxX] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
    const auto [minY, maxY] = std::minmax({corners[0].y, corners[1].y, corners[2].y});
    for (int32_t y = 0; y < canvas.height(); ++y)
      for (int32_t x = 0; x < canvas.width(); ++x) {
        const bool lit = canvas.at(x, y) != 0;
        if (lit) {
          ASSERT_TRUE(canvas.surface.insideClip(x, y)) << "seed " << seed << " trial " << trial;
          ASSERT_TRUE(x >= minX && x <= maxX && y > minY && y < maxY)
              << "seed " << seed << " trial " << trial << " spills to " << x << "," << y;
        }
        if (canvas.surface.insideClip(x, y) && y > minY && y < maxY && distanceToEdges(corners, {3}, x, y) > 1.5)
          ASSERT_EQ(lit, windingAt(corners, {3}, x, y) != 0)
              << "seed " << seed << " trial " << trial << " at " << x << "," << y;
      }
  }
}

// Geometry whose corners lie far beyond 2^31 pixels, or 4e8 away in integers, draws exactly its near part: a fill
// with a far corner agrees with the brute-force inside test away from its edges, and points, rectangles and clips
// that lie wholly off the surface, where their coordinates would wrap onto it modulo 2^32, change nothing.
TEST(RasterReference, FarGeometryDrawsOnlyItsNearPart) {
  const double wrap = 4294967296.0;
  const std::vector<std::vector<KvddPointD>> polygons = {
      {{20, 15}, {1e7, 15}, {20, 1e7}},  // a zoomed-in solid: its corner on the canvas, legs far off
      {{20, 15}, {-1e8, 15}, {20, -1e8}},  {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}},  // covers everything
      {{5, 5}, {wrap + 30, 20}, {10, 28}}, {{-1e11, 12}, {1e11, 14}, {30, 25}},
      {{-4e8, 3}, {35, 10}, {-4e8, 29}},   {{4e8, -4e8}, {4e8, 4e8}, {3, 16}},
  };
  for (size_t index = 0; index < polygons.size(); ++index) {
    const auto& polygon = polygons[index];
    const bool integral = std::all_of(polygon.begin(), polygon.end(),
                                      [](const KvddPointD& p) { return std::fabs(p.x) < 2e9 && std::fabs(p.y) < 2e9; });
    for (int form = 0; form < (integral ? 4 : 2); ++form) {
      RasterCanvas canvas(40, 32);
      kvddSetClipRect(canvas.surface, KvddRect{1, 1, 38, 30});
      canvas.render.setColor(kWhite, kWhite);
      std::vector<KvddPoint> ints;
      if (integral)
        for (const KvddPointD& p : polygon)
          ints.push_back({int32_t(p.x), int32_t(p.y)});
      const std::vector<int32_t> counts = {int32_t(polygon.size())};
      if (form == 0)
        canvas.render.fillPolygon(std::span<const KvddPointD>(polygon));
      else if (form == 1 && polygon.size() == 3)
        canvas.render.fillTriangle(polygon[0].x, polygon[0].y, polygon[1].x, polygon[1].y, polygon[2].x, polygon[2].y);
      else if (form == 1)
        canvas.render.fillPolyPolygon(std::span<const KvddPointD>(polygon), counts);
      else if (form == 2)
        canvas.render.fillPolygon(std::span<const KvddPoint>(ints));
      else
        canvas.render.fillPolyPolygon(std::span<const KvddPoint>(ints), counts);
      int lit = 0;
      for (int32_t y = 1; y <= 30; ++y)
        for (int32_t x = 1; x <= 38; ++x) {
          lit += canvas.at(x, y) != 0;
          if (distanceToEdges(polygon, counts, x, y) > 1.5)
            ASSERT_EQ(canvas.at(x, y) != 0, windingAt(polygon, counts, x, y) != 0)
                << "polygon " << index << " form " << form << " at " << x << "," << y;
        }
      EXPECT_GT(lit, 0) << "polygon " << index << " form " << form;
    }
  }

  RasterCanvas canvas(40, 32);
  canvas.render.setColor(kWhite, kWhite);
  canvas.render.drawPoint(wrap + 5, 6.0);
  canvas.render.drawPoint(7.0, -wrap + 9);
  canvas.render.fillRect(wrap + 2, 2.0, 10.0, 10.0);
  canvas.render.fillRect(3.0, 3.0, wrap + 4, -wrap + 5);
  canvas.render.fillTriangle(wrap + 2, 2.0, wrap + 30, 4.0, wrap + 9, 25.0);
  canvas.render.fillTriangle(2.0, wrap + 2, 30.0, wrap + 4, 9.0, wrap + 25);
  const std::vector<KvddPointD> offSurface = {{wrap + 1, 1}, {wrap + 30, 1}, {wrap + 30, 30}, {wrap + 1, 30}};
  canvas.render.fillPolygon(std::span<const KvddPointD>(offSurface));
  canvas.render.pushClipRect(wrap + 2, 2.0, wrap + 20, 20.0);
  canvas.render.fillRect(0, 0, 40, 32);
  canvas.render.popClip();
  canvas.render.pushClipPolygons(std::span<const KvddPointD>(offSurface), std::vector<int32_t>{4});
  canvas.render.fillRect(0, 0, 40, 32);
  canvas.render.popClip();
  EXPECT_EQ(canvas.picture(), RasterCanvas(40, 32).picture());

  // A clip far wider than the surface leaves all of it; a polygon clip with far corners keeps its near edge.
  canvas.render.pushClipRect(-1e12, -1e12, 1e12, 1e12);
  canvas.render.fillRect(0.0, 0.0, 1e12, 1e12);
  canvas.render.popClip();
  EXPECT_EQ(canvas.at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(canvas.at(39, 31), 0xFFFFFFu);
  RasterCanvas clipped(40, 32);
  clipped.render.setColor(kWhite, kWhite);
  const std::vector<KvddPointD> wedge = {{0, 16}, {1e12, 16}, {1e12, 1e12}, {0, 1e12}};
  clipped.render.pushClipPolygons(std::span<const KvddPointD>(wedge), std::vector<int32_t>{4});
  clipped.render.fillRect(0, 0, 40, 32);
  clipped.render.popClip();
  EXPECT_EQ(clipped.at(20, 15), 0u);
  EXPECT_EQ(clipped.at(20, 16), 0xFFFFFFu);
  EXPECT_EQ(clipped.at(39, 31), 0xFFFFFFu);
}

}  // namespace
