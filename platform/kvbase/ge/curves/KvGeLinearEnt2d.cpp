/*
 * Answers projection, incidence, crossing and sampling queries from one representation: a base
 * point, an unnormalised direction and a parameter range. Lines, rays and segments differ only in
 * that range, so clamping and range checks need no case per type. Distances become parameters by
 * dividing by the direction's length.
 */
#include "kvbase/ge/curves/KvGeLinearEnt2d.h"

#include <cmath>

namespace {

// A parameter tolerance equivalent to a distance along the direction.
double paramTolerance(const KvGeVector2d& direction, double distance) {
  const double length = direction.length();
  return length > 0.0 ? distance / length : 0.0;
}

}  // namespace

double KvGeLinearEnt2d::paramOf(const KvGePoint2d& point) const {
  const double lengthSqrd = m_direction.lengthSqrd();
  return lengthSqrd > 0.0 ? (point - m_point).dotProduct(m_direction) / lengthSqrd : 0.0;
}

KvGePoint2d KvGeLinearEnt2d::closestPointTo(const KvGePoint2d& point) const {
  double t = paramOf(point);
  // Infinite ends leave t unchanged, so a line never clamps and a ray clamps only at its base.
  t = std::fmax(m_startParam, std::fmin(m_endParam, t));
  return evalPoint(t);
}

bool KvGeLinearEnt2d::isOn(const KvGePoint2d& point, const KvGeTol& tol) const {
  if (m_direction.isZeroLength(tol))
    return point.isEqualTo(m_point, tol);
  return closestPointTo(point).distanceTo(point) <= tol.equalPoint();
}

bool KvGeLinearEnt2d::isParallelTo(const KvGeLinearEnt2d& other, const KvGeTol& tol) const {
  return m_direction.isParallelTo(other.m_direction, tol);
}

bool KvGeLinearEnt2d::isColinearTo(const KvGeLinearEnt2d& other, const KvGeTol& tol) const {
  if (!isParallelTo(other, tol))
    return false;
  // The unbounded carrier lets the other base point lie beyond this entity's own range.
  const KvGeLine2d carrier(m_point, m_direction);
  return carrier.isOn(other.m_point, tol);
}

bool KvGeLinearEnt2d::intersectWith(const KvGeLinearEnt2d& other, KvGePoint2d& point, const KvGeTol& tol) const {
  const double denominator = m_direction.crossProduct(other.m_direction);
  const double lengths = m_direction.length() * other.m_direction.length();
  // Parallel (or degenerate) when the sine of the angle between the directions is within the vector tolerance.
  if (lengths == 0.0 || std::fabs(denominator) <= tol.equalVector() * lengths)
    return false;
  const KvGeVector2d offset = other.m_point - m_point;
  // Crossing m_point + t d = other.m_point + u e with e removes u, and with d removes t. For
  // (0,0)-(4,0) and (1,-1)-(1,1) the denominator is 8, t = 2 / 8 = 0.25 and u = 4 / 8 = 0.5.
  const double t = offset.crossProduct(other.m_direction) / denominator;
  const double u = offset.crossProduct(m_direction) / denominator;
  if (!inRange(t, paramTolerance(m_direction, tol.equalPoint())) ||
      !other.inRange(u, paramTolerance(other.m_direction, tol.equalPoint())))
    return false;
  point = evalPoint(t);
  return true;
}

void KvGeLinearEnt2d::getSamplePoints(int count, std::vector<KvGePoint2d>& points) const {
  points.clear();
  // Lines and rays leave the list empty, and count - 1 below cannot be zero.
  if (count < 2 || !std::isfinite(m_startParam) || !std::isfinite(m_endParam))
    return;
  for (int i = 0; i < count; ++i)
    points.push_back(evalPoint(m_startParam + (m_endParam - m_startParam) * i / (count - 1)));
}
