// Dots, capsules, arcs and the outline pieces of wide polylines, in integer and double precision.
#include "pixels/raster/KvddWideLineOutline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Used for double points only; integer points must match exactly.
constexpr double kPointTolerance = 1e-10;

// Integer points are the centre plus a rounded offset, kept within 32 bits for pens far off the surface.
KvddPoint offsetPoint(KvddPoint c, double dx, double dy) {
  // The offset is clamped before rounding and NaN counts as 0. The sum is taken in 64 bits because
  // it can leave the 32-bit range: 2,000,000,000 plus 1e9 is 3,000,000,000, which is then held at
  // INT32_MAX.
  auto add = [](int32_t base, double offset) {
    const double clamped = std::clamp(offset, -1e9, 1e9);
    const int64_t sum = int64_t(base) + kvddRound(std::isnan(clamped) ? 0.0 : clamped);
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  };
  return {add(c.x, dx), add(c.y, dy)};
}

KvddPointD offsetPoint(KvddPointD c, double dx, double dy) { return {c.x + dx, c.y + dy}; }

bool samePoint(KvddPoint a, KvddPoint b) { return a == b; }

bool samePoint(KvddPointD a, KvddPointD b) { return std::hypot(a.x - b.x, a.y - b.y) <= kPointTolerance; }

template <class Point>
double angleOf(Point a, Point b) {
  // Each coordinate becomes a double before the subtraction, since the difference of two 32-bit
  // integers can overflow. The angle lies within -pi to pi, and is 0 for two equal integer points.
  return std::atan2(double(b.y) - double(a.y), double(b.x) - double(a.x));
}

template <class Point>
int32_t dot(Point c, double r, Point* out) {
  // The 2n points are spread evenly and the first is not repeated at the end. With n = 2 they lie
  // at 0, 90, 180 and 270 degrees.
  const int32_t n = kvddCircleSteps(r);
  const double step = kPi / n;
  for (int32_t i = 0; i < 2 * n; ++i)
    out[i] = offsetPoint(c, std::cos(i * step) * r, std::sin(i * step) * r);
  return 2 * n;
}

template <class Point>
int32_t capsule(Point p0, Point p1, double r, Point* out) {
  const int32_t n = kvddCircleSteps(r);
  const double step = kPi / n;
  // Starts at the normal of the segment. For a line pointing along 0 degrees, the half circle at
  // p0 runs from 90 to 270, behind the line, and the one at p1 from 270 to 450, ahead of it.
  const double a0 = angleOf(p0, p1) + kPi / 2;
  int32_t count = 0;
  for (int32_t i = 0; i <= n; ++i)
    out[count++] = offsetPoint(p0, std::cos(a0 + i * step) * r, std::sin(a0 + i * step) * r);
  // Step n is used at both ends: the two points share one offset, which makes the long side
  // parallel to the segment. That gives 2n + 2 points, 182 for n = 90.
  for (int32_t i = n; i <= 2 * n; ++i)
    out[count++] = offsetPoint(p1, std::cos(a0 + i * step) * r, std::sin(a0 + i * step) * r);
  return count;
}

template <class Point>
int32_t arc(Point c, double r, double a0, double a1, Point* out) {
  const double step = kPi / kvddCircleSteps(r);
  // One more than the whole steps that fit, so a span of 45 degrees with 90-degree steps gives 1
  // part and 2 points.
  const double steps = std::floor((a1 - a0) / step) + 1;
  // A NaN or infinite count must not reach the integer conversion. The cap of 63 parts keeps an
  // arc to 64 points, so a join with its vertex needs 65.
  const int32_t k = std::isfinite(steps) ? int32_t(std::clamp(steps, 1.0, 63.0)) : 1;
  for (int32_t i = 0; i <= k; ++i) {
    // Dividing the span itself by k puts the last point on a1, whatever the step size was.
    const double a = a0 + i * (a1 - a0) / k;
    out[i] = offsetPoint(c, std::cos(a) * r, std::sin(a) * r);
  }
  return k + 1;
}

