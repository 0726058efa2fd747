// Gradient fills as coloured triangles. A linear gradient is affine in the position, so the colours at the corners of
// any triangle interpolate to the exact gradient; the other kinds are not, and their triangles are split until they
// are small against the filled area.
#include "kvdb/entities/fills/KvDbGradientShell.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/simplifier/KvGiTessellator.h"

namespace {

// Non-linear gradients are refined until no triangle edge is longer than this part of the filled extent.
constexpr double kRefinedEdgeFraction = 1.0 / 16.0;
// A bound on the refinement: 4^4 triangles from each triangle of the tessellation at most.
constexpr int kMaxRefinement = 4;

struct Projection {
  double min = 0.0, max = 0.0;
};

// An empty point list leaves min at positive and max at negative infinity, a negative span that
// unit() maps to 0. Only x and y enter the dot product, so z has no influence on the gradient.
Projection project(const std::vector<KvGePoint3d>& points, double dx, double dy) {
  Projection range{HUGE_VAL, -HUGE_VAL};
  for (const KvGePoint3d& p : points) {
    const double s = p.x * dx + p.y * dy;
    range.min = std::min(range.min, s);
    range.max = std::max(range.max, s);
  }
  return range;
}

// Places s within the range as 0 to 1: over 0 to 10, s = 2.5 gives 0.25. Clamping catches rounding
// at the rim, and a range without width gives 0 instead of a division by zero.
double unit(double s, const Projection& range) {
  const double span = range.max - range.min;
  return span > 0.0 ? std::clamp((s - range.min) / span, 0.0, 1.0) : 0.0;
}

struct Triangle {
  KvGePoint3d a, b, c;
};

double longestEdge(const Triangle& t) {
  return std::max({t.a.distanceTo(t.b), t.b.distanceTo(t.c), t.c.distanceTo(t.a)});
}

// Splits each triangle into four through its edge midpoints until its edges are short enough.
void refine(const Triangle& t, double maxEdge, int depth, std::vector<Triangle>& out) {
  // The two limits belong together. No edge is longer than the diagonal of the extent, and four
  // halvings divide it by 16, which is the fraction kRefinedEdgeFraction allows. A smaller
  // fraction needs a greater depth to take effect.
  if (depth >= kMaxRefinement || longestEdge(t) <= maxEdge) {
    out.push_back(t);
    return;
  }
  const KvGePoint3d ab = t.a + (t.b - t.a) * 0.5, bc = t.b + (t.c - t.b) * 0.5, ca = t.c + (t.a - t.c) * 0.5;
  // The corner order of all four parts follows that of the parent, so the facing of the triangles
  // survives the split.
  refine({t.a, ab, ca}, maxEdge, depth + 1, out);
  refine({ab, t.b, bc}, maxEdge, depth + 1, out);
  refine({ca, bc, t.c}, maxEdge, depth + 1, out);
  refine({ab, bc, ca}, maxEdge, depth + 1, out);
}

}  // namespace

double kvdbGradientParameter(const KvGiGradientFill& gradient, const std::vector<KvGePoint3d>& loopPoints,
                             const KvGePoint3d& point) {
  const double dx = std::cos(gradient.angle), dy = std::sin(gradient.angle);
  const Projection along = project(loopPoints, dx, dy);
  using Kind = KvGiGradientFill::Kind;
  switch (gradient.kind) {
    case Kind::kCylinder:
    case Kind::kInvCylinder: {
      // Folds the linear parameter about the middle: 0 and 1 become 0, 0.25 becomes 0.5 and 0.5
      // becomes 1. The inverse kind swaps the ends.
      const double t = 1.0 - std::fabs(2.0 * unit(point.x * dx + point.y * dy, along) - 1.0);
      return gradient.kind == Kind::kCylinder ? t : 1.0 - t;
    }
    case Kind::kSpherical:
    case Kind::kInvSpherical:
    case Kind::kHemispherical:
    case Kind::kInvHemispherical: {
      // The second axis is the first turned by 90 degrees, so centre and radius belong to the
      // rectangle around the loops that is aligned with the gradient's angle, not with x and y.
      const Projection across = project(loopPoints, -dy, dx);
      const double cs = (along.min + along.max) / 2.0, ct = (across.min + across.max) / 2.0;
      const double radius = std::hypot(along.max - cs, across.max - ct);
      const double s = point.x * dx + point.y * dy - cs, u = -point.x * dy + point.y * dx - ct;
      // For loops spanning 4 by 2 at angle 0 the centre is (2, 1) and the radius is sqrt(5), about
      // 2.236. The point (4, 1) lies 2 from the centre and gets about 0.11, a corner gets 0. Loops
      // shrunk to one point have radius 0 and count as the centre.
      const double t = radius > 0.0 ? 1.0 - std::min(std::hypot(s, u) / radius, 1.0) : 1.0;
      const bool inverse = gradient.kind == Kind::kInvSpherical || gradient.kind == Kind::kInvHemispherical;
      return inverse ? 1.0 - t : t;
    }
    default:
      return unit(point.x * dx + point.y * dy, along);
  }
}

