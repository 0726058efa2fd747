// The primitive tests of the select processor. Every primitive arrives in selection coordinates (eye x and y, z the
// depth, larger nearer). Window modes (window, window polygon) look for a part outside the shape and report it as a
// miss; the other modes look for a part inside or across the shape and report it as a hit. The tests agree with the
// record selectors' pixel tests on what counts: geometry touching a window's edge is inside it, an empty window is
// widened to the pixel under it (see setTransforms), and a fence picks the point entities that lie on it.
//
// Index: shape queries, polylines, polygons and triangles, point lists, lines and rays, shells.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kvbase/cm/KvCmTransparency.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvbase/ge/KvGeClipUtils.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/curves/KvGeLinearEnt2d.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gs/KvGsView.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "metafile/select/KvixSelectionReactor.h"
#include "util/KvScopedValue.h"

namespace {

constexpr uint32_t kCrossingMode = 1;
constexpr uint32_t kFenceMode = 2;
constexpr uint32_t kCrossingPolygonMode = 4;
// The box test of a segment against the selection's box, and the tolerance of segment intersections.
constexpr double kSegmentBoxGap = 1e-5;
constexpr double kIntersectionTolerance = 1e-5;
constexpr double kLengthEpsilon = 1e-10;

KvGePoint2d flat(const KvGePoint3d& p) { return {p.x, p.y}; }
double tol() { return KvGeContext::gTol.equalPoint(); }

bool segmentApartFromBox(const KvGePoint2d& a, const KvGePoint2d& b, const KvGeExtents2d& box, double gap) {
  return std::min(a.x, b.x) - gap > box.maxPoint().x || box.minPoint().x > std::max(a.x, b.x) + gap ||
         std::min(a.y, b.y) - gap > box.maxPoint().y || box.minPoint().y > std::max(a.y, b.y) + gap;
}

// The depth at a point of a segment, interpolated by 2d distance.
double depthAlong(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint2d& at) {
  const double length = flat(a).distanceTo(flat(b));
  if (length <= kLengthEpsilon)
    return std::max(a.z, b.z);
  return a.z + (b.z - a.z) * (flat(a).distanceTo(at) / length);
}

}  // namespace

// Inside or on the selection shape: the box (grown by the tolerance) or the selection polygon. Fences and single
// points have no inside.
bool KvGsSelectProcessor::pointInSelection(const KvGePoint2d& point) const {
  if (m_singlePoint || m_mode == kFenceMode)
    return false;
  if (m_boxValid)
    return m_box.contains(point);
  if (m_points.size() < 3)
    return false;
  return KvGeClipUtils::isPointBelongPoly(point, m_points);
}

bool KvGsSelectProcessor::allPointsInBox(uint32_t count, const KvGePoint3d* points) {
  if (!m_boxValid || count == 0 || !points)
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!m_box.contains(flat(points[i])))
      return false;
  }
  if (isWindowMode())
    return true;
  if (m_mode == kCrossingMode || m_mode == kCrossingPolygonMode) {
    reportOwnHit();
    for (uint32_t i = 0; i < count; ++i)
      addDepth(points[i].z);
    return true;
  }
  return false;
}

namespace {

// Whether a polyline leaves a selection polygon: a vertex outside it, or a piece between two crossings of its
// boundary whose middle lies outside (a chord through a notch of a concave polygon).
bool leavesPolygon(const std::vector<KvGePoint2d>& polygon, uint32_t count, const KvGePoint3d* points) {
  const size_t n = polygon.size();
  // A window polygon holds only what lies strictly inside it: a vertex on its boundary counts as outside, as in
  // the record selector's pixel test.
  const auto onBoundary = [&](const KvGePoint2d& p) {
    for (size_t j = 0; j < n; ++j)
      if (KvGeLineSeg2d(polygon[j], polygon[(j + 1) % n]).isOn(p))
        return true;
    return false;
  };
  for (uint32_t i = 0; i < count; ++i) {
    if (!KvGeClipUtils::isPointBelongPoly(flat(points[i]), polygon) || onBoundary(flat(points[i])))
      return true;
  }
  std::vector<double> cuts;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const KvGeLineSeg2d segment(flat(points[i]), flat(points[i + 1]));
    if (segment.length() <= kLengthEpsilon)
      continue;
    cuts = {0.0, 1.0};
    for (size_t j = 0; j < n; ++j) {
      KvGePoint2d x;
      if (segment.intersectWith(KvGeLineSeg2d(polygon[j], polygon[(j + 1) % n]), x))
        cuts.push_back(segment.paramOf(x));
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      if (cuts[k + 1] - cuts[k] <= kLengthEpsilon)
        continue;
      const KvGePoint2d middle = segment.evalPoint((cuts[k] + cuts[k + 1]) / 2);
      if (!KvGeClipUtils::isPointBelongPoly(middle, polygon) || onBoundary(middle))
        return true;
    }
  }
  return false;
}

}  // namespace

