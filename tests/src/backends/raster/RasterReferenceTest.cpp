// The fast paths of the rasteriser against plain reference routines on many seeded random inputs: a straightforward
// Bresenham for the line writers, and a brute-force point-in-polygon test for the fills.
#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>

#include "RasterCanvas.h"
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
    ASSERT_EQ(litPixels(xored), withoutEnd) << "seed " << seed << " xor " << x0 << "," << y0 << " " << x1 << ","
                                            << y1;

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
      ASSERT_EQ(litPixels(dashed), dashes) << "seed " << seed << " dashed " << x0 << "," << y0 << " " << x1 << ","
                                           << y1;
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
int windingAt(const std::vector<KvddPoint>& points, const std::vector<int32_t>& counts, double px, double py) {
  int winding = 0;
  size_t start = 0;
  for (int32_t count : counts) {
    for (int32_t i = 0; i < count; ++i) {
      const KvddPoint a = points[start + i], b = points[start + (i + 1) % count];
      if ((a.y <= py) != (b.y <= py)) {
        const double x = a.x + (py - a.y) * double(b.x - a.x) / double(b.y - a.y);
        if (px < x)
          winding += b.y > a.y ? 1 : -1;
      }
    }
    start += count;
  }
  return winding;
}

double distanceToEdges(const std::vector<KvddPoint>& points, const std::vector<int32_t>& counts, double px,
                       double py) {
  double best = 1e300;
  size_t start = 0;
  for (int32_t count : counts) {
    for (int32_t i = 0; i < count; ++i) {
      const KvddPoint a = points[start + i], b = points[start + (i + 1) % count];
      const double vx = b.x - a.x, vy = b.y - a.y;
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

}  // namespace
