// The fills built on the scan-line fill: integer and double polygons, polygon sets, rectangles and triangles, and
// the polygon clipper that keeps double coordinates in range before they are rounded.
#include "pixels/raster/KvddRasterFill.h"

#include <algorithm>
#include <cmath>

#include "pixels/raster/KvddRasterLines.h"
#include "pixels/raster/KvddScratch.h"

namespace {

constexpr size_t kStackRounded = 1024;

const int32_t* singleCount(const int32_t& count) { return &count; }

KvddFillResult fillOne(KvddRasterSurface& surface, std::span<const KvddPoint> points, uint32_t color) {
  const int32_t count = int32_t(points.size());
  return kvddFillPolygonScanline(surface, points, std::span<const int32_t>(singleCount(count), 1), color,
                                 KvddFillRule::kEvenOdd);
}

bool roundAll(std::span<const KvddPointD> in, KvddPoint* out) {
  for (size_t i = 0; i < in.size(); ++i)
    out[i] = {kvddRound(in[i].x), kvddRound(in[i].y)};
  return true;
}

// Twice the signed area of a triangle; products of two 33-bit differences need 128 bits.
__int128 cross(KvddPoint a, KvddPoint b, KvddPoint c) {
  return __int128(int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - __int128(int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
}

// Integer polygons within this distance of the clip are stepped exactly; farther ones are clipped in doubles first,
// so that no edge outgrows the stepping and no rounding of a far corner matters.
constexpr int64_t kExactReach = int64_t(1) << 20;

bool reachesFar(const KvddRasterSurface& s, std::span<const KvddPoint> points) {
  for (const KvddPoint& p : points)
    if (p.x < int64_t(s.clipLeft) - kExactReach || p.x > int64_t(s.clipRight) + kExactReach ||
        p.y < int64_t(s.clipTop) - kExactReach || p.y > int64_t(s.clipBottom) + kExactReach)
      return true;
  return false;
}

bool toDoubles(std::span<const KvddPoint> points, KvddScratch<KvddPointD, kStackRounded>& out) {
  if (!out.reserve(points.size()))
    return false;
  for (size_t i = 0; i < points.size(); ++i)
    out.data()[i] = {double(points[i].x), double(points[i].y)};
  return true;
}

bool withinReach(double v) { return std::fabs(v) <= kKvddIntegerReach; }

}  // namespace

void kvddFillPolygon(KvddRasterSurface& surface, std::span<const KvddPoint> points, uint32_t color) {
  const size_t n = points.size();
  if (n < 3)
    return;
  if (reachesFar(surface, points)) {
    KvddScratch<KvddPointD, kStackRounded> doubles;
    if (toDoubles(points, doubles))
      kvddFillPolygonD(surface, std::span<const KvddPointD>(doubles.data(), n), color);
    return;
  }
  if (n == 3) {
    if (surface.alpha < 255) {
      kvddBuildFillPattern(surface, color);
      kvddFillTriangleBlend(surface, std::span<const KvddPoint, 3>(points.data(), 3), color);
      return;
    }
    const KvddPoint p0 = points[0], p1 = points[1], p2 = points[2];
    if (cross(p0, p1, p2) == 0) {
      kvddDrawPolyline(surface, points, color);
      return;
    }
    // A triangle one step wide or tall is drawn as its outline, which covers it.
    auto squares = [](__int128 a, __int128 b, __int128 c) { return a * a + b * b + c * c; };
    const bool thin = squares(int64_t(p2.x) - p1.x, int64_t(p2.x) - p0.x, int64_t(p1.x) - p0.x) == 2 ||
                      squares(int64_t(p2.y) - p1.y, int64_t(p2.y) - p0.y, int64_t(p1.y) - p0.y) == 2;
    if (surface.rop == KvddRop::kCopy && !surface.isTranslucent() && thin) {
      const KvddPoint closed[4] = {p0, p1, p2, p0};
      kvddDrawPolyline(surface, closed, color);
      return;
    }
  }
  kvddBuildFillPattern(surface, color);
  fillOne(surface, points, color);
}

namespace {

enum class Boundary { kLeft, kRight, kTop, kBottom };

template <Boundary kSide>
size_t clipPass(const KvddClipBox& s, const KvddPointD* in, size_t n, KvddPointD* out) {
  auto inside = [&s](const KvddPointD& p) {
    if constexpr (kSide == Boundary::kLeft)
      return p.x >= s.left;
    else if constexpr (kSide == Boundary::kRight)
      return p.x <= s.right;
    else if constexpr (kSide == Boundary::kTop)
      return p.y >= s.top;
    else
      return p.y <= s.bottom;
  };
  // The crossing is measured from the end nearer the boundary: from a far end the small step would be lost in the
  // rounding of a huge coordinate.
  auto intersect = [&s](KvddPointD p, KvddPointD v) {
    if constexpr (kSide == Boundary::kLeft || kSide == Boundary::kRight) {
      const double X = kSide == Boundary::kLeft ? s.left : s.right;
      if (std::fabs(X - v.x) < std::fabs(X - p.x))
        std::swap(p, v);
      return KvddPointD{X, p.y + (X - p.x) * (v.y - p.y) / (v.x - p.x)};
    } else {
      const double Y = kSide == Boundary::kTop ? s.top : s.bottom;
      if (std::fabs(Y - v.y) < std::fabs(Y - p.y))
        std::swap(p, v);
      return KvddPointD{p.x + (Y - p.y) * (v.x - p.x) / (v.y - p.y), Y};
    }
  };
  size_t m = 0;
  KvddPointD p = in[n - 1];
  bool pInside = inside(p);
  for (size_t i = 0; i < n; ++i) {
    const KvddPointD v = in[i];
    const bool vInside = inside(v);
    if (vInside != pInside) {
      // An edge from an infinite or NaN vertex has no usable crossing; it is left out.
      const KvddPointD hit = intersect(p, v);
      if (std::isfinite(hit.x) && std::isfinite(hit.y))
        out[m++] = hit;
    }
    if (vInside)
      out[m++] = v;
    p = v;
    pInside = vInside;
  }
  return m;
}

}  // namespace

std::span<const KvddPointD> kvddClipPolygon(const KvddRasterSurface& surface, std::span<const KvddPointD> points,
                                            KvddClipBuffers& buffers) {
  return kvddClipPolygon(KvddClipBox{surface.clipLeftD, surface.clipTopD, surface.clipRightD, surface.clipBottomD},
                         points, buffers);
}

std::span<const KvddPointD> kvddClipPolygon(const KvddClipBox& clip, std::span<const KvddPointD> points,
                                            KvddClipBuffers& buffers) {
  auto bound = [](size_t n) { return n + (n + 1) / 2; };
  size_t m = points.size();
  if (m == 0 || !buffers.first.reserve(bound(m)))
    return {};
  m = clipPass<Boundary::kLeft>(clip, points.data(), m, buffers.first.data());
  if (m == 0 || !buffers.second.reserve(bound(m)))
    return {};
  m = clipPass<Boundary::kRight>(clip, buffers.first.data(), m, buffers.second.data());
  if (m == 0 || !buffers.first.reserve(bound(m)))
    return {};
  m = clipPass<Boundary::kTop>(clip, buffers.second.data(), m, buffers.first.data());
  if (m == 0 || !buffers.second.reserve(bound(m)))
    return {};
  m = clipPass<Boundary::kBottom>(clip, buffers.first.data(), m, buffers.second.data());
  return {buffers.second.data(), m};
}

namespace {

// Fills leave out their bottom row (and XOR and blend spans their right column), so polygons are clipped one pixel
// beyond the clip rectangle: a polygon that covers the surface then still covers its last row and column. The
// rounded vertices lie at most one pixel outside the clip, where the clamped spans and rows never reach.
KvddClipBox fillClipBox(const KvddRasterSurface& s) {
  return {s.clipLeftD - 1, s.clipTopD - 1, s.clipRightD + 1, s.clipBottomD + 1};
}

// Clips and rounds one double polygon.
struct ClippedPolygon {
  KvddClipBuffers buffers;
  KvddScratch<KvddPoint, kStackRounded> rounded;
  size_t count = 0;

  bool clip(const KvddRasterSurface& surface, std::span<const KvddPointD> points) {
    const std::span<const KvddPointD> clipped = kvddClipPolygon(fillClipBox(surface), points, buffers);
    count = clipped.size();
    if (!rounded.reserve(count))
      return false;
    roundAll(clipped, rounded.data());
    return true;
  }
  std::span<const KvddPoint> points() { return {rounded.data(), count}; }
};

}  // namespace

void kvddFillPolygonD(KvddRasterSurface& surface, std::span<const KvddPointD> points, uint32_t color) {
  const size_t n = points.size();
  if (n < 3)
    return;
  if (n == 3) {
    const KvddPointD p0 = points[0], p1 = points[1], p2 = points[2];
    const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::fabs(area) < 1e-6) {
      if (surface.rop != KvddRop::kXor && !surface.isTranslucent())
        kvddDrawPolylineD(surface, points, color);
      return;
    }
  }
  ClippedPolygon clipped;
  if (!clipped.clip(surface, points))
    return;
  const std::span<const KvddPoint> p = clipped.points();
  if (p.size() >= 3) {
    kvddBuildFillPattern(surface, color);
    fillOne(surface, p, color);
  } else if (n > 3 && p.size() == 2) {
    kvddDrawLine(surface, p[0].x, p[0].y, p[1].x, p[1].y, color);
  } else if (n > 3 && p.size() == 1 && surface.insideClip(p[0].x, p[0].y)) {
    surface.pixelWriter(surface.at(p[0].x, p[0].y), surface.mergedColor(color));
  }
}

void kvddFillPolyPolygonD(KvddRasterSurface& surface, std::span<const KvddPointD> points,
                          std::span<const int32_t> counts, uint32_t color, KvddFillRule rule) {
  kvddBuildFillPattern(surface, color);
  // Each polygon is clipped before rounding, so that huge coordinates cannot wrap; clipping keeps the winding of
  // every point inside the clip rectangle, which is all that either rule reads.
  KvddClipBuffers buffers;
  KvddScratch<KvddPoint, kStackRounded> rounded;
  KvddScratch<int32_t, 64> clippedCounts;
  size_t start = 0;
  size_t used = 0;
  size_t parts = 0;
  for (int32_t count : counts) {
    if (count < 0 || size_t(count) > points.size() - start)
      return;
    const std::span<const KvddPointD> polygon = points.subspan(start, size_t(count));
    start += size_t(count);
    const std::span<const KvddPointD> clipped = kvddClipPolygon(fillClipBox(surface), polygon, buffers);
    if (clipped.empty())
      continue;
    if (!rounded.grow(used + clipped.size(), used) || !clippedCounts.grow(parts + 1, parts))
      return;
    roundAll(clipped, rounded.data() + used);
    used += clipped.size();
    clippedCounts.data()[parts++] = int32_t(clipped.size());
  }
  if (parts == 0)
    return;
  kvddFillPolygonScanline(surface, std::span<const KvddPoint>(rounded.data(), used),
                          std::span<const int32_t>(clippedCounts.data(), parts), color, rule);
}

void kvddFillPolyPolygon(KvddRasterSurface& surface, std::span<const KvddPoint> points, std::span<const int32_t> counts,
                         uint32_t color) {
  if (reachesFar(surface, points)) {
    KvddScratch<KvddPointD, kStackRounded> doubles;
    if (toDoubles(points, doubles))
      kvddFillPolyPolygonD(surface, std::span<const KvddPointD>(doubles.data(), points.size()), counts, color);
    return;
  }
  kvddBuildFillPattern(surface, color);
  kvddFillPolygonScanline(surface, points, counts, color, KvddFillRule::kNonZero);
}

void kvddFillRectD(KvddRasterSurface& surface, double x, double y, double width, double height, uint32_t color) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height))
    return;
  if (withinReach(x) && withinReach(y) && withinReach(width) && withinReach(height)) {
    kvddFillRect(surface, kvddRound(x), kvddRound(y), kvddRound(width), kvddRound(height), color);
    return;
  }
  // Both ends are cut a little beyond the clip, where the integer fill's own clamping takes over.
  auto cut = [](double v, double low, double high) { return kvddRound(std::clamp(v, low - 2, high + 2)); };
  const int32_t left = cut(x, surface.clipLeftD, surface.clipRightD);
  const int32_t right = cut(x + width, surface.clipLeftD, surface.clipRightD);
  const int32_t top = cut(y, surface.clipTopD, surface.clipBottomD);
  const int32_t bottom = cut(y + height, surface.clipTopD, surface.clipBottomD);
  kvddFillRect(surface, left, top, right - left, bottom - top, color);
}

