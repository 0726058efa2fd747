// A million seeded random primitives through the software render and its wide-line render: huge, negative, NaN and
// infinite coordinates, empty and one-point polygons, every raster mode, translucency, highlight styles, nested
// rectangle and polygon clips, on canvases of 1 x 1 to 256 x 3. Nothing may fault, nothing may be written outside
// the buffer, and no pixel outside the clip or outside a primitive's own box may change.
#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>

#include "RasterCanvas.h"
#include "pixels/raster/KvddSelfDrawRenderLine.h"

namespace {

class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  int32_t pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }

  // Per primitive: every coordinate of the next primitive is moved by the same far amount, so that the whole
  // primitive lies off the surface, where a coordinate that wrapped modulo 2^32 would land back on it.
  void chooseShift() {
    const double shifts[] = {4294967296.0, -4294967296.0, 4e8, -4e8, 2147483648.0, 8589934592.0 + 3};
    const int32_t kind = pick(0, 15);
    shiftD_ = kind < 6 ? shifts[kind] : 0.0;
    shift_ = kind == 6 ? 400000000 : kind == 7 ? -400000000 : 0;
  }
  bool shifted() const { return shiftD_ != 0.0 || shift_ != 0; }
  bool integerShift() const { return shift_ != 0; }
  void clearShift() { shiftD_ = 0.0, shift_ = 0; }

  // A shifted primitive takes its coordinates from near the surface only, so that all of it stays far off.
  double coordinateD() {
    if (shiftD_ != 0.0)
      return shiftD_ + (pick(0, 7) == 0 ? std::ldexp(1.0, -pick(20, 1070)) : pick(-30, 100));
    return shift_ != 0 ? 0.0 : rawCoordinateD();
  }
  int32_t coordinate() {
    if (shift_ != 0)
      return int32_t(shift_ + pick(-30, 100));
    return shiftD_ != 0.0 ? 0 : rawCoordinate();
  }

  double rawCoordinateD() {
    switch (pick(0, 16)) {
      case 16:
        return (pick(0, 1) ? 1 : -1) * std::ldexp(1.0, -pick(20, 1070));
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

  int32_t rawCoordinate() {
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

  double shiftD_ = 0.0;
  int64_t shift_ = 0;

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

// Where a primitive may draw: the box of its coordinates; `finite` is false when one of them is not.
struct Footprint {
  bool finite = true;
  bool farOff = false;  // wholly off the surface, a long way
  int kind = 0;         // which primitive, for the failure message
  bool integers = false;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;

  template <class Point>
  void add(const Point& p) {
    const double x = double(p.x), y = double(p.y);
    finite = finite && std::isfinite(x) && std::isfinite(y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  template <class Point>
  void add(const std::vector<Point>& points) {
    for (const Point& p : points)
      add(p);
  }
};

template <class Point>
Point pointOf(Generator& g) {
  if constexpr (std::is_same_v<Point, KvddPoint>)
    return {g.coordinate(), g.coordinate()};
  else
    return {g.coordinateD(), g.coordinateD()};
}

// Draws one random primitive of integer or double coordinates and says where it may draw.
template <class Point>
Footprint drawOneOf(KvddSurfaceRender& render, Generator& g) {
  Footprint footprint;
  auto points = [&](size_t count) {
    std::vector<Point> result(count);
    for (Point& p : result)
      p = pointOf<Point>(g);
    footprint.add(result);
    return result;
  };
  using Span = std::span<const Point>;
  footprint.kind = g.pick(0, 9);
  footprint.integers = std::is_same_v<Point, KvddPoint>;
  switch (footprint.kind) {
    case 0: {
      const auto p = points(2);
      render.drawLine(p[0].x, p[0].y, p[1].x, p[1].y);
      break;
    }
    case 1:
      render.drawPolyline(Span(points(g.vertexCount())));
      break;
    case 2: {
      const auto p = points(1);
      render.drawPoint(p[0].x, p[0].y);
      break;
    }
    case 3:
      render.fillPolygon(Span(points(g.vertexCount())));
      break;
    case 4: {
      const Point corner = pointOf<Point>(g), size = pointOf<Point>(g);
      footprint.add(corner);
      // The integer form fills up to x + width - 1; the double form rounds x + width.
      using Value = decltype(corner.x);
      footprint.add(KvddPointD{double(corner.x) + double(size.x), double(corner.y) + double(size.y)});
      render.fillRect(corner.x, corner.y, Value(size.x), Value(size.y));
      break;
    }
    case 5: {
      const auto p = points(3);
      render.fillTriangle(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
      break;
    }
    case 6: {
      const auto p = points(g.vertexCount());
      render.fillPolyPolygon(Span(p), g.counts(p.size()));
      break;
    }
    case 7:
      render.drawPolygon(Span(points(g.vertexCount())), g.pick(0, 1) == 1);
      break;
    case 8: {
      const auto p = points(g.vertexCount());
      render.drawPolyPolyline(Span(p), g.counts(p.size()));
      break;
    }
    default:
      render.drawPoints(Span(points(g.vertexCount())));
      break;
  }
  return footprint;
}

Footprint drawOne(KvddSurfaceRender& render, Generator& g) {
  g.chooseShift();
  // An integer shift goes with integer coordinates, a double one with doubles.
  const bool integers = g.shifted() ? g.integerShift() : g.pick(0, 1) == 1;
  Footprint footprint = integers ? drawOneOf<KvddPoint>(render, g) : drawOneOf<KvddPointD>(render, g);
  footprint.farOff = g.shifted();
  g.clearShift();
  return footprint;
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

// The first pixel that changed outside the allowed rectangle, or none.
std::optional<std::pair<int32_t, int32_t>> changedOutside(const RasterCanvas& canvas, const uint32_t* before,
                                                          const uint32_t* after, const KvddRect& allowed) {
  for (int32_t y = 0; y < canvas.height(); ++y)
    for (int32_t x = 0; x < canvas.width(); ++x) {
      const size_t index = size_t(y) * size_t(canvas.width()) + size_t(x);
      const bool inside = x >= allowed.left && x <= allowed.right && y >= allowed.top && y <= allowed.bottom;
      if (!inside && before[index] != after[index])
        return std::pair{x, y};
    }
  return std::nullopt;
}

// The pixels a finite primitive may touch: its box widened by its line weight and a pixel of rounding, as integers
// that cannot overflow.
KvddRect allowedBox(const Footprint& f, int32_t weight) {
  const double margin = double(std::max(weight, 0)) + 1.0;
  auto edge = [](double v) { return int32_t(std::clamp(v, -1e9, 1e9)); };
  return {edge(std::floor(f.minX - margin)), edge(std::floor(f.minY - margin)), edge(std::ceil(f.maxX + margin)),
          edge(std::ceil(f.maxY + margin))};
}

// Canvases from one pixel to 256 x 3, and now and then a larger one where the clips have room.
std::pair<int32_t, int32_t> canvasSize(Generator& g) {
  switch (g.pick(0, 9)) {
    case 0:
      return {1, 1};
    case 1:
      return {61, 47};
    case 2:
      return {256, 3};
    default:
      return {g.pick(1, 256), g.pick(1, 3)};
  }
}

// Each primitive is checked on its own: no pixel outside the clip changes, none outside the box of a finite
// primitive widened by its weight, and none at all for a primitive wholly off the surface. After each batch of
// clips is popped, no pixel outside the outermost clip has changed. Every failure names the seed (KV_RASTER_SEED
// replays it) and the batch.
TEST(RasterRobustness, MillionRandomPrimitivesStayInsideTheClipAndTheirBox) {
  const char* text = std::getenv("KV_RASTER_SEED");
  const uint32_t seed = text ? uint32_t(std::strtoul(text, nullptr, 10)) : 424242u;
  Generator g(seed);
  constexpr int kBatches = 1000;
  constexpr int kPerBatch = 1000;
  std::vector<uint32_t> before, previous;
  for (int batch = 0; batch < kBatches; ++batch) {
    const auto size = canvasSize(g);
    const int32_t width = size.first, height = size.second;
    RasterCanvas canvas(width, height, 0x123456);
    KvddSelfDrawRenderLine line(canvas.render);
    line.beginDraw(nullptr);
    randomState(line, canvas.surface, g);
    before = canvas.snapshot();
    pushRandomClip(line, g);
    const KvddRasterSurface& s = canvas.surface;
    const KvddRect outer{s.clipLeft, s.clipTop, s.clipRight, s.clipBottom};
    const int depth = g.pick(0, 2);
    for (int i = 0; i < depth; ++i)
      pushRandomClip(line, g);
    for (int i = 0; i < kPerBatch; ++i) {
      if (i % 250 == 249)
        randomState(line, canvas.surface, g);
      previous = canvas.snapshot();
      const KvddRect clip{s.clipLeft, s.clipTop, s.clipRight, s.clipBottom};
      const Footprint footprint = drawOne(line, g);
      const std::vector<uint32_t> now = canvas.snapshot();
      if (now == previous)
        continue;
      const auto where = [&](const char* what, std::pair<int32_t, int32_t> at) {
        return ::testing::Message() << "seed " << seed << " batch " << batch << " primitive " << i << " on "
                                    << width << "x" << height << " changed " << at.first << "," << at.second
                                    << " outside " << what;
      };
      if (const auto at = changedOutside(canvas, previous.data(), now.data(), clip))
        FAIL() << where("the clip", *at);
      if (footprint.finite)
        if (const auto at = changedOutside(canvas, previous.data(), now.data(), allowedBox(footprint, line.lineWeight())))
          FAIL() << where("the primitive's box", *at) << " [" << footprint.minX << "," << footprint.minY << " .. "
               << footprint.maxX << "," << footprint.maxY << "] weight " << line.lineWeight() << " kind "
               << footprint.kind << (footprint.integers ? " in integers" : " in doubles");
      if (footprint.farOff)
        FAIL() << where("the surface: the primitive lies far off it", {0, 0});
    }
    if (g.pick(0, 1))
      line.popClipAll();
    else
      for (int i = 0; i <= depth; ++i)
        line.popClip();
    ASSERT_TRUE(canvas.guardIntact()) << "seed " << seed << " batch " << batch;
    const std::vector<uint32_t> after = canvas.snapshot();
    if (const auto at = changedOutside(canvas, before.data(), after.data(), outer))
      FAIL() << "seed " << seed << " batch " << batch << " changed " << at->first << "," << at->second
             << " outside the clip";
    ASSERT_EQ(canvas.render.clipDepth(), 0u);
    line.endDraw();
  }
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
