// The simplifier's set-up, lines, polygons, points, control operations and raster images. Curves, shells and text
// live in the files beside this one.
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/simplifier/KvGiSimplifierScratch.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"

// Reduces primitives step by step to polylines and faces. The *Proc methods check their input and
// choose between extruded, hatched, filled and plain drawing; polygonOut and triangleOut then fill
// or fall back to polylineOut, whose point form does nothing here and is the place where a derived
// output receives the geometry. Index-based outputs read a borrowed vertex list, so code that
// swaps the list puts the former one back afterwards. Context, deviation, pattern transform and
// line clip are state set beforehand and read while drawing.
KvGiGeometrySimplifier::KvGiGeometrySimplifier() = default;
// Defined here rather than in the header because destroying m_scratch needs the complete
// KvGiSimplifierScratch, which the header only forward-declares.
KvGiGeometrySimplifier::~KvGiGeometrySimplifier() = default;

// Created on first use and then kept for the simplifier's lifetime, so the reference stays valid
// between calls.
KvGiSimplifierScratch& KvGiGeometrySimplifier::scratch() {
  if (!m_scratch)
    m_scratch = std::make_unique<KvGiSimplifierScratch>();
  return *m_scratch;
}

// The context is borrowed, not owned. Null is accepted: fillMode() then answers false unless
// forced, and per-point colours are skipped.
void KvGiGeometrySimplifier::setDrawContext(KvGiConveyorContext* context) { m_context = context; }

void KvGiGeometrySimplifier::setDeviation(const double deviations[5]) {
  std::copy(deviations, deviations + kKvGiDeviationTypeCount, m_deviations);
  // A source object takes precedence in deviation(), so it has to be dropped or the new values
  // would never be read.
  m_deviationSource = nullptr;
}

// The object is borrowed and must outlive its use here. Passing null returns to the five stored
// values, which this call leaves untouched.
void KvGiGeometrySimplifier::setDeviation(const KvGiDeviation* deviation) { m_deviationSource = deviation; }

double KvGiGeometrySimplifier::deviation(KvGiDeviationType type, const KvGePoint3d& point) const {
  kvgiNoteDeviationAsked();
  if (m_deviationSource)
    return m_deviationSource->deviation(type, point);
  const int index = static_cast<int>(type);
  // A kind outside the table gives 0, which callers treat as "no deviation given" rather than as
  // an exact curve.
  return index >= 0 && index < kKvGiDeviationTypeCount ? m_deviations[index] : 0.0;
}

bool KvGiGeometrySimplifier::fillMode() const {
  // A forced value wins over the traits, including a forced "off" on an entity whose fill type is
  // kFillAlways.
  if (m_forcedFill >= 0)
    return m_forcedFill == 1;
  return m_context && m_context->effectiveTraits().fillType() == KvGiFillType::kFillAlways;
}

void KvGiGeometrySimplifier::forceFill(bool on) { m_forcedFill = on ? 1 : 0; }
void KvGiGeometrySimplifier::unforceFill() { m_forcedFill = -1; }

void KvGiGeometrySimplifier::setPatternTransform(const KvGeMatrix3d& worldToInput) {
  KvGeMatrix3d inverse;
  // A singular matrix has no way back to world units, so the pattern transform is reset to
  // identity instead of keeping one from an earlier call.
  if (!worldToInput.inverse(inverse)) {
    resetPatternTransform();
    return;
  }
  m_hasPatternTransform = true;
  m_worldToInput = worldToInput;
  m_inputToWorld = inverse;
}

void KvGiGeometrySimplifier::resetPatternTransform() {
  m_hasPatternTransform = false;
  m_worldToInput = KvGeMatrix3d();
  m_inputToWorld = KvGeMatrix3d();
}

