// A million seeded random primitives through the software render and its wide-line render: huge, negative, NaN and
// infinite coordinates, empty and one-point polygons, every raster mode, translucency, highlight styles, nested
// rectangle and polygon clips. Nothing may fault, nothing may be written outside the buffer, and no pixel outside
// the clip may change.
#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "RasterCanvas.h"
#include "pixels/raster/KvddSelfDrawRenderLine.h"

namespace {

class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  int32_t pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }

  double coordinateD() {
    switch (pick(0, 15)) {
      case 0:
        return std::numeric_limits<double>::quiet_NaN();
      case 1:
        return pick(0, 1) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      case 2:
        return (pick(0, 1) ? 1 : -1) * std::ldexp(1.0, pick(20, 1000));
      case 3:
        return (pick(0, 1) ? 1 : -1) * (2147483647.0 + pick(-3, 3));
      default:
        return std::uniform_real_distribution<double>(-30.0, 100.0)(random_);
    }
  }

  int32_t coordinate() {
    switch (pick(0, 15)) {
      case 0:
        return std::numeric_limits<int32_t>::min() + pick(0, 2);
      case 1:
        return std::numeric_limits<int32_t>::max() - pick(0, 2);
      case 2:
        return pick(-1 << 30, 1 << 30);
      default:
        return pick(-30, 100);
    }
  }

  template <class Point>
  std::vector<Point> points(size_t count) {
    std::vector<Point> result(count);
    for (Point& p : result) {
      if constexpr (std::is_same_v<Point, KvddPoint>)
        p = {coordinate(), coordinate()};
      else
        p = {coordinateD(), coordinateD()};
    }
    return result;
  }

  size_t vertexCount() {
    const int32_t kind = pick(0, 40);
    return kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? size_t(pick(500, 700)) : size_t(pick(2, 12));
  }

  std::vector<int32_t> counts(size_t total) {
    std::vector<int32_t> result;
    while (total > 0) {
      const size_t part = std::min(total, size_t(pick(1, 8)));
      result.push_back(int32_t(part));
      total -= part;
    }
    return result;
  }

 private:
  std::mt19937 random_;
};

void drawOne(KvddSurfaceRender& render, Generator& g) {
  switch (g.pick(0, 17)) {
    case 0:
      render.drawLine(g.coordinate(), g.coordinate(), g.coordinate(), g.coordinate());
      break;
    case 1:
      render.drawLine(g.coordinateD(), g.coordinateD(), g.coordinateD(), g.coordinateD());
      break;
    case 2:
      render.drawPolyline(std::span<const KvddPoint>(g.points<KvddPoint>(g.vertexCount())));
      break;
    case 3:
      render.drawPolyline(std::span<const KvddPointD>(g.points<KvddPointD>(g.vertexCount())));
      break;
    case 4:
      render.drawPoint(g.coordinate(), g.coordinate());
      break;
    case 5:
      render.drawPoint(g.coordinateD(), g.coordinateD());
      break;
    case 6:
      render.fillPolygon(std::span<const KvddPoint>(g.points<KvddPoint>(g.vertexCount())));
      break;
    case 7:
      render.fillPolygon(std::span<const KvddPointD>(g.points<KvddPointD>(g.vertexCount())));
      break;
    case 8:
      render.fillRect(g.coordinate(), g.coordinate(), g.coordinate(), g.coordinate());
      break;
    case 9:
      render.fillRect(g.coordinateD(), g.coordinateD(), g.coordinateD(), g.coordinateD());
      break;
    case 10:
      render.fillTriangle(g.coordinate(), g.coordinate(), g.coordinate(), g.coordinate(), g.coordinate(),
                          g.coordinate());
      break;
    case 11:
      render.fillTriangle(g.coordinateD(), g.coordinateD(), g.coordinateD(), g.coordinateD(), g.coordinateD(),
                          g.coordinateD());
      break;
    case 12: {
      const auto points = g.points<KvddPoint>(g.vertexCount());
      render.fillPolyPolygon(std::span<const KvddPoint>(points), g.counts(points.size()));
      break;
    }
    case 13: {
      const auto points = g.points<KvddPointD>(g.vertexCount());
      render.fillPolyPolygon(std::span<const KvddPointD>(points), g.counts(points.size()));
      break;
    }
    case 14:
      render.drawPolygon(std::span<const KvddPoint>(g.points<KvddPoint>(g.vertexCount())), g.pick(0, 1) == 1);
      break;
    case 15:
      render.drawPolygon(std::span<const KvddPointD>(g.points<KvddPointD>(g.vertexCount())), g.pick(0, 1) == 1);
      break;
    case 16: {
      const auto points = g.points<KvddPointD>(g.vertexCount());
      render.drawPolyPolyline(std::span<const KvddPointD>(points), g.counts(points.size()));
      break;
    }
    default:
      render.drawPoints(std::span<const KvddPoint>(g.points<KvddPoint>(g.vertexCount())));
      break;
  }
}

