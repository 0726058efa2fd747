// An axis-aligned rectangle. The empty rectangle has minimum +1e20 and maximum -1e20, so that adding the first
// point makes it that point.
#pragma once

#include "kvbase/ge/KvGePoint2d.h"

class KvGeExtents2d {
 public:
  static constexpr double kEmptyMin = 1e20;
  static constexpr double kEmptyMax = -1e20;

  constexpr KvGeExtents2d() = default;
  constexpr KvGeExtents2d(const KvGePoint2d& min, const KvGePoint2d& max) : m_min(min), m_max(max) {}
  static const KvGeExtents2d kInvalid;

  const KvGePoint2d& minPoint() const { return m_min; }
  const KvGePoint2d& maxPoint() const { return m_max; }
  void set(const KvGePoint2d& min, const KvGePoint2d& max) {
    m_min = min;
    m_max = max;
  }
  // Back to the empty markers.
  void setInvalid() { *this = KvGeExtents2d(); }
  // Maximum >= minimum on both axes (false for the empty markers and for NaN).
  bool isValidExtents() const { return m_max.x >= m_min.x && m_max.y >= m_min.y; }

  KvGeExtents2d& addPoint(const KvGePoint2d& p);
  KvGeExtents2d& addExt(const KvGeExtents2d& e);
  bool contains(const KvGePoint2d& p, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isDisjoint(const KvGeExtents2d& e, const KvGeTol& tol = KvGeContext::gTol) const;
  KvGePoint2d center() const { return {(m_min.x + m_max.x) / 2, (m_min.y + m_max.y) / 2}; }
  KvGeVector2d diagonal() const { return m_max - m_min; }
  bool isEqualTo(const KvGeExtents2d& e, const KvGeTol& tol = KvGeContext::gTol) const {
    return m_min.isEqualTo(e.m_min, tol) && m_max.isEqualTo(e.m_max, tol);
  }

 private:
  KvGePoint2d m_min{kEmptyMin, kEmptyMin};
  KvGePoint2d m_max{kEmptyMax, kEmptyMax};
};