void KvGiGeometrySimplifier::setVertexData(uint32_t count, const KvGePoint3d* vertices,
                                           const KvGiVertexData* vertexData) {
  // A null list gets count 0 whatever the caller passed, so that the index checks in polylineOut
  // and triangleOut reject every index. The arrays are not copied and must stay alive until the
  // list is replaced.
  m_vertexCount = vertices ? count : 0;
  m_vertices = vertices;
  m_vertexData = vertexData;
}

void KvGiGeometrySimplifier::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                          const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  if (pointCount == 0 || !points)
    return;
  // The marker is set before any output, the extruded branch included, so that an output can ask
  // baseSubEntMarker() which piece it is receiving.
  KvGiScopedValue marker(m_baseMarker, baseMarker);
  if (extrusion && !extrusion->isZeroLength()) {
    extrudedOut({points, pointCount}, false, *extrusion);
    return;
  }
  polylineOut(pointCount, points);
}

void KvGiGeometrySimplifier::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                            const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t) {
  polylineProc(pointCount, points, normal, extrusion, baseMarker);
}

void KvGiGeometrySimplifier::polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                         const KvGeVector3d* extrusion) {
  if (pointCount == 0 || !points)
    return;
  // One or two points enclose no area, so they are drawn as an open polyline, still with their
  // extrusion.
  if (pointCount < 3) {
    polylineProc(pointCount, points, normal, extrusion, kKvGiNoMarker);
    return;
  }
  if (extrusion && !extrusion->isZeroLength()) {
    extrudedOut({points, pointCount}, true, *extrusion);
    return;
  }
  if (fillMode()) {
    // A hatched polygon draws its pattern instead of a solid fill.
    const std::vector<KvGePoint3d> loop(points, points + pointCount);
    const KvGiHatchPattern* hatch =
        m_context ? dynamic_cast<const KvGiHatchPattern*>(m_context->effectiveTraits().fill()) : nullptr;
    if (hatch && !hatch->isSolid()) {
      KvGeVector3d n = normal ? *normal : KvGeVector3d();
      // Without a usable normal, one is summed over the edges by Newell's method, which also copes
      // with concave and slightly non-planar loops. The unit square (0,0), (1,0), (1,1), (0,1)
      // gives (0, 0, 2): twice its area, pointing to the side from which it runs
      // counter-clockwise.
      if (n.isZeroLength())
        for (uint32_t i = 0; i < pointCount; ++i) {
          const KvGePoint3d& a = points[i];
          const KvGePoint3d& b = points[(i + 1) % pointCount];
          n += KvGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
        }
      // A loop without area, such as collinear points, still has a zero normal and no plane to lay
      // the pattern in; it goes on to polygonOut.
      if (!n.isZeroLength()) {
        hatchLoops({loop}, n.normal());
        return;
      }
    }
  }
  polygonOut(pointCount, points, normal);
}

void KvGiGeometrySimplifier::setInfiniteLineClip(const KvGeMatrix3d& inputToClip, const KvGePoint2d& lower,
                                                 const KvGePoint2d& upper) {
  m_inputToClip = inputToClip;
  // The corners may come in any order; clipInfiniteLine relies on lower <= upper on both axes.
  m_clipLower = {std::min(lower.x, upper.x), std::min(lower.y, upper.y)};
  m_clipUpper = {std::max(lower.x, upper.x), std::max(lower.y, upper.y)};
  m_hasLineClip = true;
}