// Window modes: a part outside is reported (as a miss) once per primitive.
void KvGsSelectProcessor::testPolyline(uint32_t count, const KvGePoint3d* points) {
  if (isWindowMode()) {
    bool outside = false;
    if (m_boxValid) {
      for (uint32_t i = 0; i < count && !outside; ++i)
        outside = !m_box.contains(flat(points[i]));
    } else {
      outside = m_points.size() < 3 || leavesPolygon(m_points, count, points);
    }
    if (outside)
      reportOwnHit();
    return;
  }
  if (count == 1) {
    testPointList(1, points);
    return;
  }
  const size_t n = m_points.size();
  const bool closed = m_mode != kFenceMode;
  const size_t edges = n < 2 ? 0 : (closed ? n : n - 1);
  const double pixel = [&] {
    const KvGeVector3d v = m_eyeToScreen.inverse() * KvGeVector3d(1.0, 0.0, 0.0);
    return std::hypot(v.x, v.y);
  }();
  const bool moreEdges = m_pickFlag1 && (m_mode == kCrossingMode || m_mode == kCrossingPolygonMode) && !m_pickFlag3;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const KvGePoint2d a = flat(points[i]);
    const KvGePoint2d b = flat(points[i + 1]);
    if (segmentApartFromBox(a, b, m_box, m_singlePoint ? pixel / 2 + kSegmentBoxGap : kSegmentBoxGap))
      continue;
    const KvGeLineSeg2d segment(a, b);
    if (m_singlePoint) {
      // A single pick point hits what passes within half a pixel of it, as the pixel test's rounding does.
      const KvGePoint2d pick = m_points[0];
      if (segment.closestPointTo(pick).distanceTo(pick) <= pixel / 2) {
        reportOwnHit();
        addDepth(depthAlong(points[i], points[i + 1], pick));
        if (!moreEdges)
          return;
      }
      continue;
    }
    if (m_pickFlag3 && (pointInSelection(a) || pointInSelection(b))) {
      reportOwnHit();
      addDepth(pointInSelection(a) ? points[i].z : points[i + 1].z);
      return;
    }
    bool movedOn = false;
    for (size_t j = 0; j < edges && !movedOn; ++j) {
      const KvGePoint2d& e0 = m_points[j];
      const KvGePoint2d& e1 = m_points[(j + 1) % n];
      if (n >= 5 &&
          segmentApartFromBox(
              e0, e1, KvGeExtents2d({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}),
              1e-6))
        continue;
      const KvGeLineSeg2d edge(e0, e1);
      KvGePoint2d x;
      bool hit = false;
      double depth = points[i].z;
      if (segment.intersectWith(edge, x, KvGeTol(kIntersectionTolerance))) {
        hit = true;
        depth = depthAlong(points[i], points[i + 1], x);
      } else if (segment.length() > kLengthEpsilon && edge.length() > kLengthEpsilon && segment.isParallelTo(edge) &&
                 (segment.isOn(e0) || segment.isOn(e1) || edge.isOn(a) || edge.isOn(b))) {
        hit = true;
      }
      if (!hit)
        continue;
      reportOwnHit();
      addDepth(depth);
      if (!moreEdges)
        return;
      movedOn = m_pointConverted;
    }
  }
  if (m_mode == kFenceMode || m_singlePoint)
    return;
  if (pointInSelection(flat(points[0]))) {
    reportOwnHit();
    addDepth(points[0].z);
  }
}

