// The pixel-space selectors and their primitive tests. Index: the point-segment tests, segment intersection, the
// point-in-box and point-in-polygon tests, the four selectors, the factory.
#include "metafile/select/KvMfGeometrySelector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "util/KvNumbers.h"

namespace {

using GeoSelect::KvMfBaseSelector;

// Pixel rounding: nearest, ties to even (the default floating-point rounding).
bool samePixel(KvddPointD a, KvddPointD b) {
  return kvRoundHalfEven(a.x) == kvRoundHalfEven(b.x) && kvRoundHalfEven(a.y) == kvRoundHalfEven(b.y);
}
double distance(KvddPointD a, KvddPointD b) { return std::hypot(a.x - b.x, a.y - b.y); }
double squaredDistance(KvddPointD a, KvddPointD b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}
double cross(KvddPointD origin, KvddPointD a, KvddPointD b) {
  return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

// The narrowing of a computed crossing to integer pixels: half away from zero, saturating.
int32_t toPixel(double value) {
  const double rounded = std::round(value);
  if (!(rounded > double(std::numeric_limits<int32_t>::min())))
    return std::numeric_limits<int32_t>::min();
  if (rounded >= double(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return int32_t(rounded);
}

// Ends within sqrt(1.95) pixels of a segment end count as that end in the coarse test.
constexpr double kCoarseEndSquared = 1.95;
constexpr double kParallelDeterminant = 1e-6;
constexpr double kBorderBand = 1e-10;
constexpr double kScanTolerance = 1e-10;
// The selectors' tolerances in pixels: the collinearity and length error of the point-segment tests, and the
// per-axis distance from an end of the precise test, of the coarse one and of the others.
constexpr double kLineTolerance = 1e-6;
constexpr double kPreciseEndTolerance = 1e-6;
constexpr double kCoarseEndTolerance = 0.5;
constexpr double kEndTolerance = 0.001;
// The direction of the crossing ray of the point-in-polygon test. Any fixed direction gives the same answer for
// every run; one that is not axis-aligned rarely passes exactly through the vertices of drawn geometry, and the
// vertex rule below counts those that it does pass correctly.
constexpr KvddPointD kRayStep{137.0, 161.0};

}  // namespace

namespace GeoSelect {

int32_t KvMfBaseSelector::kvMfPointSegmentHit(KvddPointD p, KvddPointD a, KvddPointD b) const {
  if (samePixel(p, a))
    return kAtStart;
  if (samePixel(p, b))
    return kAtEnd;
  if (samePixel(a, b))
    return kOffLine;
  const double t = m_lineTolerance;
  if (std::fabs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) > t)
    return kOffLine;
  const double length = distance(a, b);
  const double toA = distance(p, a);
  const double toB = distance(p, b);
  if (std::fabs(toA + toB - length) <= t)
    return kBetween;
  if (std::fabs(toA + length - toB) <= t)
    return kBeforeStart;
  if (std::fabs(toB + length - toA) <= t)
    return kAfterEnd;
  return kOffLine;
}

int32_t KvMfBaseSelector::kvMfPointSegmentHitPrecise(KvddPointD p, KvddPointD a, KvddPointD b, bool coarse) const {
  const double e = m_pointTolerance;
  if (coarse) {
    if (squaredDistance(p, a) < kCoarseEndSquared)
      return kAtStart;
    if (squaredDistance(p, b) < kCoarseEndSquared)
      return kAtEnd;
  } else {
    if (std::fabs(p.x - a.x) < e && std::fabs(p.y - a.y) < e)
      return kAtStart;
    if (std::fabs(p.x - b.x) < e && std::fabs(p.y - b.y) < e)
      return kAtEnd;
  }
  const double global = KvGeContext::gTol.equalPoint();
  if (samePixel(a, b) && std::fabs(a.x - b.x) <= global && std::fabs(a.y - b.y) <= global)
    return kOffLine;
  const double t = m_lineTolerance;
  const double length = distance(a, b);
  const double toA = distance(p, a);
  const double toB = distance(p, b);
  if (std::fabs(cross(a, b, p)) > t * length * toA)
    return kOffLine;
  if (t > toA)
    return kAtStart;
  if (t > toB)
    return kAtEnd;
  if (t > length)
    return kOffLine;
  if (std::fabs(toA + toB - length) <= t)
    return kBetween;
  if (std::fabs(toA + length - toB) <= t)
    return kBeforeStart;
  if (std::fabs(toB + length - toA) <= t)
    return kAfterEnd;
  return kOffLine;
}

int32_t KvMfBaseSelector::kvMfSegmentsIntersect(KvddPointD p1, KvddPointD p2, KvddPointD q1, KvddPointD q2,
                                                KvddPointD& x, bool coarse) const {
  const double det = (q1.x - q2.x) * (p2.y - p1.y) - (q2.y - q1.y) * (p1.x - p2.x);
  if (std::fabs(det) <= kParallelDeterminant) {
    for (const auto& [point, from, to] :
         {std::tuple{p1, q1, q2}, std::tuple{p2, q1, q2}, std::tuple{q1, p1, p2}, std::tuple{q2, p1, p2}}) {
      if (kvMfPointSegmentHit(point, from, to) >= 0) {
        x = point;
        return 1;
      }
    }
    return 0;
  }
  const double c1 = (p2.x - p1.x) * p1.y + (p1.y - p2.y) * p1.x;
  const double c2 = (q2.x - q1.x) * q1.y + (q1.y - q2.y) * q1.x;
  x.x = ((p1.x - p2.x) * c2 - (q1.x - q2.x) * c1) / det;
  x.y = ((q2.y - q1.y) * c1 - (p2.y - p1.y) * c2) / det;
  return kvMfPointSegmentHitPrecise(x, p1, p2, coarse) >= 0 && kvMfPointSegmentHitPrecise(x, q1, q2, coarse) >= 0 ? 1
                                                                                                                  : -1;
}

int32_t KvMfBaseSelector::kvMfPointInPolygonByRay(KvddPointD p, std::span<const KvddPointD> polygon,
                                                  bool boundaryOnly) const {
  const size_t n = polygon.size();
  if (n == 0)
    return -1;
  for (size_t i = 0; i < n; ++i) {
    if (kvMfPointSegmentHit(p, polygon[i], polygon[(i + 1) % n]) >= 0)
      return 0;
  }
  if (boundaryOnly)
    return -1;
  const double t = m_lineTolerance;
  const KvddPointD r{p.x + kRayStep.x, p.y + kRayStep.y};
  const auto side = [&](KvddPointD v) {
    const double c = cross(p, r, v);
    return std::fabs(c) <= 1e-10 ? 0 : (c > 0 ? 1 : -1);
  };
  int crossings = 0;
  for (size_t i = 0; i < n; ++i) {
    const KvddPointD prev = polygon[(i + n - 1) % n];
    const KvddPointD cur = polygon[i];
    const KvddPointD next = polygon[(i + 1) % n];
    if (squaredDistance(cur, prev) <= t)
      continue;
    KvddPointD x;
    const double det = (prev.x - cur.x) * (r.y - p.y) - (cur.y - prev.y) * (p.x - r.x);
    if (std::fabs(det) > kParallelDeterminant) {
      const double c1 = (r.x - p.x) * p.y + (p.y - r.y) * p.x;
      const double c2 = (cur.x - prev.x) * prev.y + (prev.y - cur.y) * prev.x;
      x.x = ((p.x - r.x) * c2 - (prev.x - cur.x) * c1) / det;
      x.y = ((cur.y - prev.y) * c1 - (r.y - p.y) * c2) / det;
      const int32_t onRay = kvMfPointSegmentHitPrecise(x, p, r, false);
      if (onRay != kBetween && onRay != kAfterEnd)
        continue;
      if (kvMfPointSegmentHitPrecise(x, prev, cur, false) < 0)
        continue;
    } else {
      const int32_t prevOnRay = kvMfPointSegmentHit(prev, p, r);
      const int32_t curOnRay = kvMfPointSegmentHit(cur, p, r);
      if (prevOnRay == kBetween || prevOnRay == kAfterEnd)
        x = prev;
      else if (curOnRay == kBetween || curOnRay == kAfterEnd)
        x = cur;
      else
        continue;
    }
    if (squaredDistance(cur, x) < t) {
      // The ray passes through the vertex: it crosses the boundary only when the neighbours lie on opposite sides.
      if (side(prev) * side(next) < 0)
        ++crossings;
    } else if (squaredDistance(prev, x) >= t) {
      ++crossings;
    }
  }
  return crossings % 2 == 1 ? 1 : -1;
}

int32_t KvMfBaseSelector::kvMfSegmentPolygonHit(KvddPointD a, KvddPointD b, std::span<const KvddPointD> polygon) const {
  const int32_t inA = kvMfPointInPolygonByRay(a, polygon, false);
  const int32_t inB = kvMfPointInPolygonByRay(b, polygon, false);
  if (inA >= 0)
    return inB >= 0 ? 1 : 0;
  if (inB >= 0)
    return 0;
  const size_t n = polygon.size();
  KvddPointD x;
  for (size_t k = 0; k < n; ++k) {
    if (kvMfSegmentsIntersect(a, b, polygon[(k + n - 1) % n], polygon[k], x, false) > 0)
      return 0;
  }
  return -1;
}

}  // namespace GeoSelect

namespace {

int32_t pointInSides(KvddPointD p, double minX, double maxX, double minY, double maxY) {
  if (p.x < minX - kBorderBand || p.x > maxX + kBorderBand || p.y < minY - kBorderBand || p.y > maxY + kBorderBand)
    return -1;
  if (p.x > minX + kBorderBand && p.x < maxX - kBorderBand && p.y > minY + kBorderBand && p.y < maxY - kBorderBand)
    return 1;
  return 0;
}

}  // namespace

int32_t kvMfPointInRect(KvddPointD p, KvddPointD c1, KvddPointD c2) {
  return pointInSides(p, std::min(c1.x, c2.x), std::max(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.y, c2.y));
}

int32_t kvMfPointInRect(KvddPointD p, const KvMfPickRect& rect) {
  return pointInSides(p, rect.minX, rect.maxX, rect.minY, rect.maxY);
}

namespace {

// The far-side test's margin in pixels. A crossing of the box's diagonals that the segment tests accept lies within
// sqrt(length * kHalfLengthTolerance) + kEndAllowance pixels of each of the two segments (the ellipse of their 1e-6
// length tolerance, or 0.001 per axis from an end), and their parallel case within 1.5 pixels of both: for lengths up
// to kFarSideLongest, 2 pixels clear of the segment's line leaves nothing for them to accept. Where neither diagonal is
// near parallel to the segment (both determinants above kSteepDeterminant, far above the parallel case's), a box
// point lies within the two ellipse widths of the line, and those plus kSteepSafety for rounding are clear enough,
// within kClearCoordinate pixels of the origin.
constexpr double kFarSideMargin = 2.0;
constexpr double kFarSideLongest = 1e5;
constexpr double kEndAllowance = 0.0015;
// Half the segment tests' length tolerance: the ellipse they accept around a segment is sqrt(length * this) wide.
constexpr double kHalfLengthTolerance = 5e-7;
constexpr double kSteepDeterminant = 1e-3;
constexpr double kSteepSafety = 0.01;
constexpr double kClearCoordinate = 1e6;

bool withinClearRange(KvddPointD p) { return std::fabs(p.x) <= kClearCoordinate && std::fabs(p.y) <= kClearCoordinate; }

// True when all four corners of the box lie farther than the margin on one side of the line through a and b, so
// that the segment crosses neither diagonal by any of the segment tests.
//
// Plainly: each corner's side is +1 beyond the margin on the left, -1 beyond it on the right, else 0, and the answer
// is whether all four sides are the same and not 0. The margin is never negative, so corners that do not all lie
// strictly on one side of the line answer false before the margin and its square roots are worked out; that is
// every segment that crosses the box.
bool cornersOnFarSide(KvddPointD a, KvddPointD b, const KvMfPickRect& rect) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  // The cross product is the signed distance from the line times the length.
  const auto cross = [&](double x, double y) { return dx * (y - a.y) - dy * (x - a.x); };
  const KvddPointD c1 = rect.corner1, c2 = rect.corner2;
  const double crosses[4] = {cross(c1.x, c1.y), cross(c2.x, c2.y), cross(c1.x, c2.y), cross(c2.x, c1.y)};
  const bool left = (crosses[0] > 0) & (crosses[1] > 0) & (crosses[2] > 0) & (crosses[3] > 0);
  const bool right = (crosses[0] < 0) & (crosses[1] < 0) & (crosses[2] < 0) & (crosses[3] < 0);
  if (!left && !right)
    return false;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double diagonal = rect.diagonals[0].length;
  if (!(length >= 1.0 && length <= kFarSideLongest && diagonal <= kFarSideLongest))
    return false;
  // The determinants of the segment with the two diagonals, (c1, c2) and ((c1.x, c2.y), (c2.x, c1.y)).
  const double ex = rect.diagonals[0].dx, ey = rect.diagonals[0].dy;
  const bool steep = std::fabs(dx * ey - dy * ex) > kSteepDeterminant &&
                     std::fabs(dx * -ey - dy * ex) > kSteepDeterminant && withinClearRange(a) && withinClearRange(b) &&
                     rect.cornersInClearRange;
  const double marginPixels =
      steep ? std::sqrt(length * kHalfLengthTolerance) + rect.diagonalEllipseWidth + 2 * kEndAllowance + kSteepSafety
            : kFarSideMargin;
  const double margin = marginPixels * length;
  if (left)
    return std::min({crosses[0], crosses[1], crosses[2], crosses[3]}) > margin;
  return std::max({crosses[0], crosses[1], crosses[2], crosses[3]}) < -margin;
}

// The margins of a clear crossing: at an angle whose sine exceeds kClearSine, more than kClearEndMargin pixels from
// the segment's ends and kClearCornerMargin pixels from the diagonal's, within kClearCoordinate pixels of the
// origin. There the intersection point that the segment tests compute lies within 1e-7 pixels of the true one, far
// inside their tolerances (1e-6 times the distance to the ends, at least 1e-6 and 5e-7 here).
constexpr double kClearSine = 1e-2;
constexpr double kClearEndMargin = 1.0;
constexpr double kClearCornerMargin = 0.5;

// True when the segment crosses a diagonal of the box clearly, so that the segment tests would accept the crossing
// whatever their rounding: a crossing segment is then decided without their square roots.
bool crossesDiagonalClearly(KvddPointD a, KvddPointD b, const KvMfPickRect& rect) {
  if (!withinClearRange(a) || !withinClearRange(b) || !rect.cornersInClearRange)
    return false;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 2 * kClearEndMargin && length <= kFarSideLongest))
    return false;
  for (const KvMfPickRect::Diagonal& d : rect.diagonals) {
    const KvddPointD q1 = d.from;
    const double ex = d.dx, ey = d.dy;
    const double diagonal = d.length;
    const double det = dx * ey - dy * ex;
    if (!(diagonal > 2 * kClearCornerMargin) || !(std::fabs(det) > kClearSine * length * diagonal))
      continue;
    // a + s (b - a) = q1 + u (q2 - q1), solved by cross products.
    const double wx = q1.x - a.x, wy = q1.y - a.y;
    const double s = (wx * ey - wy * ex) / det;
    const double u = (wx * dy - wy * dx) / det;
    if (s * length > kClearEndMargin && (1 - s) * length > kClearEndMargin && u * diagonal > kClearCornerMargin &&
        (1 - u) * diagonal > kClearCornerMargin)
      return true;
  }
  return false;
}

}  // namespace