bool KvGiGeometrySimplifier::clipInfiniteLine(const KvGePoint3d& first, const KvGePoint3d& second, bool ray,
                                              KvGePoint3d& from, KvGePoint3d& to) const {
  from = first, to = second;
  if (!m_hasLineClip)
    return true;
  // Only the clip parameters are worked out in clip space. They are applied to the input points
  // below, which needs an affine inputToClip, since such a transform keeps ratios along a line.
  const KvGePoint3d a = m_inputToClip * first, b = m_inputToClip * second;
  // The line's parameters (0 at the first point, 1 at the second) inside each slab of the rectangle. A line along
  // the clip space's depth is one point on the rectangle.
  double lo = ray ? 0.0 : -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  const double starts[2] = {a.x, a.y}, ends[2] = {b.x, b.y};
  const double mins[2] = {m_clipLower.x, m_clipLower.y}, maxs[2] = {m_clipUpper.x, m_clipUpper.y};
  bool along = true;
  for (int axis = 0; axis < 2; ++axis) {
    const double d = ends[axis] - starts[axis];
    const double span = std::max(std::fabs(mins[axis]), std::fabs(maxs[axis])) + 1.0;
    // The line runs parallel to this slab, so dividing by d would be meaningless: it is either
    // outside for its whole length or not limited by this axis. The tolerance grows with the
    // rectangle's coordinates; for 0..10 it is 1.1e-11.
    if (std::fabs(d) <= 1e-12 * span) {
      if (starts[axis] < mins[axis] || starts[axis] > maxs[axis])
        return false;
      continue;
    }
    along = false;
    // Example: rectangle 0..10 on both axes, points (2,5) and (4,5). On x, d = 2 gives t0 = -1 and
    // t1 = 4, and y sets no limit. The construction line runs from (0,5) to (10,5); a ray starts
    // with lo = 0 and so runs from (2,5) to (10,5).
    double t0 = (mins[axis] - starts[axis]) / d, t1 = (maxs[axis] - starts[axis]) / d;
    // With a negative d the line meets the upper side first, so the two are swapped to keep t0 the
    // entry and t1 the exit.
    if (t0 > t1)
      std::swap(t0, t1);
    lo = std::max(lo, t0), hi = std::min(hi, t1);
  }
  // Neither axis set a limit, so hi is still infinite and must not reach the multiplication below.
  // Both ends become the first point, which the loop has already found inside the rectangle.
  if (along) {
    to = from = first;
    return true;
  }
  // The line leaves one slab before it enters the other, or a ray has the rectangle behind its
  // base. Equal values pass, so a line that just touches a corner yields a segment of no length.
  if (!(lo <= hi))
    return false;
  const KvGeVector3d direction = second - first;
  from = first + direction * lo;
  to = first + direction * hi;
  return true;
}

void KvGiGeometrySimplifier::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  KvGePoint3d points[2];
  if (clipInfiniteLine(first, second, false, points[0], points[1]))
    polylineOut(2, points);
}

void KvGiGeometrySimplifier::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  KvGePoint3d points[2];
  if (clipInfiniteLine(base, through, true, points[0], points[1]))
    polylineOut(2, points);
}

void KvGiGeometrySimplifier::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) {
  if (pointCount == 0 || !points)
    return;
  KvGiScopedValue scoped(m_baseMarker, marker);
  // Each point goes out as a polyline of one point, which is how outputs recognise a dot.
  for (uint32_t i = 0; i < pointCount; ++i)
    polylineOut(1, points + i);
}

// Per-point colours and markers go through the drawable's traits, so that every output sees them as trait changes.
void KvGiGeometrySimplifier::polypointProc(uint32_t pointCount, const KvGePoint3d* points,
                                           const KvCmEntityColor* colors, const KvCmTransparency* transparencies,
                                           const KvGeVector3d* normals, const KvGeVector3d* extrusions,
                                           const KvGsMarker* markers, int32_t pointSize) {
  if (pointCount == 0 || !points)
    return;
  if (!colors && !transparencies && !markers && !extrusions) {
    polyPointsProc(pointCount, points, kKvGiNoMarker);
    return;
  }
  // Traits are touched only when there are colours or transparencies to set and a context to hold
  // them; otherwise the points are drawn with the current traits.
  KvGiSubEntityTraits* traits = m_context && (colors || transparencies) ? &m_context->subEntityTraits() : nullptr;
  const KvCmEntityColor savedColor = traits ? traits->trueColor() : KvCmEntityColor();
  const KvCmTransparency savedTransparency = traits ? traits->transparency() : KvCmTransparency();
  for (uint32_t i = 0; i < pointCount; ++i) {
    if (traits) {
      if (colors)
        traits->setTrueColor(colors[i]);
      if (transparencies)
        traits->setTransparency(transparencies[i]);
      // The context is told before the point goes out; a later call would let the point be drawn
      // with the preceding point's traits.
      m_context->onTraitsModified();
    }
    KvGiScopedValue scoped(m_baseMarker, markers ? markers[i] : kKvGiNoMarker);
    if (extrusions && !extrusions[i].isZeroLength()) {
      // An extruded point is a line from the point to its shifted copy.
      const KvGePoint3d segment[2] = {points[i], points[i] + extrusions[i]};
      polylineOut(2, segment);
    } else {
      polylineOut(1, points + i);
    }
  }
  // The entity's own colour and transparency are put back and announced, so that what is drawn
  // next does not inherit the last point's.
  if (traits) {
    traits->setTrueColor(savedColor);
    traits->setTransparency(savedTransparency);
    m_context->onTraitsModified();
  }
}

