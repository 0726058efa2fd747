// Curves into polylines: circles and arcs by a chord count from the deviation, ellipses by the same rule on their
// larger radius (the sagitta of a parameter step is largest where the ellipse is sharpest, and that bound is the
// circle's of the larger radius), splines by adaptive subdivision, and lightweight polylines with their bulges and
// widths.
//
// Sections: arc points by chord count, and curveOut; circles and circular arcs; elliptical arcs; splines by
// subdivision (nurbsProc); lightweight polyline segments with bulges, then polylineProc and wideSegmentsOut.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/curves/KvGeEllipArc3d.h"
#include "kvbase/ge/curves/KvGeNurbCurve3d.h"
#include "kvbase/gi/simplifier/KvGiCurveMath.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gi/simplifier/KvGiSimplifierScratch.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Points of an arc from the start vector over the sweep (signed), both ends included.
std::vector<KvGePoint3d> arcPoints(const KvGePoint3d& center, double radius, const KvGeVector3d& x,
                                   const KvGeVector3d& y, double startAngle, double sweep, uint32_t segments) {
  std::vector<KvGePoint3d> points;
  points.reserve(segments + 1);
  // The unit vector is turned by the step's rotation instead of evaluating cos and sin at every point; its length
  // error after the most steps allowed stays near 1e-13, and the last point is placed exactly.
  const double step = sweep / double(segments);
  const double cosStep = std::cos(step), sinStep = std::sin(step);
  double c = std::cos(startAngle), s = std::sin(startAngle);
  for (uint32_t i = 0; i < segments; ++i) {
    points.push_back(center + x * (radius * c) + y * (radius * s));
    const double turned = c * cosStep - s * sinStep;
    s = s * cosStep + c * sinStep;
    c = turned;
  }
  const double end = startAngle + sweep;
  points.push_back(center + x * (radius * std::cos(end)) + y * (radius * std::sin(end)));
  return points;
}

}  // namespace

// Closed curves and closed arcs (sector, chord) fill when the fill mode is on; simple arcs never do.
void KvGiGeometrySimplifier::curveOut(std::vector<KvGePoint3d>& points, const KvGePoint3d* center, KvGiArcType arcType,
                                      bool closedCurve, const KvGeVector3d& normal, const KvGeVector3d* extrusion) {
  if (points.size() < 2)
    return;
  bool closed = closedCurve;
  if (!closedCurve && arcType == KvGiArcType::kSector && center) {
    points.push_back(*center);
    closed = true;
  } else if (!closedCurve && arcType == KvGiArcType::kChord) {
    closed = true;
  }
  if (closedCurve && points.size() > 2 && points.back().isEqualTo(points.front()))
    points.pop_back();
  if (extrusion && !extrusion->isZeroLength()) {
    extrudedOut(points, closed, *extrusion);
    return;
  }
  if (closed && circleArcFillMode() && points.size() >= 3) {
    polygonOut(uint32_t(points.size()), points.data(), &normal);
    return;
  }
  if (closed)
    points.push_back(points.front());
  polylineOut(uint32_t(points.size()), points.data());
}

void KvGiGeometrySimplifier::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                        const KvGeVector3d* extrusion) {
  if (normal.isZeroLength())
    return;
  circleProc2(center, radius, normal, KvGeContext::gOrthoVector(normal), extrusion);
}

void KvGiGeometrySimplifier::circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                                        const KvGeVector3d* extrusion) {
  KvGiCircleThrough3 circle;
  if (!kvgiCircleThrough3(first, second, third, circle))
    return;
  circleProc2(circle.center, circle.radius, circle.normal, circle.startVector, extrusion);
}

void KvGiGeometrySimplifier::circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                         const KvGeVector3d& startVector, const KvGeVector3d* extrusion) {
  radius = std::fabs(radius);
  if (!(radius > 0.0) || normal.isZeroLength() || !std::isfinite(radius))
    return;
  const KvGeVector3d n = normal.normal();
  KvGeVector3d x = startVector - n * startVector.dotProduct(n);
  x = x.isZeroLength() ? KvGeContext::gOrthoVector(n) : x.normal();
  const KvGeVector3d y = n.crossProduct(x);
  const uint32_t segments = kvgiArcSegments(radius, kTwoPi, deviation(KvGiDeviationType::kMaxDevForCircle, center), 8);
  std::vector<KvGePoint3d> points = arcPoints(center, radius, x, y, 0.0, kTwoPi, segments);
  curveOut(points, &center, KvGiArcType::kSimple, true, n, extrusion);
}