// A polyline given with a base marker names each segment: segment i by the base plus i, as its record does.
void KvGsSelectProcessor::polylineProc(uint32_t count, const KvGePoint3d* points, const KvGeVector3d* normal,
                                       const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  KvScopedValue perSegment(m_perSegmentMarkers,
                           baseMarker != kKvGiNoMarker && !(extrusion && !extrusion->isZeroLength()));
  KvGiGeometrySimplifier::polylineProc(count, points, normal, extrusion, baseMarker);
}

bool KvGsSelectProcessor::transparentFacesSelectable() {
  const CJnSystem* host = CJnSystem::instance();
  return host && host->settings() && host->settings()->transparentSelection() != 0;
}

void KvGsSelectProcessor::setMarker(KvGsMarker marker) {
  if (m_context && m_context->subEntityTraits().selectionMarker() != marker)
    m_context->subEntityTraits().setSelectionMarker(marker);
}

void KvGsSelectProcessor::polylineOut(uint32_t count, const KvGePoint3d* points) {
  if (count == 0 || !points)
    return;
  KvGiDrawableDesc* desc = currentDesc();
  if (desc && desc->has(KvGiSelectionState::kDone))
    return;
  markTested();
  if (m_perSegmentMarkers && count > 1) {
    // One segment at a time, each under its own marker.
    for (uint32_t i = 0; i + 1 < count; ++i) {
      if (desc && desc->has(KvGiSelectionState::kDone))
        return;
      setMarker(m_baseMarker + KvGsMarker(i));
      testPolyline(2, points + i);
    }
    return;
  }
  if (m_baseMarker != kKvGiNoMarker)
    setMarker(m_baseMarker);
  testPolyline(count, points);
}

// A filled polygon is tested as one piece: its boundary, and its inside where the inside picks (see
// testInterior), not its tessellation, whose inner edges are not drawn.
void KvGsSelectProcessor::polygonOut(uint32_t count, const KvGePoint3d* points, const KvGeVector3d* normal) {
  if (count == 0 || !points)
    return;
  if (!fillMode()) {
    KvGiGeometrySimplifier::polygonOut(count, points, normal);
    return;
  }
  std::vector<KvGePoint3d> closed(points, points + count);
  closed.push_back(points[0]);
  polylineOut(uint32_t(closed.size()), closed.data());
  testInterior(count, points);
}

void KvGsSelectProcessor::triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) {
  const KvGePoint3d* vertices = vertexDataList();
  if (!vertexIndices || !vertices)
    return;
  KvGePoint3d corners[4];
  for (int i = 0; i < 3; ++i) {
    const int32_t index = vertexIndices[i];
    if (index < 0 || uint32_t(index) >= vertexDataCount())
      return;
    corners[i] = vertices[index];
  }
  corners[3] = corners[0];
  polylineOut(4, corners);
  testInterior(3, corners);
}

// The inside of filled geometry picks in shaded views, while the context selects solid fills, and for a top-level
// hatch when the selection asks for area selection; a point pick passes through a wholly transparent face.
bool KvGsSelectProcessor::interiorPicks() {
  KvGiDrawableDesc* desc = currentDesc();
  if (isWindowMode() || m_mode == kFenceMode || (desc && desc->has(KvGiSelectionState::kDone)))
    return false;
  if (viewRenderMode() == int32_t(KvGsView::k2DOptimized) && !isDrawingWideBand() &&
      !(m_areaSelection && kvgsIsAreaSelectable(desc)))
    return false;
  return !(isPointPick() && m_context && m_context->effectiveTraits().transparency().isClear() &&
           !transparentFacesSelectable());
}

void KvGsSelectProcessor::testInterior(uint32_t count, const KvGePoint3d* points) {
  if (count < 3 || !interiorPicks())
    return;
  std::vector<KvGePoint2d> polygon;
  polygon.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    polygon.push_back(flat(points[i]));
  for (const KvGePoint2d& p : m_points) {
    if (!KvGeClipUtils::isPointBelongPoly(p, polygon))
      continue;
    reportOwnHit();
    addDepth(planeDepth(count, points, p));
    return;
  }
}

