// Sections: the geometry of bands (quads, mitres, arc samples and bands), then the three builders behind
// drawWidePolyline: drawConstantWidth, computeWidePlineContour (per-segment widths) and drawZeroWidth.
#include "renderer/vectorizer/KvTrVecWidePolyline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <utility>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/ge/curves/KvGeCurve3d.h"
#include "kvbase/ge/curves/KvGeLinearEnt2d.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"

namespace {

constexpr double kZeroWidth = 1e-10;
// Constant-width joints sharper than this (the angle between a segment and the reverse of the next) are not
// mitred: the mitre would reach more than twice the width from the vertex.
constexpr double kMinMitreAngle = 0.50536052;  // 2 asin(1/4)
constexpr double kMaxMitreReach = 2.0;         // per-segment widths: in joint widths
// Never fewer arc segments a full circle, nor more (a radius of many billions of pixels would never end).
constexpr double kMinArcSegments = 49.665;
constexpr double kMaxArcSegments = 65536.0;

bool isZeroWidth(double w) { return std::fabs(w) <= kZeroWidth; }

KvGeVector2d unit(const KvGeVector2d& v) {
  const double length = v.length();
  return length > 0.0 ? KvGeVector2d(v.x / length, v.y / length) : KvGeVector2d();
}

KvGeVector2d rotate(const KvGeVector2d& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

KvTrVecBandQuad plainCorners(const KvGiPolylineEx& polyline, uint32_t index, double w0, double w1) {
  KvTrVecBandQuad quad;
  KvGiGeometrySimplifier::getPlineSegmentPoints(polyline, index, w0, w1, quad.corner);
  return quad;
}

}  // namespace

KvTrVecBandQuad segmentQuad(const KvGePoint2d& s, const KvGePoint2d& e, double w0, double w1) {
  const KvGeVector2d n = unit(e - s).perpVector();
  return {{s - n * (w0 / 2), s + n * (w0 / 2), e + n * (w1 / 2), e - n * (w1 / 2)}};
}

bool jointLineWithLine(const KvGiPolylineEx& polyline, uint32_t i, uint32_t j, bool perSegmentWidths,
                       KvTrVecBandQuad& quad) {
  double wi0 = 0.0, wi1 = 0.0, wj0 = 0.0, wj1 = 0.0;
  polyline.getWidthsAt(i, wi0, wi1);
  polyline.getWidthsAt(j, wj0, wj1);
  if (!perSegmentWidths)
    wi0 = wi1 = wj0 = wj1 = polyline.polyline().getConstantWidth();
  quad = plainCorners(polyline, i, wi0, wi1);
  if (isZeroWidth(wi1) || isZeroWidth(wj0))
    return false;
  const KvGePoint2d vertex = polyline.endPointAt(i);
  const KvGeVector2d di = unit(vertex - polyline.startPointAt(i));
  const KvGeVector2d dj = unit(polyline.endPointAt(j) - polyline.startPointAt(j));
  if (di.length() == 0.0 || dj.length() == 0.0)
    return false;
  if (!perSegmentWidths) {
    if (di.angleTo(KvGeVector2d(-dj.x, -dj.y)) <= kMinMitreAngle)
      return false;
    const double turn = std::acos(std::clamp(di.dotProduct(dj), -1.0, 1.0)) * (di.crossProduct(dj) < 0 ? -1.0 : 1.0);
    const KvGeVector2d left = di.perpVector();
    const KvGeVector2d mitre = rotate(left, turn / 2);
    const double across = mitre.dotProduct(left);
    if (std::fabs(across) <= kZeroWidth)
      return false;
    const KvGeVector2d reach = mitre * (wi1 / 2 / across);
    quad.corner[2] = vertex + reach;
    quad.corner[3] = vertex - reach;
    return true;
  }
  const KvTrVecBandQuad next = plainCorners(polyline, j, wj0, wj1);
  const KvGeLine2d leftOfI(quad.corner[1], quad.corner[2] - quad.corner[1]);
  const KvGeLine2d rightOfI(quad.corner[0], quad.corner[3] - quad.corner[0]);
  const KvGeLine2d leftOfJ(next.corner[1], next.corner[2] - next.corner[1]);
  const KvGeLine2d rightOfJ(next.corner[0], next.corner[3] - next.corner[0]);
  KvGePoint2d left, right;
  if (!leftOfI.intersectWith(leftOfJ, left, KvGeContext::gTol) ||
      !rightOfI.intersectWith(rightOfJ, right, KvGeContext::gTol))
    return false;
  const double reach = std::max(left.distanceTo(vertex), right.distanceTo(vertex)) / std::max(wi1, wj0);
  if (!(reach < kMaxMitreReach))
    return false;
  quad.corner[2] = left;
  quad.corner[3] = right;
  return true;
}

std::vector<KvGePoint2d> sampleArc(const KvGiPolylineEx::Arc& arc, double k) {
  const double r = arc.radius;
  const double t = std::clamp(0.5 * k / r, 0.0, 2.0);
  const double perCircle = std::clamp(std::numbers::pi / std::acos(1.0 - t), kMinArcSegments, kMaxArcSegments);
  const double step = 2 * std::numbers::pi / perCircle;
  const double sign = arc.sweep < 0 ? -1.0 : 1.0;
  const KvGeVector2d u(r * std::cos(arc.startAngle), r * std::sin(arc.startAngle));
  std::vector<KvGePoint2d> points;
  for (double a = 0.0; a < std::fabs(arc.sweep); a += step)
    points.push_back(arc.center + rotate(u, sign * a));
  const KvGePoint2d end = arc.center + rotate(u, arc.sweep);
  if (points.empty() || !points.back().isEqualTo(end))
    points.push_back(end);
  return points;
}

std::vector<KvGePoint2d> arcBand(const std::vector<KvGePoint2d>& samples, double w0, double w1,
                                 const KvGiPolylineEx::Arc& arc) {
  const double r = arc.radius;
  const size_t m = samples.size();
  // A single sample has no width step: it takes the start width.
  const double stepFactor = m > 1 ? (w1 - w0) / (2 * r) / double(m - 1) : 0.0;
  std::vector<KvGePoint2d> pairs;
  pairs.reserve(2 * m);
  for (size_t k = 0; k < m; ++k) {
    const double f = w0 / (2 * r) + double(k) * stepFactor;
    const KvGeVector2d d = (samples[k] - arc.center) * f;
    // Left of the direction of travel: towards the centre of a counter-clockwise arc, away from a clockwise one.
    if (arc.sweep > 0) {
      pairs.push_back(samples[k] - d);
      pairs.push_back(samples[k] + d);
    } else {
      pairs.push_back(samples[k] + d);
      pairs.push_back(samples[k] - d);
    }
  }
  return pairs;
}

namespace {

using Pair = std::pair<KvGePoint2d, KvGePoint2d>;  // (left, right) of the direction of travel

// One polyline's construction: the runs collected so far and where they go.
class WidePolylineBuilder {
 public:
  WidePolylineBuilder(KvTrVecWidePolylineContext& context, const KvGiPolylineEx& polyline,
                      const KvGeMatrix3d* transform)
      : m_context(context),
        m_packager(context.packager()),
        m_polyline(polyline),
        m_elevation(polyline.polyline().elevation()) {
    KvGeVector3d normal = polyline.polyline().normal();
    if (normal.isZeroLength())
      normal = KvGeVector3d::kZAxis;
    m_placed = transform || !normal.normal().isEqualTo(KvGeVector3d::kZAxis);
    if (m_placed) {
      m_plane = KvGeMatrix3d::planeToWorld(normal);
      if (transform)
        m_plane.preMultBy(*transform);
    }
    if (std::fabs(polyline.polyline().thickness()) > kZeroWidth) {
      KvGeVector3d extrusion = normal.normal() * polyline.polyline().thickness();
      m_extrusion = transform ? *transform * extrusion : extrusion;
    }
    // The construction runs in plane units; one of them is this many world units.
    m_scale = transform ? (*transform * KvGeVector3d::kXAxis).length() : 1.0;
    if (!(m_scale > 0.0))
      m_scale = 1.0;
    // Plane units per pixel (one world unit without a pixel size): half of it is the chord deviation of arcs.
    const double pixels = std::fabs(context.pixelsPerUnit());
    m_pixelSize = (pixels > 0.0 ? 1.0 / pixels : 1.0) / m_scale;
  }

