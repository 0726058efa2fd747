// Growing, testing and transforming rectangles and boxes.
#include <algorithm>

#include "kvbase/ge/KvGeExtents2d.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"

// Keeps each extents as a minimum and a maximum corner and lets isValidExtents() decide whether it
// holds anything. Growing starts from an empty extents: the first point or extents is taken over
// whole, and later ones only push the corners outwards, axis by axis. An empty operand contains
// nothing and is disjoint from everything. Tolerances widen the tests, not the stored corners.
const KvGeExtents2d KvGeExtents2d::kInvalid;
const KvGeExtents3d KvGeExtents3d::kInvalid;

KvGeExtents2d& KvGeExtents2d::addPoint(const KvGePoint2d& p) {
  // An empty extents must be replaced, not merged. A NaN point stored here leaves it invalid, so
  // the next point replaces it again.
  if (!isValidExtents()) {
    m_min = m_max = p;
    return *this;
  }
  m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y)};
  m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y)};
  return *this;
}

KvGeExtents2d& KvGeExtents2d::addExt(const KvGeExtents2d& e) {
  if (!e.isValidExtents())
    return *this;
  if (!isValidExtents())
    return *this = e;
  addPoint(e.m_min);
  return addPoint(e.m_max);
}

bool KvGeExtents2d::contains(const KvGePoint2d& p, const KvGeTol& tol) const {
  const double t = tol.equalPoint();
  return isValidExtents() && p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t && p.y <= m_max.y + t;
}

// A gap of up to the tolerance still counts as meeting: with tolerance 0.1, a maximum x of 10
// meets a minimum of 10.05 but not one of 10.2.
bool KvGeExtents2d::isDisjoint(const KvGeExtents2d& e, const KvGeTol& tol) const {
  if (!isValidExtents() || !e.isValidExtents())
    return true;
  const double t = tol.equalPoint();
  return e.m_min.x > m_max.x + t || e.m_min.y > m_max.y + t || m_min.x > e.m_max.x + t || m_min.y > e.m_max.y + t;
}

KvGeExtents3d& KvGeExtents3d::addPoint(const KvGePoint3d& p) {
  if (!isValidExtents()) {
    m_min = m_max = p;
    return *this;
  }
  m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z)};
  m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z)};
  return *this;
}

KvGeExtents3d& KvGeExtents3d::addExt(const KvGeExtents3d& e) {
  if (!e.isValidExtents())
    return *this;
  if (!isValidExtents())
    return *this = e;
  addPoint(e.m_min);
  return addPoint(e.m_max);
}

// A negative component shrinks that axis and can empty the box: 0..10 grown by -6 becomes 6..4,
// which is invalid.
KvGeExtents3d& KvGeExtents3d::expandBy(const KvGeVector3d& v) {
  if (isValidExtents()) {
    m_min -= v;
    m_max += v;
  }
  return *this;
}

// The result encloses the transformed box and is usually larger: a 2 by 2 square turned 45 degrees
// needs about 2.83 by 2.83.
KvGeExtents3d& KvGeExtents3d::transformBy(const KvGeMatrix3d& m) {
  if (!isValidExtents())
    return *this;
  KvGeExtents3d box;
  // Each bit of corner picks the maximum on one axis: 5 (binary 101) is maximum x, minimum y,
  // maximum z.
  for (int corner = 0; corner < 8; ++corner) {
    const KvGePoint3d p{(corner & 1) ? m_max.x : m_min.x, (corner & 2) ? m_max.y : m_min.y,
                        (corner & 4) ? m_max.z : m_min.z};
    box.addPoint(m * p);
  }
  return *this = box;
}

bool KvGeExtents3d::contains(const KvGePoint3d& p, const KvGeTol& tol) const {
  const double t = tol.equalPoint();
  return isValidExtents() && p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t && p.y <= m_max.y + t &&
         p.z >= m_min.z - t && p.z <= m_max.z + t;
}

bool KvGeExtents3d::contains(const KvGeExtents3d& e, const KvGeTol& tol) const {
  return e.isValidExtents() && contains(e.m_min, tol) && contains(e.m_max, tol);
}

bool KvGeExtents3d::isDisjoint(const KvGeExtents3d& e, const KvGeTol& tol) const {
  if (!isValidExtents() || !e.isValidExtents())
    return true;
  const double t = tol.equalPoint();
  return e.m_min.x > m_max.x + t || e.m_min.y > m_max.y + t || e.m_min.z > m_max.z + t || m_min.x > e.m_max.x + t ||
         m_min.y > e.m_max.y + t || m_min.z > e.m_max.z + t;
}

bool KvGeExtents3d::intersectWith(const KvGeExtents3d& e, KvGeExtents3d& result) const {
  KvGeExtents3d common({std::max(m_min.x, e.m_min.x), std::max(m_min.y, e.m_min.y), std::max(m_min.z, e.m_min.z)},
                       {std::min(m_max.x, e.m_max.x), std::min(m_max.y, e.m_max.y), std::min(m_max.z, e.m_max.z)});
  // The operands are tested too, because std::max and std::min keep their first argument when the
  // second is NaN, which would hide a NaN in e.
  if (!isValidExtents() || !e.isValidExtents() || !common.isValidExtents()) {
    result.setInvalid();
    return false;
  }
  // Written last, so result may be one of the two operands.
  result = common;
  return true;
}
