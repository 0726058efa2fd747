// The primitives of the renderer vectorizer. Lines, infinite lines, ellipses and elliptic arcs, cubic curve
// segments, dot and dash rows become native elements of the shader renderer; polygons become triangles (the
// tessellator for five or more points); anything the renderer has no element for goes back to the platform's
// simplifier, whose pieces come back here as polylines and polygons.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "kvbase/ge/curves/KvGeEllipArc3d.h"
#include "kvbase/ge/curves/KvGeNurbCurve3d.h"
#include "kvbase/gi/KvGiContext.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "kvbase/gi/simplifier/KvGiTessellator.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

namespace {

// Parameters of segmentClosestPoints.
constexpr double kParallelDeterminant = 1e-9;
constexpr double kMeetDistance = 1e-9;
constexpr double kInsideLow = -1e-9;
constexpr double kInsideHigh = 1.000000001;
// A sweep above this is a full ellipse (2 pi less 1e-9).
constexpr double kFullSweep = 6.283185306179586;
// Normals shorter than this are taken as given.
constexpr double kNormalizeLength = 1e-12;
// The order of the curve segments the renderer draws.
constexpr int kCubicOrder = 4;
// Thickness below this is none.
constexpr double kNoThickness = 1e-10;
// Line flags of flagged polylines.
constexpr uint32_t kLineSecondList = 0x1;
constexpr uint32_t kLineHighlightColor = 0x4;
constexpr uint32_t kLineDots = 0x8;
// The colours and line pattern of flagged polylines.
constexpr uint16_t kHighlightColorIndex = 34;
constexpr uint16_t kDotsColorIndex = 251;
constexpr uint8_t kFlaggedLinePattern = 2;
// The element code of a tessellated polygon's triangle mesh.
constexpr uint8_t kTessellatedMeshCode = 40;

bool collinear(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c) {
  return (b - a).crossProduct(c - a).isZeroLength();
}

// The circle through three points: false when they are collinear.
bool circleThrough(const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3, KvGePoint3d& center,
                   double& radius, KvGeVector3d& normal) {
  // The vector n gives the plane and the sense of turn: p1, p2, p3 run counterclockwise about it,
  // which the three-point arc relies on. Squared, it is also the divisor of the centre formula.
  const KvGeVector3d a = p2 - p1;
  const KvGeVector3d b = p3 - p1;
  const KvGeVector3d n = a.crossProduct(b);
  const double n2 = n.dotProduct(n);
  if (n.isZeroLength() || n2 == 0.0)
    return false;
  // The circumcentre relative to p1. For (0,0), (2,0), (0,2): a = (2,0,0), b = (0,2,0), n =
  // (0,0,4) and n2 = 16, so the sum (32,32,0) divided by 32 is (1,1,0), and the radius is the
  // square root of 2.
  const KvGeVector3d offset = (n.crossProduct(a) * b.dotProduct(b) + b.crossProduct(n) * a.dotProduct(a)) / (2.0 * n2);
  center = p1 + offset;
  radius = offset.length();
  normal = n.normal();
  return true;
}

// The angle of a point about a centre in the frame of the reference vector and normal x reference.
double angleIn(const KvGeVector3d& reference, const KvGeVector3d& normal, const KvGeVector3d& toPoint) {
  const KvGeVector3d y = normal.crossProduct(reference);
  // atan2 answers from -pi to pi; adding 2 pi to a negative result makes a point a quarter turn
  // behind the reference 3 pi / 2, so an arc that starts at 0 does not end before it.
  double angle = std::atan2(toPoint.dotProduct(y), toPoint.dotProduct(reference));
  if (angle < 0.0)
    angle += 2.0 * std::numbers::pi;
  return angle;
}

// The Bezier control points of a non-rational B-spline: every interior knot is inserted until its multiplicity is
// the degree, after which each consecutive run of degree + 1 points (sharing their ends) is one Bezier piece.
std::vector<KvGePoint3d> bezierControlPoints(const KvGeNurbCurve3d& curve) {
  // Weights are not read, so the caller must keep rational curves out. An empty result means a
  // degree below 1 or a knot count other than points + degree + 1; nurbsProc then turns to the
  // platform.
  const int p = curve.degree();
  std::vector<double> knots = curve.knots();
  std::vector<KvGePoint3d> points = curve.controlPoints();
  if (p < 1 || knots.size() != points.size() + p + 1)
    return {};
  // Knots p + 1 to points.size() - 1 are the interior ones, provided that the ends are clamped
  // with p + 1 equal knots each. The bound grows with every inserted point.
  size_t k = static_cast<size_t>(p) + 1;
  while (k < points.size()) {
    // Worked for a cubic with five points and knots 0 0 0 0 1 2 2 2 2: u = 1 has multiplicity 1
    // and is inserted twice, the points grow to seven, then k jumps from 4 to 7 and the loop ends.
    // Points 0 to 3 and 3 to 6 are the two pieces.
    const double u = knots[k];
    size_t multiplicity = 0;
    while (k + multiplicity < knots.size() && knots[k + multiplicity] == u)
      ++multiplicity;
    if (multiplicity >= static_cast<size_t>(p)) {
      k += multiplicity;
      continue;
    }
    // Boehm's insertion of u once into the span [knots[k-1], knots[k]).
    const size_t span = k - 1;
    std::vector<KvGePoint3d> inserted;
    inserted.reserve(points.size() + 1);
    for (size_t i = 0; i <= points.size(); ++i) {
      if (i + p <= span) {
        inserted.push_back(points[i]);
      } else if (i > span) {
        inserted.push_back(points[i - 1]);
      } else {
        // With ascending knots the divisor is positive: k is the first knot equal to u, so
        // knots[i] lies below u and knots[i + p] does not. In the example's first insertion alpha
        // is 1, 0.5 and 0.5 for i = 1, 2, 3.
        const double alpha = (u - knots[i]) / (knots[i + p] - knots[i]);
        inserted.push_back(KvGePoint3d(points[i - 1].x * (1 - alpha) + points[i].x * alpha,
                                       points[i - 1].y * (1 - alpha) + points[i].y * alpha,
                                       points[i - 1].z * (1 - alpha) + points[i].z * alpha));
      }
    }
    // The blend above needs the old knots, so they change only now. k stays, and the next round
    // finds the multiplicity of u raised by one.
    knots.insert(knots.begin() + static_cast<std::ptrdiff_t>(k), u);
    points = std::move(inserted);
  }
  return points;
}

}  // namespace