void randomState(KvddSelfDrawRenderLine& render, KvddRasterSurface& surface, Generator& g) {
  const int32_t rops[] = {1, 2, 3, 4, 0, 7, -5};
  render.setRop2(KvddRasterMode(rops[g.pick(0, 6)]));
  render.setHighlightStyle(KvddHighlightStyle(g.pick(-1, 5)));
  const int32_t alphas[] = {-1, -1, -1, 0, 128, 255, 300};
  render.setTransparency(alphas[g.pick(0, 6)]);
  const int32_t weights[] = {0, 1, 1, 2, 3, 5, 10, 50, 100000};
  render.setLineWeight(weights[g.pick(0, 8)]);
  render.setColor(KvddColor(g.pick(0, 0xFFFFFF)), 0);
  render.setBackgroundColor(KvddColor(g.pick(0, 0xFFFFFF)));
  kvddSetAntialiasing(surface, g.pick(0, 3) == 0);
  kvddSelectWriters(surface);
}

void pushRandomClip(KvddSurfaceRender& render, Generator& g) {
  if (g.pick(0, 3) == 0) {
    const auto points = g.points<KvddPoint>(size_t(g.pick(0, 8)));
    render.pushClipPolygons(std::span<const KvddPoint>(points), g.counts(points.size()));
  } else if (g.pick(0, 5) == 0) {
    const auto points = g.points<KvddPointD>(size_t(g.pick(0, 8)));
    render.pushClipPolygons(std::span<const KvddPointD>(points), g.counts(points.size()));
  } else {
    const int32_t left = g.pick(-10, 70), top = g.pick(-10, 50);
    render.pushClipRect(left, top, left + g.pick(-5, 60), top + g.pick(-5, 60));
  }
}

TEST(RasterRobustness, MillionRandomPrimitivesStayInsideTheClip) {
  const char* text = std::getenv("KV_RASTER_SEED");
  const uint32_t seed = text ? uint32_t(std::strtoul(text, nullptr, 10)) : 424242u;
  Generator g(seed);
  RasterCanvas canvas(61, 47, 0x123456);
  KvddSelfDrawRenderLine line(canvas.render);
  line.beginDraw(nullptr);
  constexpr int kBatches = 1000;
  constexpr int kPerBatch = 1000;
  for (int batch = 0; batch < kBatches; ++batch) {
    randomState(line, canvas.surface, g);
    const std::vector<uint32_t> before = canvas.snapshot();
    pushRandomClip(line, g);
    const KvddRasterSurface& s = canvas.surface;
    const KvddRect outer{s.clipLeft, s.clipTop, s.clipRight, s.clipBottom};
    const int depth = g.pick(0, 2);
    for (int i = 0; i < depth; ++i)
      pushRandomClip(line, g);
    for (int i = 0; i < kPerBatch; ++i) {
      if (i % 250 == 249)
        randomState(line, canvas.surface, g);
      drawOne(line, g);
    }
    if (g.pick(0, 1))
      line.popClipAll();
    else
      for (int i = 0; i <= depth; ++i)
        line.popClip();
    ASSERT_TRUE(canvas.guardIntact()) << "seed " << seed << " batch " << batch;
    const std::vector<uint32_t> after = canvas.snapshot();
    for (int32_t y = 0; y < canvas.height(); ++y)
      for (int32_t x = 0; x < canvas.width(); ++x) {
        const bool inside = x >= outer.left && x <= outer.right && y >= outer.top && y <= outer.bottom;
        const size_t index = size_t(y) * size_t(canvas.width()) + size_t(x);
        ASSERT_TRUE(inside || before[index] == after[index])
            << "seed " << seed << " batch " << batch << " changed " << x << "," << y << " outside the clip";
      }
    ASSERT_EQ(canvas.render.clipDepth(), 0u);
  }
  line.endDraw();
}

}  // namespace

namespace {

// Before its device binds a buffer a surface has no pixels at all; drawing must not reach for them.
TEST(RasterRobustness, UnboundSurfaceDrawsNothing) {
  Generator g(77);
  KvddRasterSurface surface;
  KvddSelfDrawRender render(surface);
  KvddSelfDrawRenderLine line(render);
  line.beginDraw(nullptr);
  for (int i = 0; i < 20000; ++i) {
    if (i % 100 == 0) {
      randomState(line, surface, g);
      pushRandomClip(line, g);
    }
    drawOne(line, g);
    if (i % 100 == 99)
      line.popClipAll();
  }
  EXPECT_EQ(render.clipDepth(), 0u);
}

}  // namespace
