// Clipping to boundary prisms. Every clipped point is interpolated in the primitives' own coordinates along the
// edge it lies on, so that clipping adds no drift to the points it keeps.
//
// Sections: clipping a vertex ring by one outline edge; the boundary stack; lines and areas (clipLine, clipArea) and
// their outputs; construction lines and rays; points, rows of dots and the draw operator.
#include "kvbase/gi/vectorizer/KvGiOrthoClipper.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/simplifier/KvGiTessellator.h"

namespace {

// Twice the signed area of triangle o, a, b: positive when b lies left of the direction from o to
// a, zero when the three are in line. With o (0,0), a (1,0) and b (0,1) it gives 1. clipArea uses
// the sign as its inside test for a triangle edge.
double cross2(const KvGePoint2d& o, const KvGePoint2d& a, const KvGePoint2d& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Even-odd test: counts the outline edges crossed by a ray running from the point towards larger
// x, so concave outlines work and the winding does not matter. An empty outline gives false, which
// is why callers check for empty first and treat it as unbounded.
bool insideOutline(const std::vector<KvGePoint2d>& outline, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const KvGePoint2d& a = outline[i];
    const KvGePoint2d& b = outline[j];
    // The comparison is strict on one side only, so a vertex exactly at height y is counted once
    // for the two edges that meet there. It also rules out horizontal edges before the division by
    // b.y - a.y.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// A point of a clipped area: where it is in the primitive's space and in the boundary's.
struct Vertex {
  // Only this position is ever sent on; the clip position next to it serves the side tests.
  KvGePoint3d original;
  KvGePoint3d clip;
};

// Moves both positions by the same t, so they keep describing the same point as long as the
// boundary's transform is affine. No inverse transform is needed to get back to the primitive's
// space.
Vertex lerp(const Vertex& a, const Vertex& b, double t) {
  return {a.original + (b.original - a.original) * t, a.clip + (b.clip - a.clip) * t};
}

// One Sutherland-Hodgman step: keeps the part where side(v) >= 0.
template <class Side>
std::vector<Vertex> clipBy(const std::vector<Vertex>& polygon, Side side) {
  // The ring is closed implicitly, from the last vertex to the first. A concave polygon cut into
  // several parts stays one ring, its parts linked by edges that run along the cutting line. An
  // empty ring gives an empty result.
  std::vector<Vertex> out;
  for (size_t i = 0, n = polygon.size(); i < n; ++i) {
    const Vertex& a = polygon[i];
    const Vertex& b = polygon[(i + 1) % n];
    const double sa = side(a.clip), sb = side(b.clip);
    if (sa >= 0)
      out.push_back(a);
    // The signs differ here, so sa - sb cannot be zero. With sa = 3 and sb = -1 the crossing is at
    // t = 3 / 4. A vertex exactly on the line (sa = 0) followed by one outside gives t = 0 and so
    // appears twice in the result.
    if ((sa >= 0) != (sb >= 0))
      out.push_back(lerp(a, b, sa / (sa - sb)));
  }
  return out;
}

}  // namespace

KvGiOrthoClipper::KvGiOrthoClipper() : m_input(*this) {}

// Adds one prism to the stack; a primitive must pass every boundary, so the stack acts as their
// intersection. The outline lies in the xy plane of clip space, the front plane keeps z <= frontZ
// and the back plane keeps z >= backZ. The transform must be invertible, as its inverse is stored
// for rayProc.
void KvGiOrthoClipper::pushBoundary(const std::vector<KvGePoint2d>& outline, const KvGeMatrix3d& toClipSpace,
                                    bool clipFront, double frontZ, bool clipBack, double backZ) {
  Boundary boundary;
  boundary.toClip = toClipSpace;
  boundary.fromClip = toClipSpace.inverse();
  boundary.clipFront = clipFront;
  boundary.clipBack = clipBack;
  boundary.frontZ = frontZ;
  boundary.backZ = backZ;
  boundary.outline = outline;
  // The loops over the outline wrap from the last point to the first by themselves, so a repeated
  // closing point would only add an edge of no length. A, B, C, A is stored as A, B, C.
  if (boundary.outline.size() > 3 && boundary.outline.back().isEqualTo(boundary.outline.front()))
    boundary.outline.pop_back();
  // The outline is also cut into triangles once, here, because clipArea's edge-by-edge clipping
  // needs a convex region and the outline may be concave. Lines do not use the triangles; they are
  // cut by the outline itself.
  if (boundary.outline.size() >= 3) {
    std::vector<KvGePoint3d> points;
    std::vector<uint32_t> loop;
    for (const KvGePoint2d& p : boundary.outline) {
      loop.push_back(uint32_t(points.size()));
      points.emplace_back(p.x, p.y, 0.0);
    }
    auto tessellator = KvGiTessellator::createEarClipping();
    const KvGeVector3d up = KvGeVector3d::kZAxis;
    tessellator->begin(&up);
    tessellator->addContour(loop);
    if (tessellator->tessellate(points))
      for (uint32_t index : tessellator->triangles()) {
        // Stored flat, three consecutive points to a triangle, which is how clipArea steps through
        // them.
        const KvGePoint3d& p = tessellator->vertices()[index];
        boundary.triangles.emplace_back(p.x, p.y);
      }
  } else {
    // Fewer than three points enclose nothing. The cleared outline means no limit in x and y, so
    // that such a boundary clips by its planes alone.
    boundary.outline.clear();
  }
  m_boundaries.push_back(std::move(boundary));
}

// Removes the boundary pushed last; on an empty stack it does nothing.
void KvGiOrthoClipper::popBoundary() {
  if (!m_boundaries.empty())
    m_boundaries.pop_back();
}

// Lines: the parameter intervals of every segment that lie inside the planes and the outline; runs of intervals
// that meet at a vertex stay one piece.
void KvGiOrthoClipper::clipLine(std::vector<KvGePoint3d> points, size_t level) {
  // Each call clips by one boundary and hands what is left to the next level, starting at 0. Past
  // the last boundary the piece has survived them all and goes to the next node, without a normal
  // or an extrusion.
  if (level == m_boundaries.size()) {
    next().polylineProc(uint32_t(points.size()), points.data(), nullptr, nullptr, m_baseMarker);
    return;
  }
  const Boundary& boundary = m_boundaries[level];
  // A single point is a dot: it has no segment to cut, so it is either kept whole or dropped.
  // Points exactly on a plane are kept.
  if (points.size() == 1) {
    const KvGePoint3d c = boundary.toClip * points[0];
    const bool inside = (!boundary.clipFront || c.z <= boundary.frontZ) &&
                        (!boundary.clipBack || c.z >= boundary.backZ) &&
                        (boundary.outline.empty() || insideOutline(boundary.outline, c.x, c.y));
    if (inside)
      clipLine(std::move(points), level + 1);
    return;
  }
  std::vector<KvGePoint3d> piece;
  // Sends the piece collected so far through the remaining boundaries and starts afresh. A lone
  // point left by a cut is dropped. The piece is passed by copy, so clearing it afterwards does
  // not touch what was sent.
  auto flush = [&] {
    if (piece.size() >= 2)
      clipLine(piece, level + 1);
    piece.clear();
  };
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const KvGePoint3d& p0 = points[i];
    const KvGePoint3d& p1 = points[i + 1];
    const KvGePoint3d c0 = boundary.toClip * p0, c1 = boundary.toClip * p1;
    // The part of the segment still kept, as parameters from 0 at p0 to 1 at p1. The planes narrow
    // it first, then the outline splits what remains.
    double lo = 0.0, hi = 1.0;
    auto plane = [&](double z0, double z1, double limit, bool below) {
      // Keeps z <= limit (below) or z >= limit.
      const double d0 = below ? limit - z0 : z0 - limit;
      // Both distances are positive on the kept side, so one formula serves both planes. For z
      // from 0 to 10 and a front limit of 4, d0 = 4 and d1 = -6, and hi becomes 4 / 10 = 0.4.
      const double d1 = below ? limit - z1 : z1 - limit;
      if (d0 < 0 && d1 < 0) {
        // Wholly outside: lo never drops below 0, so hi = -1 leaves the range empty whatever the
        // other plane does.
        hi = -1.0;
        return;
      }
      if (d0 < 0)
        lo = std::max(lo, d0 / (d0 - d1));
      else if (d1 < 0)
        hi = std::min(hi, d0 / (d0 - d1));
    };
    if (boundary.clipFront)
      plane(c0.z, c1.z, boundary.frontZ, true);
    if (boundary.clipBack)
      plane(c0.z, c1.z, boundary.backZ, false);
    std::vector<std::pair<double, double>> inside;
    if (lo < hi) {
      if (boundary.outline.empty()) {
        inside.emplace_back(lo, hi);
      } else {
        // The range is cut wherever the segment crosses an outline edge, and each interval between
        // neighbouring cuts is then kept or dropped as a whole. For a square from 0 to 10 and a
        // segment from x = -5 to 15 at y = 5, the cuts are 0, 0.25, 0.75 and 1, and only 0.25 to
        // 0.75 is kept.
        std::vector<double> cuts{lo, hi};
        const std::vector<KvGePoint2d>& o = boundary.outline;
        for (size_t k = 0, n = o.size(); k < n; ++k) {
          const KvGePoint2d& a = o[k];
          const KvGePoint2d& b = o[(k + 1) % n];
          const double dx = c1.x - c0.x, dy = c1.y - c0.y;
          const double ex = b.x - a.x, ey = b.y - a.y;
          const double denominator = dx * ey - dy * ex;
          // A parallel edge has no single crossing point. Skipping it loses nothing, since the
          // neighbouring edges supply the cuts at its ends.
          if (std::fabs(denominator) < 1e-300)
            continue;
          // Here t is the position along the segment and s the position along the outline edge.
          // Both ends of s count, so a crossing at an outline vertex may be found twice; the
          // repeated cut only makes an interval of no length, which is skipped below.
          const double t = ((a.x - c0.x) * ey - (a.y - c0.y) * ex) / denominator;
          const double s = ((a.x - c0.x) * dy - (a.y - c0.y) * dx) / denominator;
          if (t > lo && t < hi && s >= 0.0 && s <= 1.0)
            cuts.push_back(t);
        }
        std::sort(cuts.begin(), cuts.end());
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
          // No edge is crossed between two neighbouring cuts, so the midpoint answers for the
          // whole interval and stays away from the outline, where the inside test is least
          // certain.
          const double tm = (cuts[k] + cuts[k + 1]) / 2.0;
          if (cuts[k + 1] - cuts[k] <= 1e-15)
            continue;
          if (insideOutline(o, c0.x + (c1.x - c0.x) * tm, c0.y + (c1.y - c0.y) * tm)) {
            // Two kept intervals that share a cut are joined, so that a line which only touches
            // the outline at that point is not broken there. The exact comparison works because
            // both ends are the same stored value.
            if (!inside.empty() && inside.back().second == cuts[k])
              inside.back().second = cuts[k + 1];
            else
              inside.emplace_back(cuts[k], cuts[k + 1]);
          }
        }
      }
    }
    for (const auto& [t0, t1] : inside) {
      const KvGePoint3d a = p0 + (p1 - p0) * t0;
      const KvGePoint3d b = p0 + (p1 - p0) * t1;
      // An interval starting at 0 while a piece is open continues from the end of the previous
      // segment, so only its far end is added. Any other interval starts a new piece.
      if (t0 > 0.0 || piece.empty()) {
        flush();
        piece.push_back(a);
      }
      piece.push_back(b);
      // The line leaves the region inside this segment, so the piece ends here; at t1 = 1 it stays
      // open for the next segment.
      if (t1 < 1.0)
        flush();
    }
    // A piece that ended exactly at the previous vertex is still open. Without this, a later
    // segment starting inside would be joined to it straight across the hidden part.
    if (inside.empty())
      flush();
  }
  flush();
}

