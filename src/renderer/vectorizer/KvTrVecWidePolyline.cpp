// Sections: the geometry of bands (quads, mitres, arc samples and bands), the segments of a polyline, and the three
// builders (constant width, per-segment widths, zero width) behind drawWidePolyline.
#include "renderer/vectorizer/KvTrVecWidePolyline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"

namespace {

constexpr double kZeroWidth = 1e-10;
// Constant-width joints sharper than this (the angle between a segment and the reverse of the next) are not
// mitred: the mitre would reach more than twice the width from the vertex.
constexpr double kMinMitreAngle = 0.50536052;  // 2 asin(1/4)
constexpr double kMaxMitreReach = 2.0;         // variable width: in joint widths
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

// The intersection of the lines through a0-a1 and b0-b1; none for parallel lines.
std::optional<KvGePoint2d> intersectLines(const KvGePoint2d& a0, const KvGePoint2d& a1, const KvGePoint2d& b0,
                                          const KvGePoint2d& b1) {
  const KvGeVector2d da = a1 - a0;
  const KvGeVector2d db = b1 - b0;
  const double denominator = da.crossProduct(db);
  if (std::fabs(denominator) <= KvGeContext::gTol.equalVector() * da.length() * db.length())
    return std::nullopt;
  const double t = (b0 - a0).crossProduct(db) / denominator;
  return a0 + da * t;
}

}  // namespace

KvTrVecBandQuad segmentQuad(const KvGePoint2d& s, const KvGePoint2d& e, double w0, double w1) {
  const KvGeVector2d n = unit(e - s).perpVector();
  return {{s - n * (w0 / 2), s + n * (w0 / 2), e + n * (w1 / 2), e - n * (w1 / 2)}};
}

bool jointLineWithLine(const KvTrVecPlineSegment& i, const KvTrVecPlineSegment& j, bool constantWidth,
                       KvTrVecBandQuad& quad) {
  const double wi = i.endWidth;
  const double wj = j.startWidth;
  if (isZeroWidth(wi) || isZeroWidth(wj))
    return false;
  const KvGeVector2d di = unit(i.end - i.start);
  const KvGeVector2d dj = unit(j.end - j.start);
  if (di.length() == 0.0 || dj.length() == 0.0)
    return false;
  if (constantWidth) {
    if (di.angleTo(KvGeVector2d(-dj.x, -dj.y)) <= kMinMitreAngle)
      return false;
    const double turn = std::acos(std::clamp(di.dotProduct(dj), -1.0, 1.0)) * (di.crossProduct(dj) < 0 ? -1.0 : 1.0);
    const KvGeVector2d left = di.perpVector();
    const KvGeVector2d mitre = rotate(left, turn / 2);
    const double across = mitre.dotProduct(left);
    if (std::fabs(across) <= kZeroWidth)
      return false;
    const KvGeVector2d reach = mitre * (wi / 2 / across);
    quad.corner[2] = i.end + reach;
    quad.corner[3] = i.end - reach;
    return true;
  }
  const KvTrVecBandQuad next = segmentQuad(j.start, j.end, j.startWidth, j.endWidth);
  const auto left = intersectLines(quad.corner[1], quad.corner[2], next.corner[1], next.corner[2]);
  const auto right = intersectLines(quad.corner[0], quad.corner[3], next.corner[0], next.corner[3]);
  if (!left || !right)
    return false;
  const double reach = std::max(left->distanceTo(i.end), right->distanceTo(i.end)) / std::max(wi, wj);
  if (!(reach < kMaxMitreReach))
    return false;
  quad.corner[2] = *left;
  quad.corner[3] = *right;
  return true;
}