// --- Outputs ---------------------------------------------------------------------------------------------------------

void KvTrVecVectorizer::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (outputSuppressed() || pointCount < 1 || !points || !isRecording())
    return;
  // A single point is valid input: the dots of polylineExProc come this way one at a time. Two
  // equal points also become a point rather than a line of no length.
  if (pointCount == 1) {
    m_packager->addPoint(points[0]);
  } else if (pointCount == 2) {
    if (points[0].isEqualTo(points[1]))
      m_packager->addPoint(points[0]);
    else
      m_packager->addLine(points[0], points[1]);
  } else {
    m_packager->addPolyline(std::span(points, pointCount));
  }
}

void KvTrVecVectorizer::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) {
  // The normal goes no further than the platform's outline. With any of the three flags below set,
  // the polygon is packed here even when fillMode is off.
  if (outputSuppressed() || pointCount < 3 || !points)
    return;
  // An outline goes back to the platform, which closes it into a polyline. A filled polygon is packed here: the
  // platform would cut it into triangles that reach this operation again, and draws three points as an outline.
  if (!(m_flagsA & (KvTrVecFlagA::kRasterTexture | KvTrVecFlagA::kRenderTypeFlag | KvTrVecFlagA::kNoShading)) &&
      !fillMode()) {
    KvGiGeometrySimplifier::polygonOut(pointCount, points, normal);
    return;
  }
  if (!isRecording())
    return;
  packFilledPolygon(pointCount, points);
}