// Areas: cut by the planes, then intersected with each of the outline's triangles (convex, so the pieces are exact
// and do not overlap).
void KvGiOrthoClipper::clipArea(std::vector<KvGePoint3d> polygon, const KvGeVector3d* normal, size_t level) {
  if (polygon.size() < 3)
    return;
  if (level == m_boundaries.size()) {
    // While rasterImageOut is collecting, the finished pieces go to its list and nothing is drawn.
    if (m_collect)
      m_collect->push_back(std::move(polygon));
    else
      next().polygonProc(uint32_t(polygon.size()), polygon.data(), normal, nullptr);
    return;
  }
  const Boundary& boundary = m_boundaries[level];
  // Every level computes the clip positions afresh from the primitive's own points, since each
  // boundary has its own clip space.
  std::vector<Vertex> area;
  for (const KvGePoint3d& p : polygon)
    area.push_back({p, boundary.toClip * p});
  if (boundary.clipFront)
    area = clipBy(area, [&](const KvGePoint3d& c) { return boundary.frontZ - c.z; });
  if (boundary.clipBack)
    area = clipBy(area, [&](const KvGePoint3d& c) { return c.z - boundary.backZ; });
  if (area.size() < 3)
    return;
  // Passes a piece on to the next boundary in the primitive's own coordinates, dropping what has
  // shrunk to a point or a line.
  auto emit = [&](const std::vector<Vertex>& piece) {
    if (piece.size() < 3)
      return;
    std::vector<KvGePoint3d> points;
    for (const Vertex& v : piece)
      points.push_back(v.original);
    clipArea(std::move(points), normal, level + 1);
  };
  if (boundary.outline.empty()) {
    emit(area);
    return;
  }
  // One area can leave as several polygons: an area covering a square outline goes out as that
  // square's two triangles. With more boundaries, each of these is split again at the next level.
  for (size_t t = 0; t + 2 < boundary.triangles.size(); t += 3) {
    std::vector<Vertex> piece = area;
    for (int e = 0; e < 3 && piece.size() >= 3; ++e) {
      const KvGePoint2d a = boundary.triangles[t + e];
      const KvGePoint2d b = boundary.triangles[t + (e + 1) % 3];
      // Keeps what lies left of the edge from a to b, so the triangles have to run
      // counterclockwise in clip space.
      piece = clipBy(piece, [&](const KvGePoint3d& c) { return cross2(a, b, KvGePoint2d(c.x, c.y)); });
    }
    emit(piece);
  }
}