template <class Point>
void widePolyline(std::span<const Point> P, double r, KvddPieceSink<Point>& sink) {
  const size_t n = P.size();
  if (n < 1)
    return;
  Point buffer[kKvddMaxPiecePoints];
  auto emit = [&](int32_t count) { sink.piece(std::span<const Point>(buffer, size_t(count))); };

  // Skips repeated points at the start, so that the segment leaving first has a direction.
  size_t first = 0;
  while (first + 1 < n && samePoint(P[first], P[first + 1]))
    ++first;
  // Finds the end of the last real segment. For A A B C C, first is 1 and last is 3; when all
  // points coincide, last stays equal to first.
  size_t last = first;
  for (size_t i = n - 1; i > first; --i) {
    if (!samePoint(P[i], P[i - 1])) {
      last = i;
      break;
    }
  }
  // A single point or a single distinct segment is one piece on its own.
  if (first == last) {
    emit(dot(P[first], r, buffer));
    return;
  }
  if (last == first + 1) {
    emit(capsule(P[first], P[first + 1], r, buffer));
    return;
  }
  {
    // A closed line has no caps. Its seam gets a join instead, with the final segment as the
    // incoming direction.
    const bool closed = samePoint(P[first], P[last]);
    double prev;
    size_t joinStart;
    if (closed) {
      prev = angleOf(P[last - 1], P[last]);
      joinStart = first;
    } else {
      prev = angleOf(P[first], P[first + 1]);
      emit(arc(P[first], r, prev + kPi / 2, prev + 3 * kPi / 2, buffer));
      joinStart = first + 1;
    }
    for (size_t v = joinStart; v < last; ++v) {
      // A repeated point has no direction; skipping it keeps prev, so the join is made at the next
      // real turn.
      if (samePoint(P[v], P[v + 1]))
        continue;
      const double a = angleOf(P[v], P[v + 1]);
      // Brings the new direction to within one full turn after prev, so a difference above pi
      // means a turn towards smaller angles.
      const double unwrapped = a < prev ? a + 2 * kPi : a;
      double from, to;
      if (unwrapped - prev > kPi) {
        from = a + kPi / 2;
        to = prev + kPi / 2;
      } else {
        from = prev - kPi / 2;
        to = a - kPi / 2;
      }
      // For prev = 170 and a = -170 degrees, unwrapped is 190, from is 80 and to is -260; adding
      // 360 gives an arc from 80 to 100, the 20 degrees of the turn.
      if (to < from)
        to += 2 * kPi;
      // A pie slice on the outer side of the turn: the vertex, then the arc around it.
      buffer[0] = P[v];
      emit(1 + arc(P[v], r, from, to, buffer + 1));
      prev = a;
    }
    if (!closed) {
      const double e = angleOf(P[last - 1], P[last]);
      emit(arc(P[last], r, e - kPi / 2, e + kPi / 2, buffer));
    }
  }
  // Runs over the whole input, not just first to last, so repeated points also emit a
  // quadrilateral, one with no length.
  for (size_t i = 0; i + 1 < n; ++i) {
    const double normal = angleOf(P[i], P[i + 1]) + kPi / 2;
    const double ox = r * std::cos(normal);
    const double oy = r * std::sin(normal);
    buffer[0] = offsetPoint(P[i], -ox, -oy);
    buffer[1] = offsetPoint(P[i], ox, oy);
    buffer[2] = offsetPoint(P[i + 1], ox, oy);
    buffer[3] = offsetPoint(P[i + 1], -ox, -oy);
    emit(4);
  }
}

}  // namespace

int32_t kvddCircleSteps(double radius) {
  struct Row {
    double limit;
    int32_t steps;
  };
  static constexpr Row kRows[] = {{2.1, 2},    {3.6, 4},    {5.1, 5},    {8.1, 6},   {12.1, 8},
                                  {15.1, 9},   {18.6, 10},  {25.1, 12},  {40.1, 18}, {70.1, 20},
                                  {120.1, 30}, {180.1, 36}, {240.1, 45}, {300.1, 60}};
  // Rows must stay in ascending order, as the first limit not below the radius wins: 0.99 gives 2
  // steps, 2.49 gives 4.
  for (const Row& row : kRows)
    if (row.limit >= radius)
      return row.steps;
  // Radii above 300.1 end here, and so does NaN. A larger value would also need a larger
  // kKvddMaxPiecePoints.
  return 90;
}

int32_t kvddDot(KvddPoint centre, double radius, KvddPoint* out) { return dot(centre, radius, out); }
int32_t kvddDot(KvddPointD centre, double radius, KvddPointD* out) { return dot(centre, radius, out); }
int32_t kvddCapsule(KvddPoint p0, KvddPoint p1, double radius, KvddPoint* out) { return capsule(p0, p1, radius, out); }
int32_t kvddCapsule(KvddPointD p0, KvddPointD p1, double radius, KvddPointD* out) {
  return capsule(p0, p1, radius, out);
}
int32_t kvddArc(KvddPoint centre, double radius, double a0, double a1, KvddPoint* out) {
  return arc(centre, radius, a0, a1, out);
}
int32_t kvddArc(KvddPointD centre, double radius, double a0, double a1, KvddPointD* out) {
  return arc(centre, radius, a0, a1, out);
}

// Both precisions run the same template; only samePoint and offsetPoint differ with the point
// type.
void kvddWidePolylineOutline(std::span<const KvddPoint> points, double radius, KvddPieceSink<KvddPoint>& sink) {
  widePolyline(points, radius, sink);
}

void kvddWidePolylineOutlineD(std::span<const KvddPointD> points, double radius, KvddPieceSink<KvddPointD>& sink) {
  widePolyline(points, radius, sink);
}
