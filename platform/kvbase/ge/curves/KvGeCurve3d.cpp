#include "kvbase/ge/curves/KvGeCurve3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// No curve is broken into more pieces than this, whatever the deviation asks.
constexpr int kMaxSegments = 16384;

// The number of even steps over a sweep such that the chord of each step strays at most `deviation` from a circle
// of the given radius: a chord of angle a strays r (1 - cos(a / 2)).
int segmentsForDeviation(double sweep, double radius, double deviation) {
  if (deviation <= 0.0 || radius <= 0.0)
    return 1;
  if (deviation >= radius)
    return std::max(1, static_cast<int>(std::ceil(sweep / std::numbers::pi)));
  const double step = 2.0 * std::acos(1.0 - deviation / radius);
  return std::clamp(static_cast<int>(std::ceil(sweep / step)), 1, kMaxSegments);
}

void sampleEvenly(const KvGeCurve3d& curve, int segments, std::vector<KvGePoint3d>& points) {
  points.clear();
  const double start = curve.startParam();
  const double end = curve.endParam();
  for (int i = 0; i <= segments; ++i)
    points.push_back(curve.evalPoint(i == segments ? end : start + (end - start) * i / segments));
}

double clampSweep(double start, double& end) {
  double sweep = end - start;
  if (sweep > kTwoPi)
    sweep = kTwoPi;
  if (sweep < 0.0) {
    sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
  }
  end = start + sweep;
  return sweep;
}

// The box of an arc in the plane (x along u, y along v, both unit) of radii a and b, over [start, end]: the ends and
// every axis extreme of the full ellipse that lies inside the range.
KvGeExtents3d arcExtents(const KvGeCurve3d& curve, const KvGePoint3d& center, const KvGeVector3d& u,
                         const KvGeVector3d& v, double a, double b, double start, double end) {
  KvGeExtents3d box;
  box.addPoint(curve.evalPoint(start));
  box.addPoint(curve.evalPoint(end));
  const KvGeVector3d pu = u * a;
  const KvGeVector3d pv = v * b;
  for (int axis = 0; axis < 3; ++axis) {
    // The coordinate a_axis cos t + b_axis sin t is extreme where tan t = b_axis / a_axis.
    const double t0 = std::atan2(pv[axis], pu[axis]);
    for (double t : {t0, t0 + std::numbers::pi}) {
      double k = std::ceil((start - t) / kTwoPi);
      for (double candidate = t + k * kTwoPi; candidate <= end; candidate += kTwoPi)
        box.addPoint(center + pu * std::cos(candidate) + pv * std::sin(candidate));
    }
  }
  return box;
}

}  // namespace

bool KvGeCurve3d::isClosed(const KvGeTol& tol) const { return startPoint().isEqualTo(endPoint(), tol); }

void KvGeCurve3d::getSamplePoints(int count, std::vector<KvGePoint3d>& points) const {
  points.clear();
  if (count < 2)
    return;
  sampleEvenly(*this, count - 1, points);
}

KvGeCircArc3d::KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, double radius)
    : KvGeCircArc3d(center, normal, KvGeContext::gOrthoVector(normal), radius, 0.0, kTwoPi) {}

KvGeCircArc3d::KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, const KvGeVector3d& refVector,
                             double radius, double startAngle, double endAngle)
    : m_center(center), m_normal(normal.normal()), m_radius(std::fabs(radius)) {
  if (m_normal.isZeroLength())
    m_normal = KvGeVector3d::kZAxis;
  // The reference vector is made perpendicular to the normal.
  m_refVector = (refVector - m_normal * refVector.dotProduct(m_normal)).normal();
  if (m_refVector.isZeroLength())
    m_refVector = KvGeContext::gOrthoVector(m_normal);
  setInterval(startAngle, endAngle);
}

KvGeCircArc3d::KvGeCircArc3d(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end)
    : m_center(start), m_normal(KvGeVector3d::kZAxis), m_refVector(KvGeVector3d::kXAxis), m_radius(0.0) {
  const KvGeVector3d a = point - start;
  const KvGeVector3d b = end - point;
  const KvGeVector3d n = a.crossProduct(b);
  if (n.length() <= KvGeContext::gTol.equalVector() * a.length() * b.length() || a.isZeroLength() || b.isZeroLength())
    return;
  // The circumcentre of the triangle (start, point, end).
  const KvGeVector3d ab = point - start;
  const KvGeVector3d ac = end - start;
  const KvGeVector3d abXac = ab.crossProduct(ac);
  const KvGeVector3d toCenter = (abXac.crossProduct(ab) * ac.lengthSqrd() + ac.crossProduct(abXac) * ab.lengthSqrd()) /
                                (2.0 * abXac.lengthSqrd());
  m_center = start + toCenter;
  m_radius = toCenter.length();
  // Running from start through point to end is counter-clockwise about the normal a x b.
  m_normal = n.normal();
  m_refVector = (start - m_center).normal();
  const KvGeVector3d y = m_normal.crossProduct(m_refVector);
  const KvGeVector3d e = end - m_center;
  double endAngle = std::atan2(e.dotProduct(y), e.dotProduct(m_refVector));
  if (endAngle <= 0.0)
    endAngle += kTwoPi;
  setInterval(0.0, endAngle);
}