void KvTrVecVectorizer::packFilledPolygon(uint32_t pointCount, const KvGePoint3d* points) {
  const std::span<const KvGePoint3d> all(points, pointCount);
  // The flags tested in polygonOut can bring a polygon here that is not to be filled. If its last
  // point repeats the first, it is already closed and goes out as a polyline.
  if (effectiveTraits().fillType() == KvGiFillType::kFillNever) {
    if (points[0].isEqualTo(points[pointCount - 1]))
      polylineOut(pointCount, points);
    else
      m_packager->addPolygon(all);
    return;
  }
  if (pointCount == 3) {
    if (collinear(points[0], points[1], points[2]))
      polylineOut(3, points);
    else
      m_packager->addTriangle(points[0], points[1], points[2]);
    return;
  }
  if (pointCount == 4) {
    const KvGePoint3d& p0 = points[0];
    const KvGePoint3d& p1 = points[1];
    const KvGePoint3d& p2 = points[2];
    const KvGePoint3d& p3 = points[3];
    // When p0 equals p1, collinear(p0, p1, p2) holds for whatever p2, and p1 - p0 gives no
    // direction to compare with, so that case looks at p1, p2 and p3 instead.
    const bool allCollinear = ((p1 - p0).isZeroLength() && collinear(p1, p2, p3)) ||
                              (collinear(p0, p1, p2) && (p3 - p0).isParallelTo(p1 - p0));
    // Four points on one line enclose nothing: they are drawn as the outline they are.
    if (allCollinear) {
      polylineOut(4, points);
      return;
    }
    KvGePoint3d crossing;
    const uint32_t sides = segmentClosestPoints(p0, p1, p2, p3, crossing);
    // 0 is a bow tie, where p0p1 and p2p3 cross; 1 or 2 is a concave outline, where one edge,
    // extended, meets the other. Both split at the crossing. For (0,0), (4,0), (1,1), (0,4) it is
    // (4/3,0), and the triangles have areas 8/3 and 4/3, together the outline's 4.
    if (sides == 0 || sides == 1 || sides == 2) {
      m_packager->addTriangle(p3, p0, crossing);
      m_packager->addTriangle(p1, p2, crossing);
    } else if (segmentClosestPoints(p0, p3, p1, p2, crossing) == 0) {
      // Only a true crossing of p0p3 and p1p2 is left to look for: each corner is an end of p0p1
      // or p2p3, so the first test has already caught a concave corner of a flat outline.
      m_packager->addTriangle(p0, p1, crossing);
      m_packager->addTriangle(p3, p2, crossing);
    } else {
      m_packager->addQuad(std::span<const KvGePoint3d, 4>(points, 4));
    }
    return;
  }
  if (!tessellatePolygon(pointCount, points))
    KvGiGeometrySimplifier::polygonOut(pointCount, points, nullptr);
}

// Answers 0 when the crossing lies on both segments, 1 when only on a, 2 when only on b, 3 when on
// neither, and 0xFFFFFFFF when the lines are parallel or miss each other in space. With that last
// answer crossing is left untouched and must not be read.
uint32_t KvTrVecVectorizer::segmentClosestPoints(const KvGePoint3d& a0, const KvGePoint3d& a1, const KvGePoint3d& b0,
                                                 const KvGePoint3d& b1, KvGePoint3d& crossing) {
  const KvGeVector3d u = a1 - a0;
  const KvGeVector3d v = b1 - b0;
  const KvGeVector3d w = a0 - b0;
  const double uu = u.dotProduct(u);
  const double vv = v.dotProduct(v);
  const double uv = u.dotProduct(v);
  const double d = uu * vv - uv * uv;
  if (std::fabs(d) < kParallelDeterminant)
    return 0xFFFFFFFFu;
  const double wv = w.dotProduct(v);
  const double wu = w.dotProduct(u);
  // The s and t that bring the two lines nearest to each other. For a from (0,0) to (4,0) and b
  // from (1,1) to (0,4): uu = 16, vv = 10, uv = -4, d = 144, wv = -2, wu = -4, so s = 48/144 =
  // 1/3, t = -48/144 = -1/3, and the answer is 1.
  const double s = (wv * uv - wu * vv) / d;
  const double t = (wv * uu - wu * uv) / d;
  const KvGePoint3d onA = a0 + u * s;
  const KvGePoint3d onB = b0 + v * t;
  if (onA.distanceTo(onB) > kMeetDistance)
    return 0xFFFFFFFFu;
  crossing = KvGePoint3d((onA.x + onB.x) / 2.0, (onA.y + onB.y) / 2.0, (onA.z + onB.z) / 2.0);
  const bool sInside = s >= kInsideLow && s <= kInsideHigh;
  const bool tInside = t >= kInsideLow && t <= kInsideHigh;
  if (sInside && tInside)
    return 0;
  if (sInside)
    return 1;
  if (tInside)
    return 2;
  return 3;
}