void KvGiGeometrySimplifier::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                             const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                                             const KvGeVector3d* extrusion) {
  radius = std::fabs(radius);
  if (!(radius > 0.0) || normal.isZeroLength() || !std::isfinite(radius) || !std::isfinite(sweepAngle))
    return;
  if (std::fabs(sweepAngle) >= kTwoPi - 1e-10) {
    circleProc2(center, radius, normal, startVector, extrusion);
    return;
  }
  if (sweepAngle == 0.0)
    return;
  const KvGeVector3d n = normal.normal();
  KvGeVector3d x = startVector - n * startVector.dotProduct(n);
  x = x.isZeroLength() ? KvGeContext::gOrthoVector(n) : x.normal();
  const KvGeVector3d y = n.crossProduct(x);
  const uint32_t segments =
      kvgiArcSegments(radius, sweepAngle, deviation(KvGiDeviationType::kMaxDevForCircle, center), 2);
  std::vector<KvGePoint3d> points = arcPoints(center, radius, x, y, 0.0, sweepAngle, segments);
  curveOut(points, &center, arcType, false, n, extrusion);
}

void KvGiGeometrySimplifier::circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                             KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KvGiCircleThrough3 circle;
  if (!kvgiCircleThrough3(start, point, end, circle)) {
    // Collinear points: the arc has flattened into its chord.
    const KvGePoint3d line[2] = {start, end};
    if (!start.isEqualTo(end))
      polylineProc(2, line, nullptr, extrusion, m_baseMarker);
    return;
  }
  circularArcProc(circle.center, circle.radius, circle.normal, circle.startVector, circle.sweepToThird, arcType,
                  extrusion);
}

void KvGiGeometrySimplifier::ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides,
                                          KvGiArcType arcType, const KvGeVector3d* extrusion) {
  const double a = std::fabs(arc.majorRadius());
  const double b = std::fabs(arc.minorRadius());
  const double sweep = arc.endAng() - arc.startAng();
  if (!(std::max(a, b) > 0.0) || !std::isfinite(sweep) || sweep == 0.0)
    return;
  const bool closed = std::fabs(sweep) >= kTwoPi - 1e-10 && !endPointOverrides;
  const uint32_t segments = kvgiArcSegments(std::max(a, b), std::min(std::fabs(sweep), kTwoPi),
                                            deviation(KvGiDeviationType::kMaxDevForCurve, arc.center()), 4);
  std::vector<KvGePoint3d> points;
  points.reserve(segments + 1);
  const double step = (closed ? kTwoPi : sweep) / double(segments);
  for (uint32_t i = 0; i <= segments; ++i)
    points.push_back(arc.evalPoint(arc.startAng() + step * double(i)));
  if (endPointOverrides) {
    points.front() = endPointOverrides[0];
    points.back() = endPointOverrides[1];
  }
  KvGeVector3d n = arc.majorAxis().crossProduct(arc.minorAxis());
  n = n.isZeroLength() ? KvGeVector3d::kZAxis : n.normal();
  const KvGePoint3d center = arc.center();
  curveOut(points, &center, closed ? KvGiArcType::kSimple : arcType, closed, n, extrusion);
}