  KvGePoint3d place(const KvGePoint2d& p) const {
    const KvGePoint3d q(p.x, p.y, m_elevation);
    return m_placed ? m_plane * q : q;
  }

  // A constant width without per-segment widths.
  void drawConstantWidth() { bandRuns(false); }
  // Per-segment widths (with or without a constant width): zero-width segments make thin runs between the bands.
  void computeWidePlineContour() {
    m_band.reserve(2 * size_t(m_polyline.numSegments()) + 2);
    bandRuns(true);
  }
  // Neither: polylines, native arcs between them, or one extruded strip.
  void drawZeroWidth();

 private:
  struct Widths {
    double start = 0.0;
    double end = 0.0;
  };
  Widths widthsAt(uint32_t index, bool perSegment) const {
    Widths w;
    if (perSegment) {
      m_polyline.getWidthsAt(index, w.start, w.end);
      if (isZeroWidth(w.start))
        w.start = 0.0;
      if (isZeroWidth(w.end))
        w.end = 0.0;
    } else {
      w.start = w.end = m_polyline.polyline().getConstantWidth();
    }
    return w;
  }
  void bandRuns(bool perSegment);
  // The pair that starts segment 0 of a closed polyline: the mitre of the last segment, or the end of its arc.
  std::optional<Pair> closingPair(bool perSegment) const;