std::vector<KvGePoint2d> sampleArc(const KvTrVecPlineSegment& arc, double k) {
  const double r = arc.radius;
  const double t = std::clamp(0.5 * k / r, 0.0, 2.0);
  const double perCircle = std::clamp(std::numbers::pi / std::acos(1.0 - t), kMinArcSegments, kMaxArcSegments);
  const double step = 2 * std::numbers::pi / perCircle;
  const double sign = arc.sweep < 0 ? -1.0 : 1.0;
  const KvGeVector2d u = arc.start - arc.center;
  std::vector<KvGePoint2d> points;
  for (double a = 0.0; a < std::fabs(arc.sweep); a += step)
    points.push_back(arc.center + rotate(u, sign * a));
  if (points.empty() || !points.back().isEqualTo(arc.end))
    points.push_back(arc.end);
  return points;
}

std::vector<KvGePoint2d> arcBand(const std::vector<KvGePoint2d>& samples, double w0, double w1,
                                 const KvTrVecPlineSegment& arc) {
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

std::vector<KvTrVecPlineSegment> plineSegments(const KvGiPolyline& polyline) {
  std::vector<KvTrVecPlineSegment> segments;
  const uint32_t n = polyline.numVerts();
  if (n < 2)
    return segments;
  const uint32_t count = polyline.isClosed() ? n : n - 1;
  const bool perSegment = polyline.hasWidth();
  const double constant = polyline.getConstantWidth();
  for (uint32_t i = 0; i < count; ++i) {
    KvTrVecPlineSegment s;
    s.start = polyline.getPointAt(i);
    s.end = polyline.getPointAt((i + 1) % n);
    if (perSegment)
      polyline.getWidthsAt(i, s.startWidth, s.endWidth);
    else
      s.startWidth = s.endWidth = constant;
    switch (polyline.segType(i)) {
      case KvGiPolyline::SegType::kLine:
        s.type = KvTrVecPlineSegment::kStraight;
        break;
      case KvGiPolyline::SegType::kArc: {
        s.type = KvTrVecPlineSegment::kArc;
        // The bulge is the tangent of a quarter of the sweep; the centre lies (1 - b^2) / (4 b) chords to the
        // left of the chord's midpoint.
        const double bulge = polyline.getBulgeAt(i);
        const KvGeVector2d chord = s.end - s.start;
        const KvGePoint2d mid((s.start.x + s.end.x) / 2, (s.start.y + s.end.y) / 2);
        s.center = mid + chord.perpVector() * ((1.0 - bulge * bulge) / (4.0 * bulge));
        s.radius = s.start.distanceTo(s.center);
        s.startAngle = std::atan2(s.start.y - s.center.y, s.start.x - s.center.x);
        s.sweep = 4.0 * std::atan(bulge);
        break;
      }
      default:
        s.type = KvTrVecPlineSegment::kBreak;
        break;
    }
    segments.push_back(s);
  }
  return segments;
}

namespace {

// One polyline's construction: the runs collected so far and where they go.
class WidePolylineBuilder {
 public:
  WidePolylineBuilder(KvTrVecWidePolylineContext& context, const KvGiPolyline& polyline, const KvGeMatrix3d* transform)
      : m_packager(context.packager()), m_elevation(polyline.elevation()) {
    KvGeVector3d normal = polyline.normal();
    if (normal.isZeroLength())
      normal = KvGeVector3d::kZAxis;
    m_placed = transform || !normal.normal().isEqualTo(KvGeVector3d::kZAxis);
    if (m_placed) {
      m_plane = KvGeMatrix3d::planeToWorld(normal);
      if (transform)
        m_plane.preMultBy(*transform);
    }
    if (std::fabs(polyline.thickness()) > kZeroWidth) {
      KvGeVector3d extrusion = normal.normal() * polyline.thickness();
      m_extrusion = transform ? *transform * extrusion : extrusion;
    }
    // Plane units per pixel: half of it is the chord deviation of sampled arcs.
    const double scale = transform ? (*transform * KvGeVector3d::kXAxis).length() : 1.0;
    const double pixels = std::fabs(context.pixelsPerUnit()) * scale;
    m_pixelSize = pixels > 0.0 ? 1.0 / pixels : 1.0;
    m_closed = polyline.isClosed();
  }

  KvGePoint3d place(const KvGePoint2d& p) const {
    const KvGePoint3d q(p.x, p.y, m_elevation);
    return m_placed ? m_plane * q : q;
  }

  void pushPair(const KvGePoint2d& left, const KvGePoint2d& right) {
    m_band.push_back(place(left));
    m_band.push_back(place(right));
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

  void bands(const std::vector<KvTrVecPlineSegment>& segments, bool constantWidth);
  void zeroWidth(const std::vector<KvTrVecPlineSegment>& segments);

 private:
  // The pair that starts segment 0 of a closed polyline: the mitre (or arc end) of the last segment.
  std::optional<std::pair<KvGePoint2d, KvGePoint2d>> closingPair(const std::vector<KvTrVecPlineSegment>& segments,
                                                                 bool constantWidth) const;

  KvMfGeomDataPackagerHelper& m_packager;
  double m_elevation = 0.0;
  bool m_placed = false;
  bool m_closed = false;
  KvGeMatrix3d m_plane;
  std::optional<KvGeVector3d> m_extrusion;
  double m_pixelSize = 1.0;
  std::vector<KvGePoint3d> m_band;
  std::vector<KvGePoint3d> m_thin;
};

std::optional<std::pair<KvGePoint2d, KvGePoint2d>> WidePolylineBuilder::closingPair(
    const std::vector<KvTrVecPlineSegment>& segments, bool constantWidth) const {
  const KvTrVecPlineSegment& first = segments.front();
  const KvTrVecPlineSegment& last = segments.back();
  if (!m_closed || first.type != KvTrVecPlineSegment::kStraight)
    return std::nullopt;
  if (!constantWidth && (isZeroWidth(last.endWidth) || isZeroWidth(first.startWidth)))
    return std::nullopt;
  if (last.type == KvTrVecPlineSegment::kStraight) {
    KvTrVecBandQuad quad = segmentQuad(last.start, last.end, last.startWidth, last.endWidth);
    if (jointLineWithLine(last, first, constantWidth, quad))
      return std::make_pair(quad.corner[2], quad.corner[3]);
  }
  return std::nullopt;
}

// Wide polylines: straight segments become quads, mitred into one strip where the joint allows, arcs bands of
// their own; with per-segment widths, segments of width zero collect into thin runs.
void WidePolylineBuilder::bands(const std::vector<KvTrVecPlineSegment>& segments, bool constantWidth) {
  m_band.reserve(2 * segments.size() + 2);
  const auto closing = closingPair(segments, constantWidth);
  bool starting = true;
  const size_t n = segments.size();
  for (size_t i = 0; i < n; ++i) {
    KvTrVecPlineSegment s = segments[i];
    const bool hasNext = i + 1 < n || m_closed;
    const KvTrVecPlineSegment* next = hasNext ? &segments[(i + 1) % n] : nullptr;
    if (isZeroWidth(s.startWidth))
      s.startWidth = 0.0;
    if (isZeroWidth(s.endWidth))
      s.endWidth = 0.0;
    if (s.type == KvTrVecPlineSegment::kBreak) {
      if (i + 1 < n) {
        flushBand();
        flushThin();
        starting = true;
      }
      continue;
    }
    if (s.type == KvTrVecPlineSegment::kArc) {
      const double w0 = std::min(s.startWidth, 2 * s.radius);
      const double w1 = std::min(s.endWidth, 2 * s.radius);
      const std::vector<KvGePoint2d> samples = sampleArc(s, m_pixelSize);
      flushBand();
      starting = true;
      if (w0 == 0.0 && w1 == 0.0) {
        for (const KvGePoint2d& p : samples)
          pushThin(p);
        continue;
      }
      flushThin();
      pushBand(arcBand(samples, w0, w1, s));
      flushBand();
      continue;
    }
    if (s.startWidth == 0.0 && s.endWidth == 0.0) {
      flushBand();
      starting = true;
      pushThin(s.start);
      pushThin(s.end);
      continue;
    }
    flushThin();
    KvTrVecBandQuad quad = segmentQuad(s.start, s.end, s.startWidth, s.endWidth);
    bool mitred = false;
    if (next && next->type == KvTrVecPlineSegment::kStraight)
      mitred = jointLineWithLine(s, *next, constantWidth, quad);
    if (starting) {
      if (i == 0 && closing)
        pushPair(closing->first, closing->second);
      else
        pushPair(quad.corner[1], quad.corner[0]);
      starting = false;
    }
    pushPair(quad.corner[2], quad.corner[3]);
    if (!mitred) {
      flushBand();
      starting = true;
    }
  }
  flushBand();
  flushThin();
}

// Polylines without width: one polyline, or polylines between native arcs; with a thickness, one extruded strip.
void WidePolylineBuilder::zeroWidth(const std::vector<KvTrVecPlineSegment>& segments) {
  const bool hasArcs = std::any_of(segments.begin(), segments.end(),
                                   [](const KvTrVecPlineSegment& s) { return s.type == KvTrVecPlineSegment::kArc; });
  std::vector<KvGePoint3d> points;
  if (!segments.empty())
    points.push_back(place(segments.front().start));
  if (!hasArcs || m_extrusion) {
    for (const KvTrVecPlineSegment& s : segments) {
      if (s.type == KvTrVecPlineSegment::kArc) {
        const std::vector<KvGePoint2d> samples = sampleArc(s, m_pixelSize);
        for (size_t k = 1; k < samples.size(); ++k)
          points.push_back(place(samples[k]));
      } else {
        points.push_back(place(s.end));
      }
    }
    if (m_extrusion)
      extrudeToPairs(points);
    else if (points.size() >= 2)
      m_packager.addPolyline(points);
    return;
  }
  bool arcRecorded = false;
  for (const KvTrVecPlineSegment& s : segments) {
    if (s.type != KvTrVecPlineSegment::kArc) {
      points.push_back(place(s.end));
      continue;
    }
    if (points.size() >= 2)
      m_packager.addPolyline(points);
    // The arc in place: conjugate axes of the placed circle, turning counter-clockwise from the start angle.
    const double sign = s.sweep < 0 ? -1.0 : 1.0;
    const KvGePoint3d center = place(s.center);
    const KvGeVector3d major = place(s.center + KvGeVector2d(s.radius, 0)) - center;
    const KvGeVector3d minor = (place(s.center + KvGeVector2d(0, s.radius)) - center) * sign;
    const double start = sign * s.startAngle;
    m_packager.addEllipticArc(center, major, minor, start, start + std::fabs(s.sweep), place(s.start));
    arcRecorded = true;
    points.assign(1, place(s.end));
  }
  if (points.size() >= 2)
    m_packager.addPolyline(points);
  else if (points.size() == 1 && !arcRecorded)
    m_packager.addPoint(points.front());
}

}  // namespace

void drawWidePolyline(KvTrVecWidePolylineContext& context, const KvGiPolyline& polyline,
                      const KvGeMatrix3d* transform) {
  const uint32_t n = polyline.numVerts();
  if (n == 0)
    return;
  WidePolylineBuilder builder(context, polyline, transform);
  if (n == 1) {
    context.packager().addPoint(builder.place(polyline.getPointAt(0)));
    return;
  }
  const bool constantWidth = std::fabs(polyline.getConstantWidth()) > kZeroWidth;
  const bool perSegment = polyline.hasWidth();
  if (std::fabs(polyline.thickness()) > kZeroWidth && (constantWidth || perSegment) && context.needsMaterialFaces()) {
    context.drawPolylineByBase(polyline, transform);
    return;
  }
  const std::vector<KvTrVecPlineSegment> segments = plineSegments(polyline);
  if (perSegment)
    builder.bands(segments, false);
  else if (constantWidth)
    builder.bands(segments, true);
  else
    builder.zeroWidth(segments);
}