void KvGeCircArc3d::setInterval(double startAngle, double endAngle) {
  m_start = startAngle;
  m_end = endAngle;
  clampSweep(m_start, m_end);
}

KvGePoint3d KvGeCircArc3d::evalPoint(double angle) const {
  const KvGeVector3d y = m_normal.crossProduct(m_refVector);
  return m_center + m_refVector * (m_radius * std::cos(angle)) + y * (m_radius * std::sin(angle));
}

void KvGeCircArc3d::getSamplePoints(double deviation, std::vector<KvGePoint3d>& points) const {
  sampleEvenly(*this, segmentsForDeviation(m_end - m_start, m_radius, deviation), points);
}

KvGeExtents3d KvGeCircArc3d::geomExtents() const {
  return arcExtents(*this, m_center, m_refVector, m_normal.crossProduct(m_refVector), m_radius, m_radius, m_start,
                    m_end);
}

bool KvGeCircArc3d::isInside(const KvGePoint3d& point, const KvGeTol& tol) const {
  KvGeVector3d v = point - m_center;
  v -= m_normal * v.dotProduct(m_normal);
  return v.length() <= m_radius + tol.equalPoint();
}

bool KvGeCircArc3d::isOn(const KvGePoint3d& point, const KvGeTol& tol) const {
  const KvGeVector3d v = point - m_center;
  const double height = v.dotProduct(m_normal);
  const KvGeVector3d inPlane = v - m_normal * height;
  if (std::fabs(height) > tol.equalPoint() || std::fabs(inPlane.length() - m_radius) > tol.equalPoint())
    return false;
  if (m_end - m_start >= kTwoPi - 1e-12 || m_radius <= tol.equalPoint())
    return true;
  const KvGeVector3d y = m_normal.crossProduct(m_refVector);
  double angle = std::atan2(inPlane.dotProduct(y), inPlane.dotProduct(m_refVector)) - m_start;
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0.0)
    angle += kTwoPi;
  const double angularTol = tol.equalPoint() / m_radius;
  return angle <= m_end - m_start + angularTol || angle >= kTwoPi - angularTol;
}

namespace {

// An elliptical arc as a curve, for the shared sampling.
class EllipArcCurve : public KvGeCurve3d {
 public:
  explicit EllipArcCurve(const KvGeEllipArcData& arc)
      : m_arc(arc), m_major(arc.majorAxis.normal()), m_minor(arc.minorAxis.normal()) {
    m_arc.majorRadius = std::fabs(arc.majorRadius);
    m_arc.minorRadius = std::fabs(arc.minorRadius);
    clampSweep(m_arc.startAngle, m_arc.endAngle);
  }
  double startParam() const override { return m_arc.startAngle; }
  double endParam() const override { return m_arc.endAngle; }
  KvGePoint3d evalPoint(double t) const override {
    return m_arc.center + m_major * (m_arc.majorRadius * std::cos(t)) + m_minor * (m_arc.minorRadius * std::sin(t));
  }
  void getSamplePoints(double deviation, std::vector<KvGePoint3d>& points) const override {
    // The ellipse is the unit circle scaled by the radii along its axes. A point of the circle lies within
    // 1 - cos(h / 2) of the chord of its parameter step h, and the scaling stretches that offset by at most the
    // larger radius: steps that keep the circle of the larger radius within the deviation keep the ellipse within
    // it too.
    const double a = std::max(m_arc.majorRadius, m_arc.minorRadius);
    sampleEvenly(*this, segmentsForDeviation(m_arc.endAngle - m_arc.startAngle, a, deviation), points);
  }
  KvGeExtents3d geomExtents() const override {
    return arcExtents(*this, m_arc.center, m_major, m_minor, m_arc.majorRadius, m_arc.minorRadius, m_arc.startAngle,
                      m_arc.endAngle);
  }
  using KvGeCurve3d::getSamplePoints;
  const KvGeVector3d& major() const { return m_major; }
  const KvGeVector3d& minor() const { return m_minor; }
  const KvGeEllipArcData& data() const { return m_arc; }

 private:
  KvGeEllipArcData m_arc;
  KvGeVector3d m_major;
  KvGeVector3d m_minor;
};

}  // namespace

void kvgeEllipArcSamplePoints(const KvGeEllipArcData& arc, double deviation, std::vector<KvGePoint3d>& points) {
  EllipArcCurve(arc).getSamplePoints(deviation, points);
}

void kvgeEllipArcSamplePoints(const KvGeEllipArcData& arc, int count, std::vector<KvGePoint3d>& points) {
  EllipArcCurve(arc).getSamplePoints(count, points);
}

KvGeExtents3d kvgeEllipArcExtents(const KvGeEllipArcData& arc) { return EllipArcCurve(arc).geomExtents(); }

bool kvgeEllipseContains(const KvGeEllipArcData& arc, const KvGePoint3d& point, const KvGeTol& tol) {
  const EllipArcCurve curve(arc);
  const KvGeVector3d v = point - arc.center;
  const double x = v.dotProduct(curve.major());
  const double y = v.dotProduct(curve.minor());
  const double a = curve.data().majorRadius + tol.equalPoint();
  const double b = curve.data().minorRadius + tol.equalPoint();
  return (x * x) / (a * a) + (y * y) / (b * b) <= 1.0;
}