KvMfPickRect KvMfPickRect::between(KvddPointD corner1, KvddPointD corner2) {
  KvMfPickRect rect;
  rect.corner1 = corner1;
  rect.corner2 = corner2;
  rect.minX = std::min(corner1.x, corner2.x);
  rect.maxX = std::max(corner1.x, corner2.x);
  rect.minY = std::min(corner1.y, corner2.y);
  rect.maxY = std::max(corner1.y, corner2.y);
  const KvddPointD ends[2][2] = {{corner1, corner2}, {{corner1.x, corner2.y}, {corner2.x, corner1.y}}};
  for (int k = 0; k < 2; ++k) {
    Diagonal& d = rect.diagonals[k];
    d.from = ends[k][0];
    d.to = ends[k][1];
    d.dx = d.to.x - d.from.x;
    d.dy = d.to.y - d.from.y;
    d.length = std::sqrt(d.dx * d.dx + d.dy * d.dy);
  }
  rect.cornersInClearRange = withinClearRange(corner1) && withinClearRange(corner2);
  rect.diagonalEllipseWidth = std::sqrt(rect.diagonals[0].length * kHalfLengthTolerance);
  return rect;
}

namespace {

int32_t segmentRectHit(const KvMfBaseSelector& tests, KvddPointD a, KvddPointD b, const KvMfPickRect& rect,
                       bool farSideTest) {
  const bool inA = kvMfPointInRect(a, rect) >= 0;
  const bool inB = kvMfPointInRect(b, rect) >= 0;
  if (inA && inB)
    return 1;
  if (inA || inB)
    return 0;
  const double minX = rect.minX - 1.0;
  const double maxX = rect.maxX + 1.0;
  const double minY = rect.minY - 1.0;
  const double maxY = rect.maxY + 1.0;
  if (std::max(a.x, b.x) < minX || std::min(a.x, b.x) > maxX || std::max(a.y, b.y) < minY || std::min(a.y, b.y) > maxY)
    return -1;
  // Most segments that reach this far pass beside the box, as a pick box's candidates do: one sign test of the
  // corners rejects them before the two intersections with their square roots.
  if (farSideTest && cornersOnFarSide(a, b, rect))
    return -1;
  if (farSideTest && crossesDiagonalClearly(a, b, rect))
    return 0;
  KvddPointD x;
  for (const KvMfPickRect::Diagonal& d : rect.diagonals) {
    if (tests.kvMfSegmentsIntersect(a, b, d.from, d.to, x, false) > 0)
      return 0;
  }
  return -1;
}

}  // namespace