// Entry for the lines the simplifier produces; clipping starts with the boundary at the bottom of
// the stack.
void KvGiOrthoClipper::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (pointCount == 0 || !points)
    return;
  clipLine(std::vector<KvGePoint3d>(points, points + pointCount), 0);
}

void KvGiOrthoClipper::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) {
  if (pointCount == 0 || !points)
    return;
  // Without fill the polygon is only its outline, so it is closed by repeating the first point and
  // clipped as a line. The cut edges then stay open, with nothing drawn along the boundary.
  if (!fillMode()) {
    std::vector<KvGePoint3d> closed(points, points + pointCount);
    closed.push_back(points[0]);
    clipLine(std::move(closed), 0);
    return;
  }
  clipArea(std::vector<KvGePoint3d>(points, points + pointCount), normal, 0);
}

// The indices refer to the vertex list the simplifier currently holds. One index out of range
// drops the whole triangle.
void KvGiOrthoClipper::triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) {
  const KvGePoint3d* vertices = vertexDataList();
  if (!vertexIndices || !vertices)
    return;
  std::vector<KvGePoint3d> triangle;
  for (int i = 0; i < 3; ++i) {
    if (vertexIndices[i] < 0 || uint32_t(vertexIndices[i]) >= vertexDataCount())
      return;
    triangle.push_back(vertices[vertexIndices[i]]);
  }
  if (!fillMode()) {
    triangle.push_back(triangle.front());
    clipLine(std::move(triangle), 0);
    return;
  }
  clipArea(std::move(triangle), normal, 0);
}

