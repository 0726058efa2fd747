// Planes: construction, distances and line intersection.
#include "kvbase/ge/KvGePlane.h"

#include <algorithm>
#include <cmath>

#include "kvbase/ge/KvGeLine3d.h"

// Builds planes from a point and normal or from three points, then answers distance and line
// queries from the stored origin and unit normal. Degenerate input becomes a zero normal at
// construction; isOn and intersectWith check isValid for it, whereas getCoefficients and
// distanceTo make no such check and give zeros.
const KvGePlane KvGePlane::kXYPlane;

namespace {

// A zero normal for degenerate input, so that isValid answers false.
KvGeVector3d unitOrZero(const KvGeVector3d& v) {
  const double len = v.length();
  return len > 0.0 && std::isfinite(len) ? v / len : KvGeVector3d();
}

}  // namespace

KvGePlane::KvGePlane(const KvGePoint3d& origin, const KvGeVector3d& normal)
    : m_origin(origin), m_normal(unitOrZero(normal)) {}

KvGePlane::KvGePlane(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c)
    : m_origin(a), m_normal(unitOrZero((b - a).crossProduct(c - a))) {
  // Three points in a line (within the global tolerance relative to their spread) make no plane.
  const double spread = std::max((b - a).length(), (c - a).length());
  // Scaling by the squared spread makes the test independent of size: perpendicular legs of 1000
  // compare 1e6 with 1e-4 at the default tolerance. Three equal points compare 0 with 0, which the
  // <= still catches.
  if ((b - a).crossProduct(c - a).length() <= KvGeContext::gTol.equalVector() * spread * spread)
    m_normal = KvGeVector3d();
}

void KvGePlane::getCoefficients(double& a, double& b, double& c, double& d) const {
  a = m_normal.x;
  b = m_normal.y;
  c = m_normal.z;
  d = -m_normal.dotProduct(m_origin.asVector());
}

double KvGePlane::distanceTo(const KvGePoint3d& p) const { return std::fabs(signedDistanceTo(p)); }

bool KvGePlane::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
  return isValid() && distanceTo(p) <= tol.equalPoint();
}

bool KvGePlane::intersectWith(const KvGeLine3d& line, KvGePoint3d& point, const KvGeTol& tol) const {
  if (!isValid() || line.direction().isZeroLength(tol))
    return false;
  const KvGeVector3d dir = line.direction().normal();
  const double denom = m_normal.dotProduct(dir);
  if (std::fabs(denom) <= tol.equalVector())
    return false;
  // Because dir is a unit vector, t is a distance from pointOnLine, not the line's own parameter.
  const double t = (m_origin - line.pointOnLine()).dotProduct(m_normal) / denom;
  point = line.pointOnLine() + dir * t;
  return true;
}