int32_t kvMfSegmentRectHit(const KvMfBaseSelector& tests, KvddPointD a, KvddPointD b, const KvMfPickRect& rect) {
  return segmentRectHit(tests, a, b, rect, true);
}

int32_t kvMfSegmentRectHit(const KvMfBaseSelector& tests, KvddPointD a, KvddPointD b, KvddPointD c1, KvddPointD c2) {
  return segmentRectHit(tests, a, b, KvMfPickRect::between(c1, c2), true);
}

int32_t kvMfSegmentRectHitWith(const KvMfBaseSelector& tests, KvddPointD a, KvddPointD b, KvddPointD c1, KvddPointD c2,
                               bool farSideTest) {
  return segmentRectHit(tests, a, b, KvMfPickRect::between(c1, c2), farSideTest);
}

int32_t kvMfPointInPolygonByScan(KvddPointD p, std::span<const KvddPointD> polygon, double tolerance) {
  const size_t n = polygon.size();
  int crossings = 0;
  const double row = kvRoundHalfEven(p.y);
  for (size_t i = 0; i < n; ++i) {
    const KvddPointD vi = polygon[i];
    const KvddPointD vj = polygon[(i + 1) % n];
    if (kvRoundHalfEven(vi.y) == row) {
      if (samePixel(vi, p))
        return 0;
      if (kvRoundHalfEven(vj.y) == row) {
        if ((p.x - vj.x) * (p.x - vi.x) <= 0)
          return 0;
        continue;
      }
    }
    if (!((vi.y <= p.y && p.y < vj.y) || (vj.y <= p.y && p.y < vi.y)))
      continue;
    const double x = vi.x + (vj.x - vi.x) / (vj.y - vi.y) * (p.y - vi.y);
    if (x + tolerance > p.x) {
      if (p.x > x - tolerance)
        return 0;
      ++crossings;
    }
  }
  return crossings % 2 == 1 ? 1 : -1;
}