// Infinite lines become the part inside every boundary's outline box (and planes); without any outline they pass on
// unchanged when the planes keep them.
void KvGiOrthoClipper::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  if (!isActive()) {
    next().xlineProc(first, second);
    return;
  }
  // The line is first + t * direction with t unlimited both ways; equal points give no direction,
  // and nothing is drawn.
  const KvGeVector3d direction = second - first;
  if (direction.isZeroLength())
    return;
  // One range shared by all boundaries. An affine transform leaves t unchanged along the line, so
  // ranges found in different clip spaces can be intersected directly.
  double lo = -1e300, hi = 1e300;
  bool bounded = false;
  for (const Boundary& boundary : m_boundaries) {
    if (boundary.outline.empty())
      continue;
    bounded = true;
    const KvGePoint3d c0 = boundary.toClip * first, c1 = boundary.toClip * second;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const KvGePoint2d& p : boundary.outline) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The line's parameters where it crosses the box's slabs.
    auto slab = [&](double a, double b, double min, double max) {
      const double d = b - a;
      // The line runs parallel to this pair of box sides: it is either between them for its whole
      // length, or outside, and then hi = -1e300 empties the range for good, since lo is never
      // smaller.
      if (std::fabs(d) < 1e-300) {
        if (a < min || a > max)
          hi = -1e300;
        return;
      }
      // For a = 2, b = 4 and a box from 0 to 10, t runs from -1 to 4. A line running the other way
      // gives the two in reverse order, hence the swap.
      double t0 = (min - a) / d, t1 = (max - a) / d;
      if (t0 > t1)
        std::swap(t0, t1);
      lo = std::max(lo, t0);
      hi = std::min(hi, t1);
    };
    slab(c0.x, c1.x, minX, maxX);
    slab(c0.y, c1.y, minY, maxY);
  }
  if (!bounded) {
    next().xlineProc(first, second);
    return;
  }
  if (!(lo < hi))
    return;
  const KvGePoint3d ends[2] = {first + direction * lo, first + direction * hi};
  // The boxes only make the line finite. The exact cut by outlines and planes is left to clipLine,
  // which needs two real end points.
  clipLine({ends[0], ends[1]}, 0);
}