namespace {

// Appends the points of the spline over [t0, t1] after the one at t0, splitting until the curve's points at the
// quarter, middle and three quarters lie within the deviation of the chord.
void subdivide(const KvGeNurbCurve3d& curve, double t0, const KvGePoint3d& p0, double t1, const KvGePoint3d& p1,
               double tolerance, int depth, std::vector<KvGePoint3d>& out) {
  const double tm = (t0 + t1) / 2.0;
  const KvGePoint3d pm = curve.evalPoint(tm);
  auto offChord = [&](const KvGePoint3d& q) {
    const KvGeVector3d chord = p1 - p0;
    const double length2 = chord.lengthSqrd();
    if (length2 <= 0.0)
      return q.distanceTo(p0);
    const double t = std::clamp((q - p0).dotProduct(chord) / length2, 0.0, 1.0);
    return q.distanceTo(p0 + chord * t);
  };
  const bool flat = offChord(pm) <= tolerance && offChord(curve.evalPoint((t0 + tm) / 2.0)) <= tolerance &&
                    offChord(curve.evalPoint((tm + t1) / 2.0)) <= tolerance;
  if (flat || depth >= 12) {
    out.push_back(p1);
    return;
  }
  subdivide(curve, t0, p0, tm, pm, tolerance, depth + 1, out);
  subdivide(curve, tm, pm, t1, p1, tolerance, depth + 1, out);
}

}  // namespace

void KvGiGeometrySimplifier::nurbsProc(const KvGeNurbCurve3d& curve) {
  if (!curve.isValid())
    return;
  const std::vector<double>& knots = curve.knots();
  const int degree = curve.degree();
  double tolerance = deviation(KvGiDeviationType::kMaxDevForCurve, curve.controlPoints().front());
  if (!(tolerance > 0.0)) {
    double size = 0.0;
    for (const KvGePoint3d& point : curve.controlPoints())
      size = std::max(size, point.distanceTo(curve.controlPoints().front()));
    tolerance = std::max(size * 1e-3, 1e-12);
  }
  std::vector<KvGePoint3d> points{curve.evalPoint(curve.startParam())};
  // Every knot span is split into a few pieces first, so that subdivision cannot miss a span's bend.
  const size_t first = size_t(degree), last = knots.size() - 1 - size_t(degree);
  const int pieces = std::max(2, degree);
  for (size_t k = first; k < last; ++k) {
    if (!(knots[k + 1] > knots[k]))
      continue;
    for (int i = 0; i < pieces; ++i) {
      const double t0 = knots[k] + (knots[k + 1] - knots[k]) * i / pieces;
      const double t1 = knots[k] + (knots[k + 1] - knots[k]) * (i + 1) / pieces;
      subdivide(curve, t0, curve.evalPoint(t0), t1, curve.evalPoint(t1), tolerance, 0, points);
    }
  }
  polylineOut(uint32_t(points.size()), points.data());
}

namespace {

// One segment of a lightweight polyline in its plane: a line, or an arc with its centre, radius, start angle and
// signed sweep (counter-clockwise positive).
struct PlineSegment {
  KvGePoint2d from, to;
  bool arc = false;
  KvGePoint2d center;
  double radius = 0.0;
  double startAngle = 0.0;
  double sweep = 0.0;
  double startWidth = 0.0, endWidth = 0.0;
};

// `varyingWidth` is the polyline's hasWidth(), asked once by the caller: it looks at every vertex.
PlineSegment plineSegment(const KvGiPolyline& polyline, uint32_t index, bool varyingWidth) {
  PlineSegment segment;
  const uint32_t count = polyline.numVerts();
  segment.from = polyline.getPointAt(index);
  segment.to = polyline.getPointAt((index + 1) % count);
  polyline.getWidthsAt(index, segment.startWidth, segment.endWidth);
  if (!varyingWidth) {
    segment.startWidth = segment.endWidth = polyline.getConstantWidth();
  }
  const double bulge = polyline.getBulgeAt(index);
  const KvGeVector2d chord = segment.to - segment.from;
  const double length = chord.length();
  if (std::fabs(bulge) <= 1e-10 || length <= 1e-12 || !std::isfinite(bulge))
    return segment;
  // The centre lies (1 - b^2) / (4 b) chord lengths to the left of the chord's midpoint.
  const KvGePoint2d mid((segment.from.x + segment.to.x) / 2.0, (segment.from.y + segment.to.y) / 2.0);
  const KvGeVector2d left(-chord.y, chord.x);
  const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);
  segment.arc = true;
  segment.center = mid + left * offset;
  segment.radius = segment.from.distanceTo(segment.center);
  segment.startAngle = std::atan2(segment.from.y - segment.center.y, segment.from.x - segment.center.x);
  segment.sweep = 4.0 * std::atan(bulge);
  return segment;
}