void KvGsSelectProcessor::filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d*) {
  const KvGePoint3d* vertices = vertexDataList();
  if (!vertices)
    return;
  std::vector<KvGePoint3d> closed;
  for (const std::vector<uint32_t>& loop : loops) {
    closed.clear();
    for (const uint32_t index : loop)
      closed.push_back(vertices[index]);
    if (closed.empty())
      continue;
    closed.push_back(closed.front());
    polylineOut(uint32_t(closed.size()), closed.data());
  }
  if (loops.empty() || loops.front().size() < 3 || !interiorPicks())
    return;
  const KvGePoint3d plane[3] = {vertices[loops.front()[0]], vertices[loops.front()[1]], vertices[loops.front()[2]]};
  for (const KvGePoint2d& p : m_points) {
    // Inside by the odd rule: a ray from the point to +x crosses the loops an odd number of times.
    bool inside = false;
    for (const std::vector<uint32_t>& loop : loops)
      for (size_t i = 0; i < loop.size(); ++i) {
        const KvGePoint2d a = flat(vertices[loop[i]]);
        const KvGePoint2d b = flat(vertices[loop[(i + 1) % loop.size()]]);
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
          inside = !inside;
      }
    if (!inside)
      continue;
    reportOwnHit();
    addDepth(planeDepth(3, plane, p));
    return;
  }
}

void KvGsSelectProcessor::testPointList(uint32_t count, const KvGePoint3d* points) {
  for (uint32_t i = 0; i < count; ++i) {
    const KvGePoint2d p = flat(points[i]);
    bool hit = false;
    if (m_singlePoint) {
      const KvGeVector3d v = m_eyeToScreen.inverse() * KvGeVector3d(1.0, 0.0, 0.0);
      hit = p.distanceTo(m_points[0]) <= std::hypot(v.x, v.y) / 2;
    } else if (m_mode == kFenceMode) {
      // The fence passes through the point's pixel.
      const KvGeVector3d v = m_eyeToScreen.inverse() * KvGeVector3d(1.0, 0.0, 0.0);
      for (size_t j = 0; j + 1 < m_points.size() && !hit; ++j) {
        const KvGeLineSeg2d segment(m_points[j], m_points[j + 1]);
        hit = segment.closestPointTo(p).distanceTo(p) <= std::hypot(v.x, v.y) / 2;
      }
    } else {
      hit = pointInSelection(p);
    }
    if (hit) {
      reportOwnHit();
      addDepth(points[i].z);
      return;
    }
  }
}

double KvGsSelectProcessor::planeDepth(uint32_t count, const KvGePoint3d* points, const KvGePoint2d& at) const {
  const KvGeVector3d n = (points[1] - points[0]).crossProduct(points[2] - points[0]);
  const double length = n.length();
  const double vectorTol = KvGeContext::gTol.equalVector();
  if (length <= vectorTol || std::fabs(n.z / length) <= vectorTol)
    return -1e20;
  // n . (X - P0) = 0 solved for z at (at.x, at.y).
  return points[0].z - (n.x * (at.x - points[0].x) + n.y * (at.y - points[0].y)) / n.z;
}

// Infinite lines and rays: a window never holds one; otherwise the first selection edge they meet is a hit.
void KvGsSelectProcessor::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  markTested();
  if (isWindowMode()) {
    reportOwnHit();
    return;
  }
  testInfinite(KvGeLine2d(flat(first), flat(second) - flat(first)), first, second);
}

void KvGsSelectProcessor::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  markTested();
  if (isWindowMode()) {
    reportOwnHit();
    return;
  }
  testInfinite(KvGeRay2d(flat(base), flat(through)), base, through);
}

void KvGsSelectProcessor::testInfinite(const KvGeLinearEnt2d& line, const KvGePoint3d& a, const KvGePoint3d& b) {
  if (m_points.empty() || flat(a).isEqualTo(flat(b)))
    return;
  if (m_singlePoint) {
    if (line.isOn(m_points[0])) {
      reportOwnHit();
      addDepth(depthAlong(a, b, m_points[0]));
    }
    return;
  }
  const size_t n = m_points.size();
  const size_t edges = m_mode == kFenceMode ? n - 1 : n;
  for (size_t j = 0; j < edges; ++j) {
    KvGePoint2d x;
    if (line.intersectWith(KvGeLineSeg2d(m_points[j], m_points[(j + 1) % n]), x)) {
      reportOwnHit();
      addDepth(depthAlong(a, b, x));
      return;
    }
  }
}