void KvGiGeometrySimplifier::rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) {
  for (uint32_t i = 0; i < dotCount; ++i) {
    // Each dot is computed from the start instead of from the dot before it, so rounding errors do
    // not add up along a long row.
    const KvGePoint3d dot = start + step * double(i);
    polylineOut(1, &dot);
  }
}

bool KvGiGeometrySimplifier::drawOperatorProc(KvGiDrawOperator, int32_t*) { return false; }

void KvGiGeometrySimplifier::polylineOut(uint32_t, const KvGePoint3d*) {}

void KvGiGeometrySimplifier::polylineOut(uint32_t pointCount, const int32_t* vertexIndices) {
  if (!vertexIndices || !m_vertices)
    return;
  std::vector<KvGePoint3d> points;
  points.reserve(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i) {
    const int32_t index = vertexIndices[i];
    // One bad index drops the whole polyline, since leaving out a single vertex would join two
    // points that have no edge between them.
    if (index < 0 || uint32_t(index) >= m_vertexCount)
      return;
    points.push_back(m_vertices[index]);
  }
  polylineOut(pointCount, points.data());
}

// An output that cannot fill gets the outline; a filled polygon of more than three points reaches the output as
// triangles, which end here again as triangles' outlines when the output fills nothing itself.
void KvGiGeometrySimplifier::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) {
  if (pointCount == 0 || !points)
    return;
  if (fillMode() && pointCount > 3) {
    const KvGePoint3d* savedVertices = m_vertices;
    const uint32_t savedCount = m_vertexCount;
    const KvGiVertexData* savedData = m_vertexData;
    std::vector<int32_t> face(pointCount + 1);
    // Face-list form is the vertex count followed by the indices: four points give {4, 0, 1, 2,
    // 3}.
    face[0] = int32_t(pointCount);
    for (uint32_t i = 0; i < pointCount; ++i)
      face[i + 1] = int32_t(i);
    // The polygon's points stand in for the vertex list while its face is output. A polygon may be
    // drawn in the middle of a shell, so the shell's list and vertex data are restored afterwards.
    setVertexData(pointCount, points);
    shellFaceOut(uint32_t(face.size()), face.data(), normal);
    setVertexData(savedCount, savedVertices, savedData);
    return;
  }
  std::vector<KvGePoint3d> closed(points, points + pointCount);
  // polylineOut does not close its line, so the first point is repeated: a triangle goes out as
  // four points.
  closed.push_back(points[0]);
  polylineOut(uint32_t(closed.size()), closed.data());
}

void KvGiGeometrySimplifier::triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) {
  if (!vertexIndices || !m_vertices)
    return;
  KvGePoint3d corners[3];
  for (int i = 0; i < 3; ++i) {
    const int32_t index = vertexIndices[i];
    if (index < 0 || uint32_t(index) >= m_vertexCount)
      return;
    corners[i] = m_vertices[index];
  }
  // A triangle is its own tessellation: polygonOut of three points never comes back here.
  if (fillMode()) {
    polygonOut(3, corners, normal);
    return;
  }
  const KvGePoint3d closed[4] = {corners[0], corners[1], corners[2], corners[0]};
  polylineOut(4, closed);
}