void kvddFillRect(KvddRasterSurface& surface, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
  kvddBuildFillPattern(surface, color);
  const int64_t right = std::min<int64_t>(int64_t(x) + width - 1, surface.clipRight);
  const int64_t left = std::max<int64_t>(x, surface.clipLeft);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + height - 1, surface.clipBottom);
  const int64_t top = std::max<int64_t>(y, surface.clipTop);
  if (right < left || bottom < top)
    return;
  // The XOR and blend span writers leave out their right end; the rectangle's last column must still be filled.
  const int32_t spanRight = int32_t(right) + (surface.spanExcludesRight ? 1 : 0);
  for (int64_t row = top; row <= bottom; ++row)
    surface.spanWriter(surface, int32_t(left), spanRight, int32_t(row), color);
}

namespace {

// The x of an edge from (xa, ya) to (xb, yb) on row ya + k: xa + trunc((e0 + 2 e k) / (2 d)), e = xb - xa,
// d = yb - ya > 0, with e0 placing the pixel where the Bresenham line of the edge has it.
// The x never leaves the edge's own x range: on the row of an end, a flat edge's placement would otherwise land
// beyond that end and the span would spill past the triangle.
struct TriangleEdge {
  int64_t xa, ya, d, e, e0;
  int64_t xLow, xHigh;