namespace GeoSelect {

// The point selector has the tolerances of the others: with none, a pick exactly on a vertex or an edge would be
// decided by rounding noise.
KvMfPointSelector::KvMfPointSelector(KvMfGeometrySelectorOwner* owner, KvddPointD point, bool areaSelection)
    : KvMfBaseSelector(owner, kLineTolerance, kEndTolerance), m_point(point), m_area(areaSelection) {}

int32_t KvMfPointSelector::selectPolyline(std::span<const KvddPointD> points) {
  if (points.size() < 2)
    return -1;
  const size_t last = points.size() - 2;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (samePixel(m_point, points[i]))
      return int32_t(i);
    const int32_t hit = kvMfPointSegmentHit(m_point, points[i], points[i + 1]);
    if (hit == kBetween || (hit == kAtEnd && i == last))
      return int32_t(i);
  }
  return -1;
}

int32_t KvMfPointSelector::selectPolygon(std::span<const KvddPointD> points) {
  return kvMfPointInPolygonByRay(m_point, points, boundaryOnly());
}

int32_t KvMfPointSelector::selectPoints(std::span<const KvddPointD> points) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (samePixel(m_point, points[i]))
      return int32_t(i);
  }
  return -1;
}

int32_t KvMfPointSelector::selectSegments(std::span<const KvddPointD> points) {
  for (size_t k = 0; 2 * k + 1 < points.size(); ++k) {
    const KvddPointD a = points[2 * k];
    const KvddPointD b = points[2 * k + 1];
    if (samePixel(m_point, a) || samePixel(m_point, b) || kvMfPointSegmentHit(m_point, a, b) == kBetween)
      return int32_t(k);
  }
  return -1;
}