// Coordinates beyond 2^53 and more points than the packer's 16-bit indices could name are refused, as is a polygon
// the tessellator cannot fill; the caller then hands it to the platform's output.
bool KvTrVecVectorizer::tessellatePolygon(uint32_t pointCount, const KvGePoint3d* points) {
  constexpr double kCoordinateLimit = 9007199254740992.0;
  constexpr size_t kMaxMeshVertices = 65535;
  if (!m_tessellator || pointCount > kMaxTessellatedPoints)
    return false;
  for (uint32_t i = 0; i < pointCount; ++i) {
    const KvGePoint3d& p = points[i];
    // Written as a negated <= so that a NaN, for which the comparison is false, is refused as
    // well.
    if (!(std::fabs(p.x) <= kCoordinateLimit && std::fabs(p.y) <= kCoordinateLimit &&
          std::fabs(p.z) <= kCoordinateLimit))
      return false;
  }
  std::vector<uint32_t> contour(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i)
    contour[i] = i;
  m_tessellator->begin(nullptr);
  m_tessellator->addContour(contour);
  if (!m_tessellator->tessellate(std::span(points, pointCount)))
    return false;
  // The triangles index the tessellator's own vertices, so these are packed and not the input
  // points. Nothing reaches the packager before the last check has passed, or a refused polygon
  // would be drawn twice in part.
  const std::span<const KvGePoint3d> vertices = m_tessellator->vertices();
  const std::span<const uint32_t> triangles = m_tessellator->triangles();
  if (triangles.empty() || vertices.size() > kMaxMeshVertices)
    return false;
  const size_t triangleCount = triangles.size() / 3;
  if (triangleCount > kMaxSeparateTriangles) {
    // The vertex limit above lets the 32-bit indices narrow to 16 bits without loss: with 65535
    // vertices the highest index is 65534.
    std::vector<uint16_t> indices(triangles.begin(), triangles.end());
    m_packager->addIndexedMesh(kTessellatedMeshCode, vertices, indices, 0);
    return true;
  }
  for (size_t t = 0; t < triangleCount; ++t)
    m_packager->addTriangle(vertices[triangles[3 * t]], vertices[triangles[3 * t + 1]], vertices[triangles[3 * t + 2]]);
  return true;
}

// --- Simplifier primitives -------------------------------------------------------------------------------------------

void KvTrVecVectorizer::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                     const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  // Without an extrusion the platform breaks the line down and its pieces arrive in polylineOut.
  // With one, the line sweeps a ribbon that is packed here directly.
  if (!extrusion || extrusion->isZeroLength() || pointCount < 1 || !points) {
    KvGiGeometrySimplifier::polylineProc(pointCount, points, normal, extrusion, baseMarker);
    return;
  }
  if (!isRecording())
    return;
  if (pointCount == 1) {
    m_packager->addLine(points[0], points[0] + *extrusion);
    return;
  }
  std::vector<KvGePoint3d> strip;
  // Each point is followed by its extruded copy, the order in which a strip joins neighbouring
  // pairs: three points give six vertices and four triangles.
  strip.reserve(2 * pointCount);
  for (uint32_t i = 0; i < pointCount; ++i) {
    strip.push_back(points[i]);
    strip.push_back(points[i] + *extrusion);
  }
  m_packager->addTriangleStrip(strip);
}

void KvTrVecVectorizer::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  if (isRecording())
    m_packager->addXlineOrRay(first, second, true);
}

void KvTrVecVectorizer::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  if (isRecording())
    m_packager->addXlineOrRay(base, through, false);
}

