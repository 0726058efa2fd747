// The band corners of lightweight polyline segments: plain corners across a straight segment, and the corners of a
// straight segment's end that meets an arc, cut along the arc's radius so that the two bands meet edge to edge.
#include <cmath>

#include "kvbase/ge/KvGeVector2d.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/simplifier/KvGiPolylineEx.h"

namespace {

KvGeVector2d unit(const KvGeVector2d& v) {
  const double length = v.length();
  return length > 0.0 ? KvGeVector2d(v.x / length, v.y / length) : KvGeVector2d();
}

// The left normal of the segment's direction.
KvGeVector2d leftNormal(const KvGiPolylineEx& polyline, uint32_t index) {
  return unit(polyline.endPointAt(index) - polyline.startPointAt(index)).perpVector();
}

// The direction across the line at a joint with an arc: the arc's radius through the joint, turned to the line's
// left; the line's own normal when the radius runs along the line.
KvGeVector2d acrossAtJoint(const KvGiPolylineEx& polyline, uint32_t arc, const KvGePoint2d& joint,
                           const KvGeVector2d& left) {
  const KvGeVector2d radial = unit(joint - polyline.getArcAt(arc).center);
  const double along = radial.dotProduct(left);
  constexpr double kParallel = 1e-10;
  if (std::fabs(along) <= kParallel)
    return left;
  return along > 0.0 ? radial : KvGeVector2d(-radial.x, -radial.y);
}

}  // namespace

void KvGiGeometrySimplifier::getPlineSegmentPoints(const KvGiPolylineEx& polyline, uint32_t index, double startWidth,
                                                   double endWidth, KvGePoint2d corners[4]) {
  const KvGePoint2d s = polyline.startPointAt(index);
  const KvGePoint2d e = polyline.endPointAt(index);
  const KvGeVector2d n = leftNormal(polyline, index);
  corners[0] = s - n * (startWidth / 2);
  corners[1] = s + n * (startWidth / 2);
  corners[2] = e + n * (endWidth / 2);
  corners[3] = e - n * (endWidth / 2);
}

void KvGiGeometrySimplifier::jointLineWithArc(const KvGiPolylineEx& polyline, uint32_t line, uint32_t arc,
                                              double startWidth, double endWidth, KvGePoint2d corners[4]) {
  getPlineSegmentPoints(polyline, line, startWidth, endWidth, corners);
  const KvGePoint2d e = polyline.endPointAt(line);
  const KvGeVector2d across = acrossAtJoint(polyline, arc, e, leftNormal(polyline, line));
  corners[2] = e + across * (endWidth / 2);
  corners[3] = e - across * (endWidth / 2);
}

void KvGiGeometrySimplifier::jointArcWithLine(const KvGiPolylineEx& polyline, uint32_t arc, uint32_t line,
                                              double startWidth, double endWidth, KvGePoint2d corners[4]) {
  getPlineSegmentPoints(polyline, line, startWidth, endWidth, corners);
  const KvGePoint2d s = polyline.startPointAt(line);
  const KvGeVector2d across = acrossAtJoint(polyline, arc, s, leftNormal(polyline, line));
  corners[0] = s - across * (startWidth / 2);
  corners[1] = s + across * (startWidth / 2);
}
