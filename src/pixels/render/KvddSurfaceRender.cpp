// Default operations of the surface-render interface, built on its polyline and polygon primitives.
#include "pixels/render/KvddSurfaceRender.h"

#include <cmath>

namespace {

// Two floating points are the same vertex when they lie within the global point tolerance.
constexpr double kPointTolerance = 1e-10;

// Computed ends may differ by rounding noise, so a distance up to and including the tolerance
// counts as equal; an exact test would add a tiny closing edge.
bool samePoint(const KvddPointD& a, const KvddPointD& b) { return std::hypot(a.x - b.x, a.y - b.y) <= kPointTolerance; }

bool samePoint(const KvddPoint& a, const KvddPoint& b) { return a == b; }

// The span's type picks the samePoint overload: tolerance for floating points, equality for
// pixels. For (0,0), (4,0), (4,3) with close set, the first polyline makes two edges and a second
// one draws (4,3) to (0,0), which spares copying the list to append a point.
template <class Point>
bool drawOutline(KvddSurfaceRender& render, std::span<const Point> points, bool close) {
  if (!render.drawPolyline(points))
    return false;
  // The size test has to come first, since back() and front() need a nonempty span. Two points are
  // left alone because their closing edge would run back over the one just drawn.
  if (!close || points.size() < 3 || samePoint(points.back(), points.front()))
    return true;
  const Point closing[2] = {points.back(), points.front()};
  return render.drawPolyline(std::span<const Point>(closing));
}

// Walks the parts of a point list by their counts; a part that would run past the points ends the walk.
template <class Point, class PartOp>
void forEachPart(std::span<const Point> points, std::span<const int32_t> counts, PartOp op) {
  size_t start = 0;
  for (int32_t count : counts) {
    // start stays within points.size(), so the subtraction cannot wrap, and the sign test precedes
    // the cast, which would turn a negative count into a huge one. With 5 points and counts 3 and
    // 4, the first part takes points 0 to 2, then 4 exceeds the remaining 2 and the walk ends. A
    // negative count ends it too, unlike in KvddPixelOutput2d::polyPolygon, where it marks a hole.
    if (count < 0 || size_t(count) > points.size() - start)
      return;
    op(points.subspan(start, size_t(count)));
    start += size_t(count);
  }
}

}  // namespace

KvddSurfaceRender::~KvddSurfaceRender() = default;

// A point is a polyline with two equal ends, so the render's drawPolyline has to make a mark for
// zero length. The array lives only as long as this call: a render that keeps drawing back must
// copy the points.
bool KvddSurfaceRender::drawPoint(double x, double y) {
  const KvddPointD twice[2] = {{x, y}, {x, y}};
  return drawPolyline(std::span<const KvddPointD>(twice));
}

bool KvddSurfaceRender::drawPoint(int32_t x, int32_t y) {
  const KvddPoint twice[2] = {{x, y}, {x, y}};
  return drawPolyline(std::span<const KvddPoint>(twice));
}

bool KvddSurfaceRender::drawLine(double x1, double y1, double x2, double y2) {
  const KvddPointD ends[2] = {{x1, y1}, {x2, y2}};
  return drawPolyline(std::span<const KvddPointD>(ends));
}

bool KvddSurfaceRender::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const KvddPoint ends[2] = {{x1, y1}, {x2, y2}};
  return drawPolyline(std::span<const KvddPoint>(ends));
}

// The first corner is repeated to close the contour: a 4 by 3 rectangle at (10, 20) runs through
// (14, 20), (14, 23) and (10, 23) back to (10, 20).
bool KvddSurfaceRender::fillRect(double x, double y, double width, double height) {
  const KvddPointD corners[5] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}, {x, y}};
  return fillPolygon(std::span<const KvddPointD>(corners));
}

bool KvddSurfaceRender::fillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const KvddPoint corners[5] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}, {x, y}};
  return fillPolygon(std::span<const KvddPoint>(corners));
}

bool KvddSurfaceRender::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  const KvddPointD corners[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}};
  return fillPolygon(std::span<const KvddPointD>(corners));
}

bool KvddSurfaceRender::fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  const KvddPoint corners[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}};
  return fillPolygon(std::span<const KvddPoint>(corners));
}

bool KvddSurfaceRender::drawPolygonOutline(std::span<const KvddPointD> points, bool close) {
  return drawOutline(*this, points, close);
}

bool KvddSurfaceRender::drawPolygonOutline(std::span<const KvddPoint> points, bool close) {
  return drawOutline(*this, points, close);
}

bool KvddSurfaceRender::drawPolygon(std::span<const KvddPointD> points, bool filled) {
  return filled ? fillPolygon(points) : drawPolygonOutline(points, true);
}

bool KvddSurfaceRender::drawPolygon(std::span<const KvddPoint> points, bool filled) {
  return filled ? fillPolygon(points) : drawPolygonOutline(points, true);
}

bool KvddSurfaceRender::drawPoints(std::span<const KvddPointD> points) {
  for (const KvddPointD& point : points)
    drawPoint(point.x, point.y);
  return true;
}

bool KvddSurfaceRender::drawPoints(std::span<const KvddPoint> points) {
  for (const KvddPoint& point : points)
    drawPoint(point.x, point.y);
  return true;
}

// The answers of the single parts are dropped, so true does not tell the caller that each part was
// drawn.
bool KvddSurfaceRender::drawPolyPolyline(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  forEachPart(points, counts, [this](std::span<const KvddPointD> part) { drawPolyline(part); });
  return true;
}

bool KvddSurfaceRender::drawPolyPolyline(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  forEachPart(points, counts, [this](std::span<const KvddPoint> part) { drawPolyline(part); });
  return true;
}

bool KvddSurfaceRender::fillPolyPolygon(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  forEachPart(points, counts, [this](std::span<const KvddPointD> part) { fillPolygon(part); });
  return true;
}

bool KvddSurfaceRender::fillPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  forEachPart(points, counts, [this](std::span<const KvddPoint> part) { fillPolygon(part); });
  return true;
}

// A render without a fill of its own by the even-odd rule fills by the nonzero one, as its fillPolyPolygon does.
bool KvddSurfaceRender::fillPolyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                              KvddFillRule) {
  // This is a virtual call, so a render that overrides fillPolyPolygon but not this method gets
  // its own fill here, whatever rule was asked for.
  return fillPolyPolygon(points, counts);
}

void KvddSurfaceRender::setXorMode(bool) {}

void KvddSurfaceRender::flushPending() {}
