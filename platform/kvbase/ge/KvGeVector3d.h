// A direction or displacement in space.
#pragma once

#include <cmath>

#include "kvbase/ge/KvGeTol.h"

class KvGeMatrix3d;

class KvGeVector3d {
 public:
  constexpr KvGeVector3d() = default;
  constexpr KvGeVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  static const KvGeVector3d kXAxis;
  static const KvGeVector3d kYAxis;
  static const KvGeVector3d kZAxis;
  static const KvGeVector3d kIdentity;  // (0, 0, 0)

  KvGeVector3d operator+(const KvGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  KvGeVector3d operator-(const KvGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  KvGeVector3d operator-() const { return {-x, -y, -z}; }
  KvGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  KvGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
  KvGeVector3d& operator+=(const KvGeVector3d& v) { return *this = *this + v; }
  KvGeVector3d& operator-=(const KvGeVector3d& v) { return *this = *this - v; }
  KvGeVector3d& operator*=(double s) { return *this = *this * s; }
  friend KvGeVector3d operator*(double s, const KvGeVector3d& v) { return v * s; }
  bool operator==(const KvGeVector3d& v) const { return x == v.x && y == v.y && z == v.z; }
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

  double dotProduct(const KvGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  KvGeVector3d crossProduct(const KvGeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  double length() const { return std::sqrt(lengthSqrd()); }
  double lengthSqrd() const { return x * x + y * y + z * z; }
  // The unit vector of the same direction; a vector not longer than tol.equalVector() stays as it is.
  KvGeVector3d normal(const KvGeTol& tol = KvGeContext::gTol) const;
  KvGeVector3d& normalize(const KvGeTol& tol = KvGeContext::gTol) { return *this = normal(tol); }
  // The unsigned angle to v, 0 to pi.
  double angleTo(const KvGeVector3d& v) const;
  // A unit vector perpendicular to this one (KvGeContext::gOrthoVector).
  KvGeVector3d perpVector() const;
  KvGeVector3d& transformBy(const KvGeMatrix3d& m);

  bool isZeroLength(const KvGeTol& tol = KvGeContext::gTol) const { return length() <= tol.equalVector(); }
  bool isUnitLength(const KvGeTol& tol = KvGeContext::gTol) const {
    return std::fabs(length() - 1.0) <= tol.equalVector();
  }
  bool isEqualTo(const KvGeVector3d& v, const KvGeTol& tol = KvGeContext::gTol) const {
    return (*this - v).length() <= tol.equalVector();
  }
  // Parallel or antiparallel: the unit vectors' cross product is within tol (false for a zero-length vector).
  bool isParallelTo(const KvGeVector3d& v, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isCodirectionalTo(const KvGeVector3d& v, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isPerpendicularTo(const KvGeVector3d& v, const KvGeTol& tol = KvGeContext::gTol) const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
