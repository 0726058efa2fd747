// An unbounded plane: a point on it and its unit normal. A plane made of three points in a line has a zero normal
// and answers isValid false; its intersections find nothing.
#pragma once

#include "kvbase/ge/KvGePoint3d.h"

class KvGeLine3d;

class KvGePlane {
 public:
  KvGePlane() = default;
  // The normal is normalised.
  KvGePlane(const KvGePoint3d& origin, const KvGeVector3d& normal);
  // Through three points; the normal is (b - a) x (c - a), normalised.
  KvGePlane(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c);
  static const KvGePlane kXYPlane;

  bool isValid() const { return !m_normal.isZeroLength(); }
  const KvGePoint3d& pointOnPlane() const { return m_origin; }
  const KvGeVector3d& normal() const { return m_normal; }
  // The plane as a x + b y + c z + d = 0 with (a, b, c) the unit normal.
  void getCoefficients(double& a, double& b, double& c, double& d) const;

  double signedDistanceTo(const KvGePoint3d& p) const { return (p - m_origin).dotProduct(m_normal); }
  double distanceTo(const KvGePoint3d& p) const;
  bool isOn(const KvGePoint3d& p, const KvGeTol& tol = KvGeContext::gTol) const;
  KvGePoint3d closestPointTo(const KvGePoint3d& p) const { return p - m_normal * signedDistanceTo(p); }
  // The point where the line meets the plane; false when the line is parallel to it (within tol.equalVector()) or
  // the plane is invalid.
  bool intersectWith(const KvGeLine3d& line, KvGePoint3d& point, const KvGeTol& tol = KvGeContext::gTol) const;

 private:
  KvGePoint3d m_origin;
  KvGeVector3d m_normal{0.0, 0.0, 1.0};
};