// Points along a segment in the plane (both ends), with the width at each point when asked.
void samplePlineSegment(const PlineSegment& segment, double deviation, std::vector<KvGePoint2d>& points,
                        std::vector<double>* widths, std::vector<KvGeVector2d>* outward) {
  const uint32_t steps = segment.arc ? kvgiArcSegments(segment.radius, segment.sweep, deviation, 2) : 1;
  for (uint32_t i = 0; i <= steps; ++i) {
    const double t = double(i) / double(steps);
    if (segment.arc) {
      const double angle = segment.startAngle + segment.sweep * t;
      const KvGeVector2d radial(std::cos(angle), std::sin(angle));
      points.push_back(segment.center + radial * segment.radius);
      if (outward)
        // Left of the direction of travel: outward for a clockwise arc, inward for a counter-clockwise one.
        outward->push_back(segment.sweep > 0 ? -radial : radial);
    } else {
      points.push_back(segment.from + (segment.to - segment.from) * t);
      if (outward) {
        const KvGeVector2d d = (segment.to - segment.from).normal();
        outward->push_back(KvGeVector2d(-d.y, d.x));
      }
    }
    if (widths)
      widths->push_back(segment.startWidth + (segment.endWidth - segment.startWidth) * t);
  }
}

}  // namespace

void KvGiGeometrySimplifier::polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform,
                                          uint32_t fromIndex, uint32_t segmentCount) {
  const uint32_t count = polyline.numVerts();
  if (count == 0 || fromIndex >= count)
    return;
  KvGeVector3d normal = polyline.normal();
  if (normal.isZeroLength())
    normal = KvGeVector3d::kZAxis;
  KvGeMatrix3d toWorld = KvGeMatrix3d::planeToWorld(normal);
  toWorld.preMultBy(KvGeMatrix3d().setToTranslation(normal.normal() * polyline.elevation()));
  if (transform)
    toWorld.preMultBy(*transform);
  if (count == 1) {
    const KvGePoint2d p = polyline.getPointAt(0);
    const KvGePoint3d point = toWorld * KvGePoint3d(p.x, p.y, 0.0);
    polylineOut(1, &point);
    return;
  }
  const uint32_t available = polyline.isClosed() ? count : count - 1;
  const uint32_t last = segmentCount == 0 ? available : std::min(available, fromIndex + segmentCount);
  if (fromIndex >= last)
    return;
  const bool varyingWidth = polyline.hasWidth();
  const bool wide = varyingWidth || std::fabs(polyline.getConstantWidth()) > 1e-10;
  if (wide) {
    wideSegmentsOut(polyline, toWorld, fromIndex, last);
    return;
  }
  const double deviationInPlane =
      deviation(KvGiDeviationType::kMaxDevForCurve, toWorld * KvGePoint3d()) / std::max(toWorld.scale(), 1e-300);
  KvGeVector3d extrusion = toWorld * (normal.normal() * polyline.thickness());
  const KvGeVector3d* thickness = std::fabs(polyline.thickness()) > 1e-10 ? &extrusion : nullptr;
  auto emit = [&](const std::vector<KvGePoint2d>& plane, KvGsMarker marker) {
    std::vector<KvGePoint3d> points;
    points.reserve(plane.size());
    for (const KvGePoint2d& p : plane)
      points.push_back(toWorld * KvGePoint3d(p.x, p.y, 0.0));
    polylineProc(uint32_t(points.size()), points.data(), nullptr, thickness, marker);
  };
  // With a base marker every segment is its own piece carrying base + its index; otherwise one polyline.
  const KvGsMarker base = polyline.baseSubEntMarker();
  std::vector<KvGePoint2d> plane;
  for (uint32_t i = fromIndex; i < last; ++i) {
    std::vector<KvGePoint2d> segmentPoints;
    samplePlineSegment(plineSegment(polyline, i, false), deviationInPlane, segmentPoints, nullptr, nullptr);
    if (base != kKvGiNoMarker) {
      emit(segmentPoints, base + KvGsMarker(i) + 1);
      continue;
    }
    if (!plane.empty())
      segmentPoints.erase(segmentPoints.begin());
    plane.insert(plane.end(), segmentPoints.begin(), segmentPoints.end());
  }
  if (base == kKvGiNoMarker)
    emit(plane, kKvGiNoMarker);
}