// Expects t in 0 to 1, as kvdbGradientParameter yields it for finite input; outside that range a
// channel could leave its 8 bits and spill into its neighbours. Only the first and last colours
// count, those between are ignored.
uint32_t kvdbGradientColor(const KvGiGradientFill& gradient, double t) {
  if (gradient.colors.empty())
    return 0;
  const uint32_t first = gradient.colors.front();
  const uint32_t last = gradient.oneColor || gradient.colors.size() < 2 ? first : gradient.colors.back();
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double from = (first >> shift) & 0xFF, to = (last >> shift) & 0xFF;
    // Each channel is blended alone and rounded to nearest: from 0 to 255 at t = 0.5 is 127.5,
    // stored as 128.
    out |= uint32_t(std::lround(from + (to - from) * t)) << shift;
  }
  return out;
}

void kvdbDrawGradientShell(KvGiWorldDraw* worldDraw, const KvGiGradientFill& gradient,
                           const std::vector<KvGePoint3d>& vertices, const std::vector<int32_t>& faceList) {
  std::unique_ptr<KvGiTessellator> tessellator = KvGiTessellator::create();
  const KvGeVector3d normal = KvGeVector3d::kZAxis;
  tessellator->begin(&normal);
  std::vector<uint32_t> contour;
  for (size_t i = 0; i < faceList.size();) {
    // The sign that marks a hole is dropped here, so the tessellator receives outlines and holes
    // alike as plain contours.
    const size_t count = size_t(std::abs(faceList[i++]));
    contour.clear();
    // The second condition stops at the end of a list that is shorter than its last count
    // promises.
    for (size_t k = 0; k < count && i < faceList.size(); ++k)
      contour.push_back(uint32_t(faceList[i++]));
    tessellator->addContour(contour);
  }
  if (!tessellator->tessellate(vertices))
    return;
  const std::span<const KvGePoint3d> points = tessellator->vertices();
  const std::span<const uint32_t> indices = tessellator->triangles();

  std::vector<Triangle> triangles;
  const bool linear = gradient.kind == KvGiGradientFill::Kind::kLinear;
  KvGeExtents3d extents;
  for (const KvGePoint3d& p : vertices)
    extents.addPoint(p);
  // The limit is relative to the drawing's size: an extent of 30 by 40 has a diagonal of 50 and
  // allows edges up to 3.125.
  const double maxEdge =
      extents.isValidExtents() ? (extents.maxPoint() - extents.minPoint()).length() * kRefinedEdgeFraction : 0.0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Triangle t{points[indices[i]], points[indices[i + 1]], points[indices[i + 2]]};
    if (linear || maxEdge <= 0.0)
      triangles.push_back(t);
    else
      refine(t, maxEdge, 0, triangles);
  }
  if (triangles.empty())
    return;

  std::vector<KvGePoint3d> shellPoints;
  std::vector<KvCmEntityColor> colors;
  std::vector<int32_t> faces;
  shellPoints.reserve(triangles.size() * 3);
  // Corners are not shared between triangles. Each one appends a point and a colour at the same
  // index, which is how the shell pairs them, and each face is written as 3 followed by its three
  // indices.
  for (const Triangle& t : triangles) {
    faces.push_back(3);
    for (const KvGePoint3d* p : {&t.a, &t.b, &t.c}) {
      faces.push_back(int32_t(shellPoints.size()));
      shellPoints.push_back(*p);
      // The parameter is measured against the original loop vertices, not the triangle's own
      // corners, so all triangles share one extent and the colours meet across their edges.
      const uint32_t c = kvdbGradientColor(gradient, kvdbGradientParameter(gradient, vertices, *p));
      KvCmEntityColor color;
      color.setRGB(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
      colors.push_back(color);
    }
  }
  KvGiVertexData vertexData;
  // The vertex data takes a bare pointer, so it is set after the last push_back, which could move
  // the array, and the array has to outlive the shell call.
  vertexData.setTrueColors(colors.data());
  worldDraw->geometry().shell(uint32_t(shellPoints.size()), shellPoints.data(), uint32_t(faces.size()), faces.data(),
                              nullptr, nullptr, &vertexData);
}