void KvTrVecVectorizer::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                   const KvGeVector3d* extrusion) {
  if (circleArcFillMode() || extrusion) {
    KvGiGeometrySimplifier::circleProc(center, radius, normal, extrusion);
    return;
  }
  if (!isRecording())
    return;
  KvGeVector3d n = normal;
  if (n.length() >= kNormalizeLength)
    n = n / n.length();
  const KvGeVector3d zAxis(0.0, 0.0, 1.0);
  KvGeVector3d x(1.0, 0.0, 0.0);
  KvGeVector3d y(0.0, 1.0, 0.0);
  // A normal along z, up or down, keeps the plain x and y axes. For (0,0,-1) the circle is then
  // traced the opposite way round, which changes nothing in a closed curve.
  if (!n.isParallelTo(zAxis)) {
    x = KvGeContext::gOrthoVector(n);
    y = n.crossProduct(x);
  }
  m_packager->addEllipse(center, x * radius, y * radius);
}

void KvTrVecVectorizer::circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                                   const KvGeVector3d* extrusion) {
  if (circleArcFillMode() || extrusion) {
    KvGiGeometrySimplifier::circleProc(first, second, third, extrusion);
    return;
  }
  KvGePoint3d center;
  double radius = 0.0;
  KvGeVector3d normal;
  // Points in a row have no circle and are drawn as straight lines through the three points.
  if (!circleThrough(first, second, third, center, radius, normal)) {
    const KvGePoint3d points[3] = {first, second, third};
    polylineProc(3, points);
    return;
  }
  if (!isRecording())
    return;
  const KvGeVector3d reference = (first - center).normal();
  m_packager->addEllipse(center, reference * radius, normal.crossProduct(reference) * radius);
}

void KvTrVecVectorizer::circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                    const KvGeVector3d& startVector, const KvGeVector3d* extrusion) {
  // The platform's circle takes no start vector, so it is dropped on that path. The packed path
  // uses it as given: startVector and normal must be unit vectors at right angles to give a circle
  // of this radius.
  if (circleArcFillMode() || extrusion) {
    KvGiGeometrySimplifier::circleProc(center, radius, normal, extrusion);
    return;
  }
  if (isRecording())
    m_packager->addEllipse(center, startVector * radius, normal.crossProduct(startVector) * radius);
}

void KvTrVecVectorizer::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                        const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                                        const KvGeVector3d* extrusion) {
  if (arcType != KvGiArcType::kSimple || circleArcFillMode() || extrusion) {
    KvGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
    return;
  }
  if (!isRecording())
    return;
  // Both half axes are scaled from unit vectors, so startVector and normal may have lengths other
  // than 1. Angles count from u, hence the arc starts at 0 and at center + u.
  const KvGeVector3d start = startVector.normal();
  const KvGeVector3d u = start * radius;
  const KvGeVector3d v = normal.crossProduct(startVector).normal() * radius;
  if (sweepAngle > kFullSweep)
    m_packager->addEllipse(center, u, v);
  else
    m_packager->addEllipticArc(center, u, v, 0.0, sweepAngle, center + u);
}

void KvTrVecVectorizer::circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                        KvGiArcType arcType, const KvGeVector3d* extrusion) {
  if (arcType != KvGiArcType::kSimple || circleArcFillMode() || extrusion) {
    KvGiGeometrySimplifier::circularArcProc(start, point, end, arcType, extrusion);
    return;
  }
  KvGePoint3d center;
  double radius = 0.0;
  KvGeVector3d normal;
  if (!circleThrough(start, point, end, center, radius, normal)) {
    const KvGePoint3d points[3] = {start, point, end};
    polylineProc(3, points);
    return;
  }
  if (!isRecording())
    return;
  const KvGeVector3d reference = (start - center).normal();
  // The normal follows the order start, point, end, so the angle to end sweeps past the middle
  // point. For start (1,0), point (-1,0), end (0,1) the normal is -z and the end angle 3 pi / 2,
  // with the middle point at pi.
  const double endAngle = angleIn(reference, normal, end - center);
  m_packager->addEllipticArc(center, reference * radius, normal.crossProduct(reference) * radius, 0.0, endAngle, start);
}

