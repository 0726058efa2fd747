/*
 * Reads a wrapped polyline segment by segment, asking it afresh on every call, so the polyline
 * must outlive this reader. Only segType copes with any index; the other readers pass it on, so a
 * walk stays below numSegments(). getArcAt suits the segments that segType calls arcs.
 */
#include "kvbase/gi/simplifier/KvGiPolylineEx.h"

#include <cmath>

#include "kvbase/ge/KvGeVector2d.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"

uint32_t KvGiPolylineEx::numVerts() const { return m_polyline.numVerts(); }

bool KvGiPolylineEx::isClosed() const { return m_polyline.isClosed(); }

uint32_t KvGiPolylineEx::numSegments() const {
  const uint32_t n = numVerts();
  if (n < 2)
    return 0;
  return isClosed() ? n : n - 1;
}

KvGiPolylineEx::SegType KvGiPolylineEx::segType(uint32_t index) const {
  switch (m_polyline.segType(index)) {
    case KvGiPolyline::SegType::kLine:
      return kStraight;
    case KvGiPolyline::SegType::kArc:
      return kArc;
    default:
      return kBreak;
  }
}

KvGePoint2d KvGiPolylineEx::startPointAt(uint32_t index) const { return m_polyline.getPointAt(index); }

KvGePoint2d KvGiPolylineEx::endPointAt(uint32_t index) const {
  // Wraps to vertex 0 without asking isClosed(), so the last vertex of an open polyline gets
  // vertex 0 too.
  return m_polyline.getPointAt(index + 1 < numVerts() ? index + 1 : 0);
}

void KvGiPolylineEx::getWidthsAt(uint32_t index, double& startWidth, double& endWidth) const {
  if (m_polyline.hasWidth()) {
    m_polyline.getWidthsAt(index, startWidth, endWidth);
    return;
  }
  startWidth = endWidth = m_polyline.getConstantWidth();
}

// The centre lies (1 - b^2) / (4 b) chords to the left of the chord's midpoint.
KvGiPolylineEx::Arc KvGiPolylineEx::getArcAt(uint32_t index) const {
  const KvGePoint2d start = startPointAt(index);
  const KvGePoint2d end = endPointAt(index);
  const double bulge = m_polyline.getBulgeAt(index);
  Arc arc;
  if (bulge == 0.0) {
    arc.center = start;
    return arc;
  }
  const KvGeVector2d chord = end - start;
  const KvGePoint2d mid((start.x + end.x) / 2, (start.y + end.y) / 2);
  // From (0, 0) to (2, 0) with bulge 0.5 the factor is 0.75 / 2 = 0.375, giving centre (1, 0.75)
  // and radius 1.25.
  arc.center = mid + chord.perpVector() * ((1.0 - bulge * bulge) / (4.0 * bulge));
  arc.radius = start.distanceTo(arc.center);
  arc.startAngle = std::atan2(start.y - arc.center.y, start.x - arc.center.x);
  arc.sweep = 4.0 * std::atan(bulge);
  return arc;
}