void KvGsSelectProcessor::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                    const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                    const KvGiVertexData* vertexData) {
  if (allPointsInBox(vertexCount, vertices)) {
    markTested();
    return;
  }
  // A point pick passes through a wholly transparent shell unless the host selects transparent faces.
  if (isPointPick() && m_context && m_context->effectiveTraits().transparency().isClear() &&
      !transparentFacesSelectable())
    return;
  // A shaded view shows its shells filled: their faces pick by their inside as the view shows them.
  const bool shaded = viewRenderMode() > int32_t(KvGsView::kHiddenLine);
  if (shaded)
    forceFill(true);
  KvGiGeometrySimplifier::shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
  if (shaded)
    unforceFill();
}

// Circles and open arcs are tested as curves when the selection asks for it (pickFlag3) and they lie in the view's
// plane; otherwise the simplifier breaks them into polylines. Window modes always take the polylines.
bool KvGsSelectProcessor::testCurve(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                    const KvGeVector3d& startVector, double sweep) {
  if (!m_pickFlag3 || isWindowMode() || m_singlePoint || m_points.size() < 2 || radius <= kLengthEpsilon ||
      !normal.isParallelTo(KvGeVector3d::kZAxis))
    return false;
  markTested();
  const KvGePoint2d c = flat(center);
  const KvGeExtents2d square({c.x - radius, c.y - radius}, {c.x + radius, c.y + radius});
  if (square.isDisjoint(m_box))
    return true;
  const KvGeVector3d u3 = startVector.isZeroLength() ? KvGeVector3d::kXAxis : startVector.normal();
  const KvGeVector3d v3 = normal.normal().crossProduct(u3);
  const KvGeVector2d u(u3.x, u3.y), v(v3.x, v3.y);
  const bool full = std::fabs(sweep) >= 2 * std::numbers::pi - 1e-12;
  // The angle of a point on the circle from the start vector, in the sweep's sense, within [0, 2 pi).
  const auto onArc = [&](const KvGePoint2d& p) {
    if (full)
      return true;
    const KvGeVector2d d = p - c;
    double angle = std::atan2(d.dotProduct(v), d.dotProduct(u));
    if (sweep < 0)
      angle = -angle;
    if (angle < 0)
      angle += 2 * std::numbers::pi;
    return angle <= std::fabs(sweep) + 1e-12;
  };
  const KvGePoint2d start = c + u * radius;
  if (pointInSelection(start)) {
    reportOwnHit();
    addDepth(center.z);
    return true;
  }
  const size_t n = m_points.size();
  const size_t edges = m_mode == kFenceMode ? n - 1 : n;
  for (size_t j = 0; j < edges; ++j) {
    const KvGePoint2d a = m_points[j];
    const KvGePoint2d b = m_points[(j + 1) % n];
    const KvGeVector2d d = b - a;
    const KvGeVector2d f = a - c;
    const double qa = d.dotProduct(d), qb = 2 * f.dotProduct(d), qc = f.dotProduct(f) - radius * radius;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa <= kLengthEpsilon || disc < 0)
      continue;
    for (double t : {(-qb - std::sqrt(disc)) / (2 * qa), (-qb + std::sqrt(disc)) / (2 * qa)}) {
      if (t < -1e-12 || t > 1 + 1e-12 || !onArc(a + d * t))
        continue;
      reportOwnHit();
      addDepth(center.z);
      return true;
    }
  }
  return true;
}

void KvGsSelectProcessor::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                     const KvGeVector3d* extrusion) {
  if ((extrusion && !extrusion->isZeroLength()) ||
      !testCurve(center, radius, normal, KvGeVector3d::kXAxis, 2 * std::numbers::pi))
    KvGiGeometrySimplifier::circleProc(center, radius, normal, extrusion);
}

void KvGsSelectProcessor::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                          const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                                          const KvGeVector3d* extrusion) {
  if (arcType != KvGiArcType::kSimple || (extrusion && !extrusion->isZeroLength()) ||
      !testCurve(center, radius, normal, startVector, sweepAngle))
    KvGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
}
