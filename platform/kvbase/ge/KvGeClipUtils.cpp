#include "kvbase/ge/KvGeClipUtils.h"

#include <algorithm>
#include <cmath>

#include "kvbase/ge/curves/KvGeLinearEnt2d.h"

namespace {

using Polygon = KvGeClipUtils::Polygon;

double cross(const KvGePoint2d& o, const KvGePoint2d& a, const KvGePoint2d& b) { return (a - o).crossProduct(b - o); }

// The polygon without repeated and collinear vertices.
Polygon simplified(const Polygon& polygon, const KvGeTol& tol) {
  Polygon points;
  for (const KvGePoint2d& p : polygon) {
    if (points.empty() || !points.back().isEqualTo(p, tol))
      points.push_back(p);
  }
  while (points.size() > 1 && points.front().isEqualTo(points.back(), tol))
    points.pop_back();
  bool changed = true;
  while (changed && points.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < points.size() && points.size() >= 3; ++i) {
      const KvGePoint2d& prev = points[(i + points.size() - 1) % points.size()];
      const KvGePoint2d& next = points[(i + 1) % points.size()];
      const KvGeLineSeg2d chord(prev, next);
      if (chord.length() > 0.0 && std::fabs(cross(prev, points[i], next)) <= tol.equalPoint() * chord.length()) {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
      }
    }
  }
  return points;
}

bool pointInTriangle(const KvGePoint2d& p, const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c) {
  return cross(a, b, p) >= 0.0 && cross(b, c, p) >= 0.0 && cross(c, a, p) >= 0.0;
}

}  // namespace

bool KvGeClipUtils::isPointBelongPoly(const KvGePoint2d& point, const Polygon& polygon, const KvGeTol& tol) {
  const size_t n = polygon.size();
  if (n == 0)
    return false;
  if (n == 1)
    return point.isEqualTo(polygon[0], tol);
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const KvGePoint2d& a = polygon[j];
    const KvGePoint2d& b = polygon[i];
    if (KvGeLineSeg2d(a, b).isOn(point, tol))
      return true;
    // Crossing number: count edges that straddle the horizontal through the point to its right.
    if ((b.y > point.y) != (a.y > point.y)) {
      const double x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (point.x < x)
        inside = !inside;
    }
  }
  return inside;
}

double KvGeClipUtils::signedArea(const Polygon& polygon) {
  // Measured from the first vertex, so that far from the origin the products do not cancel each other's digits.
  double twice = 0.0;
  for (size_t i = 1; i + 1 < polygon.size(); ++i)
    twice += (polygon[i] - polygon[0]).crossProduct(polygon[i + 1] - polygon[0]);
  return twice / 2.0;
}

KvGeClipUtils::Polygon KvGeClipUtils::clipByConvexPolygon(const Polygon& subject, const Polygon& clip) {
  if (subject.size() < 3 || clip.size() < 3)
    return {};
  // Sutherland-Hodgman: keep the inner side of each clip edge in turn. The inner side is the left one for a
  // counter-clockwise clip polygon.
  const double orientation = signedArea(clip) >= 0.0 ? 1.0 : -1.0;
  Polygon output = subject;
  for (size_t e = 0, n = clip.size(); e < n && !output.empty(); ++e) {
    const KvGePoint2d& a = clip[e];
    const KvGePoint2d& b = clip[(e + 1) % n];
    const Polygon input = std::move(output);
    output.clear();
    for (size_t i = 0, m = input.size(); i < m; ++i) {
      const KvGePoint2d& p = input[i];
      const KvGePoint2d& q = input[(i + 1) % m];
      const double sp = orientation * cross(a, b, p);
      const double sq = orientation * cross(a, b, q);
      if (sp >= 0.0)
        output.push_back(p);
      if ((sp >= 0.0) != (sq >= 0.0)) {
        const double t = sp / (sp - sq);
        output.push_back(p + (q - p) * t);
      }
    }
  }
  return output.size() >= 3 ? output : Polygon{};
}

bool KvGeClipUtils::triangulate(const Polygon& polygon, std::vector<Polygon>& triangles, const KvGeTol& tol) {
  triangles.clear();
  Polygon points = simplified(polygon, tol);
  if (points.size() < 3)
    return false;
  if (signedArea(points) < 0.0)
    std::reverse(points.begin(), points.end());
  // Ear clipping on a counter-clockwise polygon: a convex vertex whose triangle holds no other vertex is an ear.
  while (points.size() > 3) {
    bool clipped = false;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
      const KvGePoint2d& prev = points[(i + n - 1) % n];
      const KvGePoint2d& cur = points[i];
      const KvGePoint2d& next = points[(i + 1) % n];
      if (cross(prev, cur, next) <= 0.0)
        continue;
      bool empty = true;
      for (size_t k = 0; k < n && empty; ++k) {
        if (k == i || k == (i + 1) % n || k == (i + n - 1) % n)
          continue;
        if (points[k] == prev || points[k] == cur || points[k] == next)
          continue;
        empty = !pointInTriangle(points[k], prev, cur, next);
      }
      if (!empty)
        continue;
      triangles.push_back({prev, cur, next});
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // A polygon that is not simple can leave no ear; what remains is given up rather than looped over.
    if (!clipped)
      break;
  }
  if (points.size() == 3 && cross(points[0], points[1], points[2]) > 0.0)
    triangles.push_back(points);
  return !triangles.empty();
}

bool KvGeClipUtils::clipClosedPolylineBySimplePolygon(const Polygon& subject, const Polygon& clip,
                                                      std::vector<Polygon>& result, const KvGeTol& tol) {
  result.clear();
  std::vector<Polygon> pieces;
  // A concave clip polygon is the union of its triangles; each convex triangle clips by Sutherland-Hodgman.
  if (!triangulate(clip, pieces, tol))
    return false;
  const double minArea = tol.equalPoint() * tol.equalPoint();
  for (const Polygon& triangle : pieces) {
    Polygon part = clipByConvexPolygon(subject, triangle);
    if (std::fabs(signedArea(part)) > minArea)
      result.push_back(std::move(part));
  }
  return !result.empty();
}