void KvGiGeometrySimplifier::extrudedOut(std::span<const KvGePoint3d> points, bool closed,
                                         const KvGeVector3d& extrusion) {
  const size_t n = points.size();
  std::vector<KvGePoint3d> top(points.begin(), points.end());
  for (KvGePoint3d& point : top)
    point += extrusion;
  const bool filled = fillMode();
  if (filled) {
    // An open line has one side fewer than it has points, while a closed one wraps round through
    // j. A closed square gives four side quads and two caps. The subtraction needs at least one
    // point, which both callers check.
    const size_t sides = closed ? n : n - 1;
    for (size_t i = 0; i < sides; ++i) {
      const size_t j = (i + 1) % n;
      const KvGePoint3d quad[4] = {points[i], points[j], top[j], top[i]};
      polygonOut(4, quad);
    }
    if (closed && n >= 3) {
      polygonOut(uint32_t(n), points.data());
      polygonOut(uint32_t(n), top.data());
    }
    return;
  }
  std::vector<KvGePoint3d> bottom(points.begin(), points.end());
  if (closed) {
    bottom.push_back(points[0]);
    top.push_back(top[0]);
  }
  polylineOut(uint32_t(bottom.size()), bottom.data());
  polylineOut(uint32_t(top.size()), top.data());
  // This loop runs over the original points, not the closed copies, so the edge at the first point
  // is not drawn twice.
  for (size_t i = 0; i < n; ++i) {
    const KvGePoint3d edge[2] = {points[i], points[i] + extrusion};
    polylineOut(2, edge);
  }
}

namespace {

// Sutherland-Hodgman clipping of a polygon in image pixel coordinates against the image rectangle.
std::vector<KvGePoint2d> clipToRect(std::vector<KvGePoint2d> polygon, double x0, double y0, double x1, double y1) {
  auto clipEdge = [](const std::vector<KvGePoint2d>& in, auto inside, auto intersect) {
    std::vector<KvGePoint2d> out;
    // One pass keeps the part inside a single edge of the rectangle: inside points are kept, and a
    // crossing adds the point on the edge. An empty input skips the loop, so the modulo never sees
    // a zero size.
    for (size_t i = 0, n = in.size(); i < n; ++i) {
      const KvGePoint2d& a = in[i];
      const KvGePoint2d& b = in[(i + 1) % n];
      const bool ia = inside(a), ib = inside(b);
      if (ia)
        out.push_back(a);
      if (ia != ib)
        out.push_back(intersect(a, b));
    }
    return out;
  };
  auto atX = [](double x) {
    return [x](const KvGePoint2d& a, const KvGePoint2d& b) {
      // Called only when a and b lie on different sides of the edge, so their coordinates differ
      // and the divisor is not zero. With x = -0.5, a.x = -2.5 and b.x = 1.5, t is 0.5.
      const double t = (x - a.x) / (b.x - a.x);
      return KvGePoint2d(x, a.y + t * (b.y - a.y));
    };
  };
  auto atY = [](double y) {
    return [y](const KvGePoint2d& a, const KvGePoint2d& b) {
      const double t = (y - a.y) / (b.y - a.y);
      return KvGePoint2d(a.x + t * (b.x - a.x), y);
    };
  };
  polygon = clipEdge(
      polygon, [x0](const KvGePoint2d& p) { return p.x >= x0; }, atX(x0));
  polygon = clipEdge(
      polygon, [x1](const KvGePoint2d& p) { return p.x <= x1; }, atX(x1));
  polygon = clipEdge(
      polygon, [y0](const KvGePoint2d& p) { return p.y >= y0; }, atY(y0));
  polygon = clipEdge(
      polygon, [y1](const KvGePoint2d& p) { return p.y <= y1; }, atY(y1));
  return polygon;
}

}  // namespace