  TriangleEdge(int64_t xa_, int64_t ya_, int64_t xb, int64_t yb)
      : xa(xa_), ya(ya_), d(yb - ya_), e(xb - xa_), xLow(std::min(xa_, xb)), xHigh(std::max(xa_, xb)) {
    if (e > 0)
      e0 = e < d ? d : 2 * d - e;
    else
      e0 = -e < d ? -d : e;
  }
  int32_t xAt(int64_t y) const {
    const __int128 numerator = __int128(e0) + __int128(2 * e) * (y - ya);
    return int32_t(std::clamp<int64_t>(xa + int64_t(numerator / (2 * d)), xLow, xHigh));
  }
};

}  // namespace

void kvddFillTriangle(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, uint32_t color) {
  KvddPoint v[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
  if (cross(v[0], v[1], v[2]) == 0)
    return;
  // Top, middle and bottom by y; equal rows keep their order (std::stable_sort would take a heap buffer).
  for (int i = 1; i < 3; ++i)
    for (int j = i; j > 0 && v[j].y < v[j - 1].y; --j)
      std::swap(v[j], v[j - 1]);
  const KvddPoint T = v[0], M = v[1], B = v[2];
  if (int64_t(B.y) - T.y - 1 <= 0)
    return;
  const __int128 cr = cross(T, M, B);
  const TriangleEdge longEdge(T.x, T.y, B.x, B.y);
  const int64_t first = std::max<int64_t>(int64_t(T.y) + 1, surface.clipTop);
  const int64_t last = std::min<int64_t>(int64_t(B.y) - 1, surface.clipBottom);
  if (first > last)
    return;
  // Rows above the middle vertex take the edge T-M, the others the edge M-B, and the middle vertex's own row ends at
  // that vertex; each row is written once.
  const bool hasUpper = M.y > T.y;
  const bool hasLower = B.y > M.y;
  const TriangleEdge upper = hasUpper ? TriangleEdge(T.x, T.y, M.x, M.y) : longEdge;
  const TriangleEdge lower = hasLower ? TriangleEdge(M.x, M.y, B.x, B.y) : longEdge;
  for (int64_t y = first; y <= last; ++y) {
    const int32_t shortX = y == M.y ? M.x : y < M.y ? upper.xAt(y) : lower.xAt(y);
    const int32_t longX = longEdge.xAt(y);
    const int32_t left = cr > 0 ? longX : shortX;
    const int32_t right = cr > 0 ? shortX : longX;
    surface.spanWriter(surface, std::max(left, surface.clipLeft), std::min(right, surface.spanClipRight()), int32_t(y),
                       color);
  }
}

void kvddFillTriangleD(KvddRasterSurface& surface, double x0, double y0, double x1, double y1, double x2, double y2,
                       uint32_t color) {
  const double all[6] = {x0, y0, x1, y1, x2, y2};
  if (std::all_of(all, all + 6, withinReach)) {
    kvddBuildFillPattern(surface, color);
    kvddFillTriangle(surface, kvddRound(x0), kvddRound(y0), kvddRound(x1), kvddRound(y1), kvddRound(x2), kvddRound(y2),
                     color);
    return;
  }
  if (std::any_of(all, all + 6, [](double v) { return std::isnan(v); }))
    return;
  const KvddPointD corners[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
  kvddFillPolygonD(surface, corners, color);
}

namespace {

struct BlendEdge {
  double slope;
  int32_t xBottom, yBottom, xTop, yTop;
};

}  // namespace

KvddFillResult kvddFillTriangleBlend(KvddRasterSurface& surface, std::span<const KvddPoint, 3> p, uint32_t color) {
  const int32_t minX = std::min({p[0].x, p[1].x, p[2].x});
  const int32_t maxX = std::max({p[0].x, p[1].x, p[2].x});
  const int32_t minY = std::min({p[0].y, p[1].y, p[2].y});
  const int32_t maxY = std::max({p[0].y, p[1].y, p[2].y});
  if (minX == maxX)
    return minY == maxY ? KvddFillResult::kOnePoint : KvddFillResult::kNoArea;
  if (minY == maxY)
    return KvddFillResult::kNoArea;
  if (minX > surface.clipRight || maxX < surface.clipLeft || minY > surface.clipBottom || maxY < surface.clipTop)
    return KvddFillResult::kOutside;
  const bool inside =
      minX >= surface.clipLeft && maxX <= surface.clipRight && minY >= surface.clipTop && maxY <= surface.clipBottom;

  BlendEdge edges[3];
  int count = 0;
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pair : pairs) {
    KvddPoint a = p[pair[0]], b = p[pair[1]];
    if (a.y == b.y)
      continue;
    if (b.y < a.y)
      std::swap(a, b);
    if (a.y > surface.clipBottom || b.y < surface.clipTop)
      continue;
    edges[count++] = {(double(b.x) - a.x) / (double(b.y) - a.y), b.x, b.y, a.x, a.y};
  }
  const int64_t first = std::max(minY, surface.clipTop);
  const int64_t last = std::min<int64_t>(int64_t(maxY) - 1, surface.clipBottom);
  if (count < 2 || first > last)
    return KvddFillResult::kFilled;

  auto span = [&](int64_t y, double xl, double xr) {
    int32_t left = kvddRound(xl), right = kvddRound(xr);
    if (!inside) {
      left = std::max(left, surface.clipLeft);
      right = std::min(right, surface.spanClipRight());
    }
    surface.spanWriter(surface, left, right, int32_t(y), color);
  };
  // The two edges that run from the top serve the rows down to the middle vertex (all rows when one edge is flat).
  BlendEdge* a = &edges[0];
  BlendEdge* b = &edges[1];
  BlendEdge* third = nullptr;
  if (count == 3) {
    // With three edges every y differs; the edges from the top vertex are the two whose top is minY.
    BlendEdge* fromTop[2];
    int k = 0;
    for (int i = 0; i < 3; ++i) {
      if (edges[i].yTop == minY && k < 2)
        fromTop[k++] = &edges[i];
      else
        third = &edges[i];
    }
    a = fromTop[0];
    b = fromTop[1];
  }
  double xa = a->xTop + double(first - a->yTop) * a->slope;
  double xb = b->xTop + double(first - b->yTop) * b->slope;
  const bool aLeft = xa < xb || (xa == xb && a->slope <= b->slope);
  BlendEdge* leftEdge = aLeft ? a : b;
  BlendEdge* rightEdge = aLeft ? b : a;
  double xl = aLeft ? xa : xb;
  double xr = aLeft ? xb : xa;
  double slopeLeft = leftEdge->slope;
  double slopeRight = rightEdge->slope;
  const int64_t middle = third ? std::min<int64_t>(third->yTop, last) : last;
  int64_t y = first;
  for (; y <= middle; ++y) {
    span(y, xl, xr);
    xl += slopeLeft;
    xr += slopeRight;
  }
  if (third) {
    // The edge that ends at the middle vertex hands over to the third edge; its x carries on from where it is.
    if (leftEdge->yBottom == third->yTop)
      slopeLeft = third->slope;
    else
      slopeRight = third->slope;
    for (; y <= last; ++y) {
      span(y, xl, xr);
      xl += slopeLeft;
      xr += slopeRight;
    }
  }
  return KvddFillResult::kFilled;
}

void kvddClipPolygonsToBox(const KvddClipBox& box, std::span<const KvddPointD> points, std::span<const int32_t> counts,
                           std::vector<KvddPoint>& clipped, std::vector<int32_t>& clippedCounts) {
  clipped.clear();
  clippedCounts.clear();
  KvddClipBuffers buffers;
  size_t start = 0;
  for (int32_t count : counts) {
    if (count < 0 || size_t(count) > points.size() - start)
      break;
    const std::span<const KvddPointD> part = kvddClipPolygon(box, points.subspan(start, size_t(count)), buffers);
    start += size_t(count);
    if (part.empty())
      continue;
    for (const KvddPointD& p : part)
      clipped.push_back({kvddRound(p.x), kvddRound(p.y)});
    clippedCounts.push_back(int32_t(part.size()));
  }
}

bool kvddClipSegmentToBox(const KvddClipBox& box, double& x0, double& y0, double& x1, double& y1) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return false;
  // Liang-Barsky: the part of the parameter range [0, 1] inside all four half-planes.
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0.0, t1 = 1.0;
  auto edge = [&](double p, double q) {
    if (p == 0)
      return q >= 0;
    const double t = q / p;
    if (p < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    return t0 <= t1;
  };
  if (!edge(-dx, x0 - box.left) || !edge(dx, box.right - x0) || !edge(-dy, y0 - box.top) || !edge(dy, box.bottom - y0))
    return false;
  const double ax = x0, ay = y0;
  if (t1 < 1.0) {
    x1 = ax + t1 * dx;
    y1 = ay + t1 * dy;
  }
  if (t0 > 0.0) {
    x0 = ax + t0 * dx;
    y0 = ay + t0 * dy;
  }
  x0 = std::clamp(x0, box.left, box.right);
  x1 = std::clamp(x1, box.left, box.right);
  y0 = std::clamp(y0, box.top, box.bottom);
  y1 = std::clamp(y1, box.top, box.bottom);
  return true;
}

bool kvddWithinReach(std::span<const KvddPointD> points, double reach) {
  return std::all_of(points.begin(), points.end(),
                     [reach](const KvddPointD& p) { return std::fabs(p.x) <= reach && std::fabs(p.y) <= reach; });
}