void KvTrVecVectorizer::ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides,
                                     KvGiArcType arcType, const KvGeVector3d* extrusion) {
  if (endPointOverrides || extrusion) {
    KvGiGeometrySimplifier::ellipArcProc(arc, endPointOverrides, arcType, extrusion);
    return;
  }
  if (!isRecording())
    return;
  const KvGeVector3d major = arc.majorAxis() * arc.majorRadius();
  const KvGeVector3d minor = arc.minorAxis() * arc.minorRadius();
  if (arc.isClosed())
    m_packager->addEllipse(arc.center(), major, minor);
  else
    m_packager->addEllipticArc(arc.center(), major, minor, arc.startAng(), arc.endAng(), arc.startPoint());
}

void KvTrVecVectorizer::nurbsProc(const KvGeNurbCurve3d& curve) {
  if (curve.controlPoints().empty())
    return;
  // Rational curves go to the platform because the knot insertion ignores weights, other degrees
  // because a curve element holds exactly four control points.
  if (curve.degree() + 1 != kCubicOrder || curve.isRational()) {
    KvGiGeometrySimplifier::nurbsProc(curve);
    return;
  }
  const std::vector<KvGePoint3d> bezier = bezierControlPoints(curve);
  if (bezier.size() < 4) {
    KvGiGeometrySimplifier::nurbsProc(curve);
    return;
  }
  if (!isRecording())
    return;
  const size_t n = bezier.size();
  // Neighbouring pieces share a point, so i steps by 3. With seven points i is 0 and 3: the first
  // piece gets the flags 1 and 0, the second 0 and 1; a lone piece gets 1 and 1. n is at least 4
  // here, so n - 4 cannot wrap.
  for (size_t i = 0; i + 4 <= n; i += 3)
    m_packager->addCurveSegment(std::span<const KvGePoint3d, 4>(bezier.data() + i, 4), i < 3 ? 1u : 0u,
                                i == n - 4 ? 1u : 0u);
}

void KvTrVecVectorizer::rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) {
  if (isRecording())
    m_packager->addPointList(dotCount, start, step);
}

void KvTrVecVectorizer::rowOfDashesProc(uint32_t dashCount, const KvGePoint3d& start, const KvGeVector3d& dash,
                                        const KvGeVector3d& step) {
  if (!isRecording() || step.length() == 0.0)
    return;
  // Only the dash's share of the step is kept, as the bits of a double: a dash of 3 on a step of 4
  // gives 0.75. The step must not be zero, as it is the divisor.
  const double ratio = dash.length() / step.length();
  uint64_t extra = 0;
  static_assert(sizeof extra == sizeof ratio);
  std::memcpy(&extra, &ratio, sizeof ratio);
  m_packager->addDynRow(dashCount, start, step, extra);
}

void KvTrVecVectorizer::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) {
  if (outputSuppressed() || !isRecording() || !points)
    return;
  if (std::fabs(effectiveTraits().thickness()) > kNoThickness) {
    KvGiGeometrySimplifier::polyPointsProc(pointCount, points, marker);
    return;
  }
  // The points go straight to the packager, so the traits record and the packager's attributes
  // must be brought up to date first.
  onTraitsModified();
  m_packager->syncAttributes();
  for (uint32_t i = 0; i < pointCount; ++i)
    m_packager->addPoint(points[i]);
}

void KvTrVecVectorizer::polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                                      const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                                      const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) {
  if (outputSuppressed() || !isRecording() || pointCount < 1 || !points)
    return;
  onTraitsModified();
  m_packager->addPointCloud(std::span(points, pointCount),
                            colors ? std::span(colors, pointCount) : std::span<const KvCmEntityColor>(),
                            normals ? std::span(normals, pointCount) : std::span<const KvGeVector3d>());
}