int32_t KvMfPointSelector::selectArea(std::span<const KvddPointD> points) {
  return points.size() < 3 ? selectPolyline(points) : kvMfPointInPolygonByRay(m_point, points, false);
}

bool KvMfPointSelector::boundaryOnly() const { return !(m_area && kvMfIsAreaSelectableEntity()); }

KvMfRectSelector::KvMfRectSelector(KvMfGeometrySelectorOwner* owner, KvddPointD corner1, KvddPointD corner2,
                                   bool crossing, bool areaSelection)
    : KvMfBaseSelector(owner, kLineTolerance, kEndTolerance),
      m_rect(KvMfPickRect::between(corner1, corner2)),
      m_crossing(crossing),
      m_area(areaSelection) {}

int32_t KvMfRectSelector::crossingEdges(std::span<const KvddPointD> points, bool closed) const {
  for (size_t i = 1; i < points.size(); ++i) {
    if (kvMfSegmentRectHit(*this, points[i - 1], points[i], m_rect) >= 0)
      return int32_t(closed ? i : i - 1);
  }
  if (closed && points.size() > 1 && kvMfSegmentRectHit(*this, points.back(), points.front(), m_rect) >= 0)
    return int32_t(points.size() - 1);
  return -1;
}

int32_t KvMfRectSelector::selectPolyline(std::span<const KvddPointD> points) {
  if (!m_crossing) {
    for (const KvddPointD& p : points) {
      if (kvMfPointInRect(p, m_rect) < 0)
        return -1;
    }
    return 0;
  }
  if (points.size() == 1)
    return kvMfPointInRect(points[0], m_rect) >= 0 ? 0 : -1;
  return crossingEdges(points, false);
}

