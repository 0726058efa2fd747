/*
 * Keeps an ellipse as a centre, a unit normal, a major axis vector, a ratio and a parameter range,
 * and derives its minor axis, points, box and drawing from them. The set method checks everything
 * before it stores anything, so a refused call changes no field. It leaves the end parameter above
 * the start, which isClosed, bounds and drawing build on.
 */
#include "kvdb/entities/curves/KvDbEllipse.h"

#include <cmath>
#include <numbers>

#include "kvbase/ge/curves/KvGeEllipArc3d.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvdb/entities/KvDbEntityGeometry.h"

KVRX_DEFINE_MEMBERS(KvDbEllipse, KvDbEntity, nullptr)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double normalizedAngle(double angle) {
  double a = std::fmod(angle, kTwoPi);
  return a < 0.0 ? a + kTwoPi : a;
}

bool isFinitePoint(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// With a unit normal perpendicular to the major axis, the product has the major radius as length:
// major axis (4, 0, 0), normal (0, 0, 1) and ratio 0.5 give (0, 2, 0).
KvGeVector3d KvDbEllipse::minorAxis() const { return m_normal.crossProduct(m_majorAxis) * m_ratio; }

Kvix::ErrorStatus KvDbEllipse::set(const KvGePoint3d& center, const KvGeVector3d& normal, const KvGeVector3d& majorAxis,
                                   double radiusRatio, double startParam, double endParam) {
  assertWriteEnabled();
  constexpr double kPerpendicularTolerance = 1e-9;
  if (!KvDbGeometry::isUsableDirection(normal) || !KvDbGeometry::isUsableDirection(majorAxis) ||
      !isFinitePoint(center) || !(radiusRatio > 0.0 && radiusRatio <= 1.0) || !std::isfinite(startParam) ||
      !std::isfinite(endParam))
    return Kvix::eInvalidInput;
  // Both vectors are normalized so that the tolerance applies to the cosine of their angle,
  // independent of the ellipse's size.
  if (std::fabs(normal.normal().dotProduct(majorAxis.normal())) > kPerpendicularTolerance)
    return Kvix::eInvalidInput;
  m_center = center;
  m_normal = normal.normal();
  m_majorAxis = majorAxis;
  m_ratio = radiusRatio;
  m_startParam = normalizedAngle(startParam);
  // The end may exceed 2 pi: start 3 pi/2 and end pi/2 are stored as 3 pi/2 and 5 pi/2. Equal
  // parameters, or the default 0 and 2 pi, wrap to a zero sweep, which the next step turns into a
  // whole ellipse.
  m_endParam = m_startParam + normalizedAngle(endParam - startParam);
  if (m_endParam == m_startParam)
    m_endParam = m_startParam + kTwoPi;
  return Kvix::eOk;
}

bool KvDbEllipse::isClosed() const { return m_endParam - m_startParam >= kTwoPi; }

KvGePoint3d KvDbEllipse::pointAtParam(double param) const {
  return m_center + m_majorAxis * std::cos(param) + minorAxis() * std::sin(param);
}

bool KvDbEllipse::bounds(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d(pointAtParam(m_startParam), pointAtParam(m_startParam));
  extents.addPoint(pointAtParam(m_endParam));
  // Along each world axis the coordinate is c + a cos t + b sin t, extreme where tan t = b / a.
  const KvGeVector3d a = m_majorAxis;
  const KvGeVector3d b = minorAxis();
  const double as[3] = {a.x, a.y, a.z};
  const double bs[3] = {b.x, b.y, b.z};
  for (int axis = 0; axis < 3; ++axis) {
    const double t0 = std::atan2(bs[axis], as[axis]);
    for (double t : {t0, t0 + std::numbers::pi}) {
      // A whole ellipse takes all extremes without the range test.
      if (isClosed() || normalizedAngle(t - m_startParam) <= m_endParam - m_startParam)
        extents.addPoint(pointAtParam(t));
    }
  }
  return true;
}

bool KvDbEllipse::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  const double majorRadius = m_majorAxis.length();
  // The axes go in as unit vectors, with their lengths passed separately as the two radii.
  const KvGeEllipArc3d arc(m_center, m_majorAxis.normal(), m_normal.crossProduct(m_majorAxis).normal(), majorRadius,
                           majorRadius * m_ratio, m_startParam, m_endParam);
  worldDraw->geometry().ellipArc(arc);
  return true;
}