// Wide segments become bands: the centre line offset by half the width to either side, the width varying linearly
// along the segment. Filled, each band is a polygon and the gap at each outer corner is closed by a triangle; not
// filled, each band is its outline.
void KvGiGeometrySimplifier::wideSegmentsOut(const KvGiPolyline& polyline, const KvGeMatrix3d& toWorld, uint32_t from,
                                             uint32_t to) {
  const double deviationInPlane =
      deviation(KvGiDeviationType::kMaxDevForCurve, toWorld * KvGePoint3d()) / std::max(toWorld.scale(), 1e-300);
  const bool filled = fillMode();
  KvGiScopedValue band(m_drawingWideBand, true);
  const KvGsMarker base = polyline.baseSubEntMarker();
  KvGeVector3d normal = toWorld * KvGeVector3d::kZAxis;
  normal = normal.isZeroLength() ? KvGeVector3d::kZAxis : normal.normal();
  auto world = [&](const KvGePoint2d& p) { return toWorld * KvGePoint3d(p.x, p.y, 0.0); };
  bool havePrevious = false;
  KvGePoint2d previousLeft, previousRight, previousCenter;
  KvGePoint2d firstLeft, firstRight, firstCenter;
  auto join = [&](const KvGePoint2d& center, const KvGePoint2d& left, const KvGePoint2d& right) {
    const KvGePoint3d joinLeft[3] = {world(center), world(previousLeft), world(left)};
    const KvGePoint3d joinRight[3] = {world(center), world(right), world(previousRight)};
    polygonOut(3, joinLeft, &normal);
    polygonOut(3, joinRight, &normal);
  };
  const bool varyingWidth = polyline.hasWidth();
  for (uint32_t i = from; i < to; ++i) {
    const PlineSegment segment = plineSegment(polyline, i, varyingWidth);
    std::vector<KvGePoint2d> center;
    std::vector<double> widths;
    std::vector<KvGeVector2d> side;
    samplePlineSegment(segment, deviationInPlane, center, &widths, &side);
    std::vector<KvGePoint3d> band;
    band.reserve(center.size() * 2 + 1);
    for (size_t k = 0; k < center.size(); ++k)
      band.push_back(world(center[k] + side[k] * (widths[k] / 2.0)));
    for (size_t k = center.size(); k-- > 0;)
      band.push_back(world(center[k] - side[k] * (widths[k] / 2.0)));
    KvGiScopedValue marker(m_baseMarker, base != kKvGiNoMarker ? base + KvGsMarker(i) + 1 : m_baseMarker);
    const KvGePoint2d left = center.front() + side.front() * (widths.front() / 2.0);
    const KvGePoint2d right = center.front() - side.front() * (widths.front() / 2.0);
    if (filled && havePrevious && center.front().isEqualTo(previousCenter))
      join(previousCenter, left, right);
    if (i == from) {
      firstCenter = center.front();
      firstLeft = left;
      firstRight = right;
    }
    if (filled) {
      polygonOut(uint32_t(band.size()), band.data(), &normal);
    } else {
      band.push_back(band.front());
      polylineOut(uint32_t(band.size()), band.data());
    }
    havePrevious = true;
    previousCenter = center.back();
    previousLeft = center.back() + side.back() * (widths.back() / 2.0);
    previousRight = center.back() - side.back() * (widths.back() / 2.0);
  }
  // A closed polyline drawn whole also joins its last segment to its first.
  const bool wholeLoop = polyline.isClosed() && from == 0 && to == polyline.numVerts();
  if (filled && havePrevious && wholeLoop && firstCenter.isEqualTo(previousCenter)) {
    KvGiScopedValue marker(m_baseMarker, base != kKvGiNoMarker ? base + 1 : m_baseMarker);
    join(firstCenter, firstLeft, firstRight);
  }
}