  void pushPair(const Pair& pair) {
    m_band.push_back(place(pair.first));
    m_band.push_back(place(pair.second));
  }
  void pushBand(const std::vector<KvGePoint2d>& pairs) {
    for (const KvGePoint2d& p : pairs)
      m_band.push_back(place(p));
  }
  void pushThin(const KvGePoint2d& p) {
    const KvGePoint3d q = place(p);
    if (m_thin.empty() || !m_thin.back().isEqualTo(q))
      m_thin.push_back(q);
  }

  // A band needs two pairs to cover anything.
  void flushBand() {
    if (m_band.size() >= 4) {
      if (m_extrusion)
        m_packager.addWideSegments(m_band, *m_extrusion);
      else
        m_packager.addTriangleStrip(m_band);
    }
    m_band.clear();
  }
  void flushThin() {
    if (m_thin.size() >= 2) {
      if (m_extrusion)
        extrudeToPairs(m_thin);
      else
        m_packager.addPolyline(m_thin);
    }
    m_thin.clear();
  }
  void extrudeToPairs(const std::vector<KvGePoint3d>& points) {
    std::vector<KvGePoint3d> pairs;
    pairs.reserve(2 * points.size());
    for (const KvGePoint3d& p : points) {
      pairs.push_back(p);
      pairs.push_back(p + *m_extrusion);
    }
    m_packager.addTriangleStrip(pairs);
  }
  // The arc's points at the simplifier's deviation for curves, its start point left out.
  void appendArcSamplesAtDeviation(uint32_t index, std::vector<KvGePoint3d>& points) const;