// selectPolyline of the two ends: a window wants both inside, a crossing the one segment touching.
int32_t KvMfRectSelector::selectSegment(KvddPointD from, KvddPointD to) {
  if (!m_crossing)
    return kvMfPointInRect(from, m_rect) >= 0 && kvMfPointInRect(to, m_rect) >= 0 ? 0 : -1;
  return kvMfSegmentRectHit(*this, from, to, m_rect) >= 0 ? 0 : -1;
}

int32_t KvMfRectSelector::selectPolygon(std::span<const KvddPointD> points) {
  if (!m_crossing)
    return selectPolyline(points);
  const int32_t edge = crossingEdges(points, true);
  if (edge >= 0)
    return edge;
  if (boundaryOnly())
    return -1;
  for (KvddPointD corner : {m_rect.corner1, KvddPointD{m_rect.corner2.x, m_rect.corner1.y}, m_rect.corner2,
                            KvddPointD{m_rect.corner1.x, m_rect.corner2.y}}) {
    if (kvMfPointInPolygonByRay(corner, points, false) >= 0)
      return 0;
  }
  return -1;
}

int32_t KvMfRectSelector::selectPoints(std::span<const KvddPointD> points) {
  if (!m_crossing)
    return selectPolyline(points);
  for (size_t i = 0; i < points.size(); ++i) {
    if (kvMfPointInRect(points[i], m_rect) >= 0)
      return int32_t(i);
  }
  return -1;
}

int32_t KvMfRectSelector::selectSegments(std::span<const KvddPointD> points) {
  if (!m_crossing)
    return selectPolyline(points);
  for (size_t k = 0; 2 * k + 1 < points.size(); ++k) {
    if (kvMfSegmentRectHit(*this, points[2 * k], points[2 * k + 1], m_rect) >= 0)
      return int32_t(k);
  }
  return -1;
}

int32_t KvMfRectSelector::selectArea(std::span<const KvddPointD> points) {
  if (!m_crossing || points.size() < 3)
    return selectPolygon(points);
  const int32_t edge = crossingEdges(points, true);
  if (edge >= 0)
    return edge;
  for (KvddPointD corner : {m_rect.corner1, KvddPointD{m_rect.corner2.x, m_rect.corner1.y}, m_rect.corner2,
                            KvddPointD{m_rect.corner1.x, m_rect.corner2.y}}) {
    if (kvMfPointInPolygonByRay(corner, points, false) >= 0)
      return 0;
  }
  return -1;
}