void KvGiOrthoClipper::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  if (!isActive()) {
    next().rayProc(base, through);
    return;
  }
  const KvGeVector3d direction = through - base;
  if (direction.isZeroLength())
    return;
  // The farthest the ray can reach inside any outline: the distance to the outline's farthest corner.
  double reach = -1.0;
  for (const Boundary& boundary : m_boundaries)
    for (const KvGePoint2d& p : boundary.outline) {
      const KvGePoint3d corner = boundary.fromClip * KvGePoint3d(p.x, p.y, (boundary.toClip * base).z);
      // Dividing by the direction's length turns the distance into a parameter of the ray: a
      // corner 50 away with a direction of length 5 gives 10.
      reach = std::max(reach, corner.distanceTo(base) / direction.length());
    }
  // Still negative only when no boundary has an outline.
  if (reach < 0.0) {
    next().rayProc(base, through);
    return;
  }
  // Starting at the base keeps everything behind the ray out; clipLine then does the actual
  // clipping.
  clipLine({base, base + direction * (reach * 1.001)}, 0);
}

void KvGiOrthoClipper::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                       const KvGiRasterImage* image, const KvGePoint2d* boundary,
                                       uint32_t boundaryCount, bool transparent, double brightness, double contrast,
                                       double fade) {
  if (!isActive()) {
    next().rasterImageProc(origin, u, v, image, boundary, boundaryCount, transparent, brightness, contrast, fade);
    return;
  }
  KvGiGeometrySimplifier::rasterImageProc(origin, u, v, image, boundary, boundaryCount, transparent, brightness,
                                          contrast, fade);
}

// Clips the image's outline as an area, then sends the whole image on once for each remaining
// piece, with that piece as its boundary in pixels. The pixels themselves are not cut or
// resampled. When no piece remains, nothing is sent.
void KvGiOrthoClipper::rasterImageOut(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                      const KvGiRasterImage* image, std::span<const KvGePoint3d> outline,
                                      bool transparent, double brightness, double contrast, double fade) {
  std::vector<std::vector<KvGePoint3d>> pieces;
  {
    // The pointer redirects clipArea's output and has to be put back, or later filled areas would
    // go into a list that no longer exists.
    const auto saved = m_collect;
    m_collect = &pieces;
    clipArea(std::vector<KvGePoint3d>(outline.begin(), outline.end()), nullptr, 0);
    m_collect = saved;
  }
  // Pixel coordinates of a point of the image plane: P = upperLeft + (x + 0.5) u - (y + 0.5) v.
  const KvGePoint3d upperLeft = origin + v * double(image->pixelHeight());
  // u and v need not be perpendicular or of equal length, so the pixel position comes from solving
  // two equations in their dot products instead of projecting on each one alone.
  const double uu = u.dotProduct(u), uv = u.dotProduct(v), vv = v.dotProduct(v);
  const double determinant = uu * vv - uv * uv;
  // u and v are parallel or zero: the image has no area, and the division below would fail.
  if (std::fabs(determinant) < 1e-300)
    return;
  for (const std::vector<KvGePoint3d>& piece : pieces) {
    std::vector<KvGePoint2d> boundary;
    for (const KvGePoint3d& p : piece) {
      const KvGeVector3d d = p - upperLeft;
      const double du = d.dotProduct(u), dv = d.dotProduct(v);
      const double a = (du * vv - dv * uv) / determinant;
      const double b = -(dv * uu - du * uv) / determinant;
      // With u = (1,0,0), v = (0,1,0), origin at zero and a height of 10, the upper left is
      // (0,10,0). The point (3,8,0) gives a = 3 and b = 2, so pixel coordinates (2.5, 1.5).
      boundary.emplace_back(a - 0.5, b - 0.5);
    }
    next().rasterImageProc(origin, u, v, image, boundary.data(), uint32_t(boundary.size()), transparent, brightness,
                           contrast, fade);
  }
}

// Every other primitive: unchanged while inactive, broken into clippable pieces while active.
#define KVGI_CLIP_OR_PASS(call, ...) \
  if (!isActive()) {                 \
    next().call(__VA_ARGS__);        \
    return;                          \
  }                                  \
  KvGiGeometrySimplifier::call(__VA_ARGS__);

