// A direction or displacement in the plane.
#pragma once

#include <cmath>

#include "kvbase/ge/KvGeTol.h"

class KvGeMatrix2d;

class KvGeVector2d {
 public:
  constexpr KvGeVector2d() = default;
  constexpr KvGeVector2d(double x_, double y_) : x(x_), y(y_) {}

  static const KvGeVector2d kXAxis;
  static const KvGeVector2d kYAxis;
  // The vector that changes nothing when added: (0, 0), e.g. a view offset of none.
  static const KvGeVector2d kIdentity;

  KvGeVector2d operator+(const KvGeVector2d& v) const { return {x + v.x, y + v.y}; }
  KvGeVector2d operator-(const KvGeVector2d& v) const { return {x - v.x, y - v.y}; }
  KvGeVector2d operator-() const { return {-x, -y}; }
  KvGeVector2d operator*(double s) const { return {x * s, y * s}; }
  KvGeVector2d operator/(double s) const { return {x / s, y / s}; }
  KvGeVector2d& operator+=(const KvGeVector2d& v) { return *this = *this + v; }
  KvGeVector2d& operator-=(const KvGeVector2d& v) { return *this = *this - v; }
  KvGeVector2d& operator*=(double s) { return *this = *this * s; }
  friend KvGeVector2d operator*(double s, const KvGeVector2d& v) { return v * s; }
  bool operator==(const KvGeVector2d& v) const { return x == v.x && y == v.y; }

  double dotProduct(const KvGeVector2d& v) const { return x * v.x + y * v.y; }
  // The z component of the 3D cross product: positive when v lies counter-clockwise of this vector.
  double crossProduct(const KvGeVector2d& v) const { return x * v.y - y * v.x; }
  double length() const { return std::hypot(x, y); }
  double lengthSqrd() const { return x * x + y * y; }
  // Rotated by +90 degrees.
  KvGeVector2d perpVector() const { return {-y, x}; }
  // The unit vector of the same direction; a vector not longer than tol.equalVector() stays as it is.
  KvGeVector2d normal(const KvGeTol& tol = KvGeContext::gTol) const;
  KvGeVector2d& normalize(const KvGeTol& tol = KvGeContext::gTol) { return *this = normal(tol); }
  // The unsigned angle to v, 0 to pi.
  double angleTo(const KvGeVector2d& v) const;
  KvGeVector2d& transformBy(const KvGeMatrix2d& m);

  bool isZeroLength(const KvGeTol& tol = KvGeContext::gTol) const { return length() <= tol.equalVector(); }
  bool isEqualTo(const KvGeVector2d& v, const KvGeTol& tol = KvGeContext::gTol) const {
    return (*this - v).length() <= tol.equalVector();
  }
  // Parallel or antiparallel (false when either vector has zero length).
  bool isParallelTo(const KvGeVector2d& v, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isCodirectionalTo(const KvGeVector2d& v, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isPerpendicularTo(const KvGeVector2d& v, const KvGeTol& tol = KvGeContext::gTol) const;

  double x = 0.0;
  double y = 0.0;
};