bool KvMfRectSelector::boundaryOnly() const { return !(m_area && kvMfIsAreaSelectableEntity()); }

KvMfPolygonSelector::KvMfPolygonSelector(KvMfGeometrySelectorOwner* owner, std::span<const KvddPointD> vertices,
                                         bool crossing)
    : KvMfBaseSelector(owner, kLineTolerance, kEndTolerance),
      m_vertices(vertices.begin(), vertices.end()),
      m_crossing(crossing) {}

// A segment is inside a (possibly concave) polygon when both ends are strictly inside and it crosses no edge:
// ends inside alone would accept a chord that leaves the polygon through a notch.
bool KvMfPolygonSelector::segmentInside(KvddPointD a, KvddPointD b) const {
  const size_t n = m_vertices.size();
  KvddPointD x;
  for (size_t k = 0; k < n; ++k) {
    if (kvMfSegmentsIntersect(a, b, m_vertices[k], m_vertices[(k + 1) % n], x, false) > 0)
      return false;
  }
  return true;
}

bool KvMfPolygonSelector::allInside(std::span<const KvddPointD> points) const {
  for (const KvddPointD& p : points) {
    if (kvMfPointInPolygonByScan(p, m_vertices, kScanTolerance) != 1)
      return false;
  }
  return true;
}

int32_t KvMfPolygonSelector::selectPolyline(std::span<const KvddPointD> points) {
  if (m_crossing) {
    if (points.size() < 2)
      return points.size() == 1 ? selectPoints(points) : -1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      if (kvMfSegmentPolygonHit(points[i], points[i + 1], m_vertices) >= 0)
        return int32_t(i);
    }
    return -1;
  }
  if (!allInside(points))
    return -1;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (!segmentInside(points[i], points[i + 1]))
      return -1;
  }
  return 0;
}

int32_t KvMfPolygonSelector::selectPolygon(std::span<const KvddPointD> points) {
  if (!m_crossing) {
    if (selectPolyline(points) < 0)
      return -1;
    return points.size() < 2 || segmentInside(points.back(), points.front()) ? 0 : -1;
  }
  const size_t n = points.size();
  for (size_t k = 1; k < n; ++k) {
    if (kvMfSegmentPolygonHit(points[k - 1], points[k], m_vertices) >= 0)
      return int32_t(k);
  }
  if (n > 1 && kvMfSegmentPolygonHit(points[n - 1], points[0], m_vertices) >= 0)
    return int32_t(n - 1);
  return -1;
}

int32_t KvMfPolygonSelector::selectArea(std::span<const KvddPointD> points) {
  const int32_t boundary = selectPolygon(points);
  if (!m_crossing || boundary >= 0 || points.size() < 3)
    return boundary;
  for (const KvddPointD& vertex : m_vertices) {
    if (kvMfPointInPolygonByRay(vertex, points, false) >= 0)
      return 0;
  }
  return -1;
}

int32_t KvMfPolygonSelector::selectPoints(std::span<const KvddPointD> points) {
  if (!m_crossing)
    return allInside(points) ? 0 : -1;
  for (size_t i = 0; i < points.size(); ++i) {
    if (kvMfPointInPolygonByScan(points[i], m_vertices, kScanTolerance) >= 0)
      return int32_t(i);
  }
  return -1;
}

int32_t KvMfPolygonSelector::selectSegments(std::span<const KvddPointD> points) {
  if (!m_crossing) {
    if (!allInside(points))
      return -1;
    for (size_t k = 0; 2 * k + 1 < points.size(); ++k) {
      if (!segmentInside(points[2 * k], points[2 * k + 1]))
        return -1;
    }
    return 0;
  }
  for (size_t k = 0; 2 * k + 1 < points.size(); ++k) {
    if (kvMfSegmentPolygonHit(points[2 * k], points[2 * k + 1], m_vertices) >= 0)
      return int32_t(k);
  }
  return -1;
}

KvMfPolylineSelector::KvMfPolylineSelector(KvMfGeometrySelectorOwner* owner, std::span<const KvddPointD> vertices,
                                           bool precise)
    : KvMfBaseSelector(owner, kLineTolerance, precise ? kPreciseEndTolerance : kCoarseEndTolerance),
      m_vertices(vertices.begin(), vertices.end()),
      m_precise(precise) {}