// The base class is called by its qualified name; a plain call would enter this override again
// without end. The simplified pieces come back through the output methods above and are clipped
// there.
void KvGiOrthoClipper::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                    const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  KVGI_CLIP_OR_PASS(polylineProc, pointCount, points, normal, extrusion, baseMarker)
}
void KvGiOrthoClipper::polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform, uint32_t fromIndex,
                                    uint32_t segmentCount) {
  KVGI_CLIP_OR_PASS(polylineProc, polyline, transform, fromIndex, segmentCount)
}
void KvGiOrthoClipper::polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                   const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(polygonProc, pointCount, points, normal, extrusion)
}
// The flags reach the next node only while nothing is clipped: clipped pieces leave through
// polylineProc, which has no place for them.
void KvGiOrthoClipper::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) {
  KVGI_CLIP_OR_PASS(polylineExProc, pointCount, points, normal, extrusion, baseMarker, flags)
}
// While inactive the next node still receives a true circle. Once a boundary is active, what
// arrives there is clipped polylines or polygons, as for the arcs and ellipses below.
void KvGiOrthoClipper::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                  const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(circleProc, center, radius, normal, extrusion)
}
void KvGiOrthoClipper::circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                                  const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(circleProc, first, second, third, extrusion)
}
void KvGiOrthoClipper::circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                   const KvGeVector3d& startVector, const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(circleProc2, center, radius, normal, startVector, extrusion)
}
void KvGiOrthoClipper::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                       const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                                       const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(circularArcProc, center, radius, normal, startVector, sweepAngle, arcType, extrusion)
}
void KvGiOrthoClipper::circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                       KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(circularArcProc, start, point, end, arcType, extrusion)
}
void KvGiOrthoClipper::ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides,
                                    KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(ellipArcProc, arc, endPointOverrides, arcType, extrusion)
}
void KvGiOrthoClipper::nurbsProc(const KvGeNurbCurve3d& curve) { KVGI_CLIP_OR_PASS(nurbsProc, curve) }
void KvGiOrthoClipper::textProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                const KvGeVector3d& upVector, const wchar_t* message, int32_t length, bool raw,
                                const KvGiTextStyle& style, const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(textProc, position, direction, upVector, message, length, raw, style, extrusion)
}
void KvGiOrthoClipper::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                   const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                   const double* advances, const KvGiTextStyle& style, double width, double height) {
  KVGI_CLIP_OR_PASS(ttfTextProc, position, direction, upVector, message, length, advances, style, width, height)
}
void KvGiOrthoClipper::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                       const int32_t* faceList, const uint8_t* curveTypes,
                                       const KvGiFaceData* faceData) {
  KVGI_CLIP_OR_PASS(ttfPolyDrawProc, vertexCount, vertices, faceListSize, faceList, curveTypes, faceData)
}
void KvGiOrthoClipper::shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                 const KvGeVector3d& upVector, int32_t shapeNumber, const KvGiTextStyle& style,
                                 const KvGeVector3d* extrusion) {
  KVGI_CLIP_OR_PASS(shapeProc, position, direction, upVector, shapeNumber, style, extrusion)
}
void KvGiOrthoClipper::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) {
  KVGI_CLIP_OR_PASS(polyPointsProc, pointCount, points, marker)
}
void KvGiOrthoClipper::polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                                     const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                                     const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) {
  KVGI_CLIP_OR_PASS(polypointProc, pointCount, points, colors, transparencies, normals, extrusions, markers, pointSize)
}
void KvGiOrthoClipper::rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) {
  KVGI_CLIP_OR_PASS(rowOfDotsProc, dotCount, start, step)
}
// A clipped mesh or shell no longer reaches the next node as one call with its edge, face and
// vertex data; clipped polygons carry just points and a normal, clipped lines just points and the
// base marker.
void KvGiOrthoClipper::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                const KvGiVertexData* vertexData) {
  KVGI_CLIP_OR_PASS(meshProc, rows, columns, vertices, edgeData, faceData, vertexData)
}
void KvGiOrthoClipper::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                 const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                 const KvGiVertexData* vertexData) {
  KVGI_CLIP_OR_PASS(shellProc, vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData)
}

// Goes straight to the next node even while boundaries are active, and the caller gets that node's
// answer.
bool KvGiOrthoClipper::drawOperatorProc(KvGiDrawOperator op, int32_t* data) {
  return next().drawOperatorProc(op, data);
}