// The boundary is in image pixels with rows running down from the upper-left corner; pixel centres sit on whole
// numbers, so the pixels' corners are half a pixel off and the whole image is (-0.5, -0.5)..(W - 0.5, H - 0.5).
void KvGiGeometrySimplifier::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                             const KvGiRasterImage* image, const KvGePoint2d* boundary,
                                             uint32_t boundaryCount, bool transparent, double brightness,
                                             double contrast, double fade) {
  if (!image)
    return;
  const double width = image->pixelWidth();
  const double height = image->pixelHeight();
  if (width <= 0 || height <= 0 || u.isZeroLength(KvGeTol(1e-10, 1e-10)) || v.isZeroLength(KvGeTol(1e-10, 1e-10)))
    return;
  std::vector<KvGePoint2d> polygon;
  if (!boundary || boundaryCount < 2) {
    polygon = {{-0.5, -0.5}, {-0.5, height - 0.5}, {width - 0.5, height - 0.5}, {width - 0.5, -0.5}};
  } else if (boundaryCount == 2) {
    // Two points are opposite corners of a rectangle, in either order.
    const KvGePoint2d a = boundary[0], b = boundary[1];
    polygon = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
  } else {
    polygon.assign(boundary, boundary + boundaryCount);
    // The later steps close the outline themselves, so a repeated end point is removed.
    if (polygon.size() > 3 && polygon.back().isEqualTo(polygon.front()))
      polygon.pop_back();
  }
  // A boundary may reach beyond the image, where there are no pixels to show. One that lies wholly
  // outside leaves fewer than three points and draws nothing.
  polygon = clipToRect(std::move(polygon), -0.5, -0.5, width - 0.5, height - 0.5);
  if (polygon.size() < 3)
    return;
  // Rows count downwards but v points up, so positions are measured from the upper-left corner and
  // v is subtracted. For a 4 by 2 image, pixel corner (3.5, 1.5) becomes upperLeft + 4u - 2v,
  // which is origin + 4u, the lower-right corner.
  const KvGePoint3d upperLeft = origin + v * height;
  std::vector<KvGePoint3d> outline;
  outline.reserve(polygon.size());
  for (const KvGePoint2d& p : polygon)
    outline.push_back(upperLeft + u * (p.x + 0.5) - v * (p.y + 0.5));
  rasterImageOut(origin, u, v, image, outline, transparent, brightness, contrast, fade);
}

void KvGiGeometrySimplifier::rasterImageOut(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                            const KvGiRasterImage* image, std::span<const KvGePoint3d> outline,
                                            bool transparent, double brightness, double contrast, double fade) {
  if (outline.size() < 3)
    return;
  initTexture(origin, u, v, image, transparent, brightness, contrast, fade);
  const KvGePoint3d* savedVertices = m_vertices;
  const uint32_t savedCount = m_vertexCount;
  const KvGiVertexData* savedData = m_vertexData;
  // The raw value is saved rather than calling unforceFill() later, so a caller's own forceFill()
  // survives the image.
  const int savedFill = m_forcedFill;
  std::vector<int32_t> face(outline.size() + 1);
  face[0] = int32_t(outline.size());
  for (size_t i = 0; i < outline.size(); ++i)
    face[i + 1] = int32_t(i);
  setVertexData(uint32_t(outline.size()), outline.data());
  // An image needs filled faces even when the entity's traits ask for outlines only.
  m_forcedFill = 1;
  generateShellFaces(uint32_t(face.size()), face.data(), nullptr, nullptr);
  m_forcedFill = savedFill;
  setVertexData(savedCount, savedVertices, savedData);
  // Comes after the faces are generated, because outputs texture the triangles they receive
  // between initTexture and this call.
  uninitTexture();
}