bool KvMfPolylineSelector::meetsFence(KvddPointD a, KvddPointD b) const {
  KvddPointD x;
  for (size_t j = 0; j + 1 < m_vertices.size(); ++j) {
    if (kvMfSegmentsIntersect(m_vertices[j], m_vertices[j + 1], a, b, x, false) > 0)
      return true;
  }
  return false;
}

int32_t KvMfPolylineSelector::selectPolyline(std::span<const KvddPointD> points) {
  int32_t last = -1;
  KvddPointD x;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    for (size_t j = 0; j + 1 < m_vertices.size(); ++j) {
      if (kvMfSegmentsIntersect(m_vertices[j], m_vertices[j + 1], points[i], points[i + 1], x, !m_precise) > 0) {
        if (m_owner)
          m_owner->addFenceCrossing(int32_t(i), {toPixel(x.x), toPixel(x.y)});
        last = int32_t(i);
      }
    }
  }
  // A single point is a point list of one.
  if (points.size() == 1)
    return selectPoints(points);
  return last;
}

int32_t KvMfPolylineSelector::selectPolygon(std::span<const KvddPointD> points) {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    if (meetsFence(points[i], points[(i + 1) % n]))
      return int32_t(i);
  }
  return -1;
}

// A point lies on the fence when a fence segment passes through its pixel (within half a pixel of its centre), as
// the vectorized pick decides: an exact test would miss almost every point.
int32_t KvMfPolylineSelector::selectPoints(std::span<const KvddPointD> points) {
  const size_t segments = m_vertices.size() < 2 ? 0 : m_vertices.size() - 1;
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = 0; j < segments; ++j) {
      const KvddPointD a = m_vertices[j], b = m_vertices[j + 1], p = points[i];
      const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
      const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
      if (std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y) <= 0.5)
        return int32_t(i);
    }
  }
  return -1;
}

int32_t KvMfPolylineSelector::selectSegments(std::span<const KvddPointD> points) {
  for (size_t k = 0; 2 * k + 1 < points.size(); ++k) {
    if (meetsFence(points[2 * k], points[2 * k + 1]))
      return int32_t(k);
  }
  return -1;
}

}  // namespace GeoSelect

std::unique_ptr<KvMfGeometrySelector> kvMfCreateGeometrySelector(KvMfGeometrySelectorOwner* owner, uint32_t mode,
                                                                 std::span<const KvddPointD> points) {
  using namespace GeoSelect;
  const uint32_t options = owner ? owner->selectionOptions() : 0;
  const bool area = (options & uint32_t(KvGsSelectOption::kAreaSelection)) != 0;
  const bool precise = (options & uint32_t(KvGsSelectOption::kPreciseFence)) != 0;
  const auto box = [&](bool crossing) -> std::unique_ptr<KvMfGeometrySelector> {
    // Four corners span the box by the first and the third; two corners by themselves.
    if (points.size() < 2)
      return nullptr;
    return std::make_unique<KvMfRectSelector>(owner, points[0], points[std::min<size_t>(2, points.size() - 1)],
                                              crossing, area);
  };
  switch (static_cast<KvGiSelectMode>(mode)) {
    case KvGiSelectMode::kWindow:
      return box(false);
    case KvGiSelectMode::kCrossing:
      return box(true);
    case KvGiSelectMode::kFence:
      return std::make_unique<KvMfPolylineSelector>(owner, points, precise);
    case KvGiSelectMode::kWindowPolygon:
    case KvGiSelectMode::kCrossingPolygon:
      return std::make_unique<KvMfPolygonSelector>(
          owner, points, static_cast<KvGiSelectMode>(mode) == KvGiSelectMode::kCrossingPolygon);
    case KvGiSelectMode::kPoint:
      if (points.size() > 1)
        return box(true);
      if (points.empty())
        return nullptr;
      return std::make_unique<KvMfPointSelector>(owner, points[0], area);
    default:
      return nullptr;
  }
}

int32_t kvMfSelectPixelPolyline(KvMfGeometrySelector& selector, std::span<const KvddPoint> points) {
  std::vector<KvddPointD> doubles(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    doubles[i] = {double(points[i].x), double(points[i].y)};
  return selector.selectPolyline(doubles);
}
