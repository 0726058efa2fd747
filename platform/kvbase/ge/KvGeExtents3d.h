// An axis-aligned box, stored as six doubles: minimum x, y, z, then maximum x, y, z. The empty box has minimum
// +1e20 and maximum -1e20 on every axis, so that adding the first point makes it that point.
#pragma once

#include "kvbase/ge/KvGePoint3d.h"

class KvGeExtents3d {
 public:
  static constexpr double kEmptyMin = 1e20;
  static constexpr double kEmptyMax = -1e20;

  constexpr KvGeExtents3d() = default;
  constexpr KvGeExtents3d(const KvGePoint3d& min, const KvGePoint3d& max) : m_min(min), m_max(max) {}
  static const KvGeExtents3d kInvalid;

  const KvGePoint3d& minPoint() const { return m_min; }
  const KvGePoint3d& maxPoint() const { return m_max; }
  void set(const KvGePoint3d& min, const KvGePoint3d& max) {
    m_min = min;
    m_max = max;
  }
  void setInvalid() { *this = KvGeExtents3d(); }
  // Maximum >= minimum on all three axes (false for the empty markers and for NaN).
  bool isValidExtents() const { return m_max.x >= m_min.x && m_max.y >= m_min.y && m_max.z >= m_min.z; }

  // An empty box becomes the point; a valid one grows per axis to include it.
  KvGeExtents3d& addPoint(const KvGePoint3d& p);
  // An invalid e changes nothing; an empty box becomes e.
  KvGeExtents3d& addExt(const KvGeExtents3d& e);
  // Grows by v on both sides of each axis (a valid box only).
  KvGeExtents3d& expandBy(const KvGeVector3d& v);
  // The box of the eight transformed corners (an empty box stays empty).
  KvGeExtents3d& transformBy(const KvGeMatrix3d& m);
  bool contains(const KvGePoint3d& p, const KvGeTol& tol = KvGeContext::gTol) const;
  bool contains(const KvGeExtents3d& e, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isDisjoint(const KvGeExtents3d& e, const KvGeTol& tol = KvGeContext::gTol) const;
  // The common part; false and an empty result when the boxes do not meet (touching boxes meet).
  bool intersectWith(const KvGeExtents3d& e, KvGeExtents3d& result) const;
  KvGePoint3d center() const { return {(m_min.x + m_max.x) / 2, (m_min.y + m_max.y) / 2, (m_min.z + m_max.z) / 2}; }
  KvGeVector3d diagonal() const { return m_max - m_min; }
  bool isEqualTo(const KvGeExtents3d& e, const KvGeTol& tol = KvGeContext::gTol) const {
    return m_min.isEqualTo(e.m_min, tol) && m_max.isEqualTo(e.m_max, tol);
  }

 private:
  KvGePoint3d m_min{kEmptyMin, kEmptyMin, kEmptyMin};
  KvGePoint3d m_max{kEmptyMax, kEmptyMax, kEmptyMax};
};
static_assert(sizeof(KvGeExtents3d) == 6 * sizeof(double), "extents are six doubles");