  KvTrVecWidePolylineContext& m_context;
  KvMfGeomDataPackagerHelper& m_packager;
  const KvGiPolylineEx& m_polyline;
  double m_elevation = 0.0;
  bool m_placed = false;
  KvGeMatrix3d m_plane;
  std::optional<KvGeVector3d> m_extrusion;
  double m_scale = 1.0;
  double m_pixelSize = 1.0;
  std::vector<KvGePoint3d> m_band;
  std::vector<KvGePoint3d> m_thin;
};

std::optional<Pair> WidePolylineBuilder::closingPair(bool perSegment) const {
  const uint32_t n = m_polyline.numSegments();
  const uint32_t last = n - 1;
  if (!m_polyline.isClosed() || m_polyline.segType(0) != KvGiPolylineEx::kStraight)
    return std::nullopt;
  const Widths first = widthsAt(0, perSegment);
  if (perSegment && (widthsAt(last, true).end == 0.0 || first.start == 0.0))
    return std::nullopt;
  if (m_polyline.segType(last) == KvGiPolylineEx::kStraight) {
    KvTrVecBandQuad quad;
    if (jointLineWithLine(m_polyline, last, 0, perSegment, quad))
      return Pair(quad.corner[2], quad.corner[3]);
  } else if (m_polyline.segType(last) == KvGiPolylineEx::kArc) {
    KvTrVecBandQuad quad;
    KvGiGeometrySimplifier::jointArcWithLine(m_polyline, last, 0, first.start, first.end, quad.corner);
    return Pair(quad.corner[1], quad.corner[0]);
  }
  return std::nullopt;
}

// Straight segments become quads, mitred into one strip where the joint allows, arcs bands of their own; the joins
// of lines with arcs cut the line's end along the arc's radius. With per-segment widths, segments of width zero
// collect into thin runs.
void WidePolylineBuilder::bandRuns(bool perSegment) {
  const uint32_t n = m_polyline.numSegments();
  const bool closed = m_polyline.isClosed();
  const std::optional<Pair> closing = closingPair(perSegment);
  std::optional<Pair> nextStart;  // the start pair of the next run, from an arc's joint with it
  bool starting = true;
  for (uint32_t i = 0; i < n; ++i) {
    const KvGiPolylineEx::SegType type = m_polyline.segType(i);
    const bool hasNext = i + 1 < n || closed;
    const uint32_t j = (i + 1) % n;
    const KvGiPolylineEx::SegType nextType = hasNext ? m_polyline.segType(j) : KvGiPolylineEx::kBreak;
    const Widths w = widthsAt(i, perSegment);
    if (type == KvGiPolylineEx::kArc) {
      const KvGiPolylineEx::Arc arc = m_polyline.getArcAt(i);
      const double w0 = std::min(w.start, 2 * arc.radius);
      const double w1 = std::min(w.end, 2 * arc.radius);
      const std::vector<KvGePoint2d> samples = sampleArc(arc, m_pixelSize);
      flushBand();
      starting = true;
      nextStart.reset();
      if (w0 == 0.0 && w1 == 0.0) {
        for (const KvGePoint2d& p : samples)
          pushThin(p);
        continue;
      }
      flushThin();
      pushBand(arcBand(samples, w0, w1, arc));
      flushBand();
      if (nextType == KvGiPolylineEx::kStraight && i + 1 < n) {
        const Widths wj = widthsAt(j, perSegment);
        KvTrVecBandQuad quad;
        KvGiGeometrySimplifier::jointArcWithLine(m_polyline, i, j, wj.start, wj.end, quad.corner);
        nextStart = Pair(quad.corner[1], quad.corner[0]);
      }
      continue;
    }
    if (type != KvGiPolylineEx::kStraight) {
      if (i + 1 < n) {
        flushBand();
        flushThin();
        starting = true;
        nextStart.reset();
      }
      continue;
    }
    if (w.start == 0.0 && w.end == 0.0) {
      flushBand();
      starting = true;
      nextStart.reset();
      pushThin(m_polyline.startPointAt(i));
      pushThin(m_polyline.endPointAt(i));
      continue;
    }
    flushThin();
    KvTrVecBandQuad quad;
    bool mitred = false;
    if (nextType == KvGiPolylineEx::kArc)
      KvGiGeometrySimplifier::jointLineWithArc(m_polyline, i, j, w.start, w.end, quad.corner);
    else if (nextType == KvGiPolylineEx::kStraight)
      mitred = jointLineWithLine(m_polyline, i, j, perSegment, quad);
    else
      quad = plainCorners(m_polyline, i, w.start, w.end);
    if (starting) {
      if (i == 0 && closing)
        pushPair(*closing);
      else if (nextStart)
        pushPair(*nextStart);
      else
        pushPair({quad.corner[1], quad.corner[0]});
      starting = false;
    }
    nextStart.reset();
    pushPair({quad.corner[2], quad.corner[3]});
    if (!mitred) {
      flushBand();
      starting = true;
    }
  }
  flushBand();
  flushThin();
}

void WidePolylineBuilder::appendArcSamplesAtDeviation(uint32_t index, std::vector<KvGePoint3d>& points) const {
  const KvGiPolylineEx::Arc arc = m_polyline.getArcAt(index);
  const double deviation = m_context.curveDeviation(place(m_polyline.startPointAt(0))) / m_scale;
  // The plane's arc runs counter-clockwise; a clockwise one is sampled from its end and read backwards.
  const double from = arc.sweep > 0 ? arc.startAngle : arc.startAngle + arc.sweep;
  const KvGeCircArc3d circle(KvGePoint3d(arc.center.x, arc.center.y, 0.0), KvGeVector3d::kZAxis, KvGeVector3d::kXAxis,
                             arc.radius, from, from + std::fabs(arc.sweep));
  std::vector<KvGePoint3d> samples;
  circle.getSamplePoints(deviation, samples);
  if (arc.sweep < 0)
    std::reverse(samples.begin(), samples.end());
  for (size_t k = 1; k < samples.size(); ++k)
    points.push_back(place({samples[k].x, samples[k].y}));
}

void WidePolylineBuilder::drawZeroWidth() {
  const uint32_t n = m_polyline.numSegments();
  bool hasArcs = false;
  for (uint32_t i = 0; i < n && !hasArcs; ++i)
    hasArcs = m_polyline.segType(i) == KvGiPolylineEx::kArc;
  std::vector<KvGePoint3d> points;
  if (!hasArcs) {
    for (uint32_t v = 0; v < m_polyline.numVerts(); ++v)
      points.push_back(place(m_polyline.startPointAt(v)));
    if (m_polyline.isClosed() && !points.empty())
      points.push_back(points.front());
    if (m_extrusion)
      extrudeToPairs(points);
    else if (!points.empty())
      m_packager.addPolyline(points);
    return;
  }
  points.push_back(place(m_polyline.startPointAt(0)));
  if (m_extrusion) {
    for (uint32_t i = 0; i < n; ++i) {
      if (m_polyline.segType(i) == KvGiPolylineEx::kArc)
        appendArcSamplesAtDeviation(i, points);
      else
        points.push_back(place(m_polyline.endPointAt(i)));
    }
    extrudeToPairs(points);
    return;
  }
  bool arcRecorded = false;
  for (uint32_t i = 0; i < n; ++i) {
    if (m_polyline.segType(i) != KvGiPolylineEx::kArc) {
      points.push_back(place(m_polyline.endPointAt(i)));
      continue;
    }
    if (points.size() >= 2)
      m_packager.addPolyline(points);
    // The arc in place: conjugate axes of the placed circle, turning counter-clockwise from the start angle.
    const KvGiPolylineEx::Arc arc = m_polyline.getArcAt(i);
    const double sign = arc.sweep < 0 ? -1.0 : 1.0;
    const KvGePoint3d center = place(arc.center);
    const KvGeVector3d major = place(arc.center + KvGeVector2d(arc.radius, 0)) - center;
    const KvGeVector3d minor = (place(arc.center + KvGeVector2d(0, arc.radius)) - center) * sign;
    const double start = sign * arc.startAngle;
    m_packager.addEllipticArc(center, major, minor, start, start + std::fabs(arc.sweep),
                              place(m_polyline.startPointAt(i)));
    arcRecorded = true;
    points.assign(1, place(m_polyline.endPointAt(i)));
  }
  if (points.size() >= 2)
    m_packager.addPolyline(points);
  else if (points.size() == 1 && !arcRecorded)
    m_packager.addPoint(points.front());
}

}  // namespace

void drawWidePolyline(KvTrVecWidePolylineContext& context, const KvGiPolylineEx& polyline,
                      const KvGeMatrix3d* transform) {
  const uint32_t n = polyline.numVerts();
  if (n == 0)
    return;
  WidePolylineBuilder builder(context, polyline, transform);
  if (n == 1) {
    context.packager().addPoint(builder.place(polyline.startPointAt(0)));
    return;
  }
  const bool constantWidth = std::fabs(polyline.polyline().getConstantWidth()) > kZeroWidth;
  const bool perSegment = polyline.polyline().hasWidth();
  if (std::fabs(polyline.polyline().thickness()) > kZeroWidth && (constantWidth || perSegment) &&
      context.needsMaterialFaces()) {
    context.drawPolylineByBase(polyline.polyline(), transform);
    return;
  }
  if (perSegment)
    builder.computeWidePlineContour();
  else if (constantWidth)
    builder.drawConstantWidth();
  else
    builder.drawZeroWidth();
}