void KvTrVecVectorizer::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                       const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) {
  if (pointCount < 1 || !points)
    return;
  if (!(flags & (kLineSecondList | kLineHighlightColor | kLineDots))) {
    polylineProc(pointCount, points, normal, extrusion, baseMarker);
    return;
  }
  if (!isRecording())
    return;
  // The second list takes the points alone, without normal, extrusion or marker, and the return
  // makes this flag win over the other two. The scope exit selects the main list again even if
  // packing throws.
  if (flags & kLineSecondList) {
    m_packager->selectSecondList();
    KvScopeExit back([this] { m_packager->selectMainList(); });
    m_packager->addPolyline(std::span(points, pointCount));
    return;
  }
  KvTrVecTraitsState& traits = m_source.traits;
  // The traits record outlives this call, so colour and pattern are put back on the way out;
  // otherwise the next primitive could inherit those of the flagged line.
  const KvCmEntityColor savedColor = traits.color();
  const uint8_t savedPattern = traits.current().linePattern;
  KvScopeExit restore([&] {
    traits.setColor(savedColor);
    traits.writeLinePatternRaw(savedPattern);
  });
  if (flags & kLineHighlightColor) {
    traits.setColor(KvCmEntityColor::fromIndex(kHighlightColorIndex));
    traits.writeLinePatternRaw(kFlaggedLinePattern);
    polylineProc(pointCount, points, normal, extrusion, baseMarker);
  }
  // With both flags set, the dots are packed after the line, on its points; with kLineDots alone
  // the line itself is not drawn.
  if (flags & kLineDots) {
    traits.setColor(KvCmEntityColor::fromIndex(kDotsColorIndex));
    for (uint32_t i = 0; i < pointCount; ++i)
      polylineOut(1, points + i);
  }
}

// --- The geometry of drawables ---------------------------------------------------------------------------------------

bool KvTrVecVectorizer::xline(const KvGePoint3d& first, const KvGePoint3d& second) {
  addInfiniteLine(first, second, true);
  return false;
}

bool KvTrVecVectorizer::ray(const KvGePoint3d& base, const KvGePoint3d& through) {
  addInfiniteLine(base, through, false);
  return false;
}

// A construction line or ray with a continuous line type goes straight to the renderer's infinite-line element;
// one with dashes goes through the platform's conveyor, which breaks it into the dashes of its visible piece.
void KvTrVecVectorizer::addInfiniteLine(const KvGePoint3d& first, const KvGePoint3d& second, bool isXline) {
  if (!effectivelyVisible() || regenAbort() || first.isEqualTo(second))
    return;
  const auto* context = dynamic_cast<const KvGiDefaultContextEx*>(giContext());
  const bool hostDraws = context && (context->hostFlags() & KvGiDefaultContextEx::kDrawInfiniteLines) != 0;
  const bool continuous = isEffectiveLinetypeContinuous();
  if (hostDraws || !continuous) {
    if (isXline)
      KvDrawOrderBaseVectorizer::xline(first, second);
    else
      KvDrawOrderBaseVectorizer::ray(first, second);
    return;
  }
  onTraitsModified();
  // This path bypasses the conveyor, so the model transform is applied here, to both arguments as
  // points.
  const KvGeMatrix3d toWorld = getModelToWorldTransform();
  if (isXline)
    xlineProc(toWorld * first, toWorld * second);
  else
    rayProc(toWorld * first, toWorld * second);
}

bool KvTrVecVectorizer::text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                             const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) {
  if (length == 0)
    return false;
  const uint32_t saved = m_flagsA;
  // Only these two bits go back to their saved values; other changes made to m_flagsA while the
  // text is drawn stay.
  KvScopeExit restore([&] {
    m_flagsA = (m_flagsA & ~uint32_t(KvTrVecFlagA::kOverlayDrawable | KvTrVecFlagA::kNoShading)) |
               (saved & (KvTrVecFlagA::kOverlayDrawable | KvTrVecFlagA::kNoShading));
  });
  const bool ttf = style.isTtfFont();
  // For a TrueType font kNoShading lets polygonOut pack polygons whatever fillMode says, and
  // kOverlayDrawable makes onTraitsModified choose the solid fill under a plot style.
  setFlagA(KvTrVecFlagA::kOverlayDrawable | KvTrVecFlagA::kNoShading, ttf);
  return KvDrawOrderBaseVectorizer::text(position, normal, direction, message, length, raw, style);
}

// The element keeps the self-drawing drawable's address for the renderer, which draws it into the device context.
bool KvTrVecVectorizer::ownerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                    const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool allowClipping) {
  if (!drawable || !isRecording())
    return false;
  const KvGeMatrix3d toWorld = getModelToWorldTransform();
  m_packager->addOwnerDrawDc(toWorld * origin, toWorld * u, toWorld * v,
                             reinterpret_cast<const KvGiDrawable*>(drawable),
                             deviceAligned && m_renderMode == KvGsView::k2DOptimized, allowClipping);
  return true;
}
