// A position in the plane.
#pragma once

#include "kvbase/ge/KvGeVector2d.h"

// Keeps positions apart from displacements: the difference of two points is a vector, a point plus
// or minus a vector is a point, and no operator adds two points.
class KvGePoint2d {
 public:
  constexpr KvGePoint2d() = default;
  constexpr KvGePoint2d(double x_, double y_) : x(x_), y(y_) {}

  static const KvGePoint2d kOrigin;

  KvGePoint2d operator+(const KvGeVector2d& v) const { return {x + v.x, y + v.y}; }
  KvGePoint2d operator-(const KvGeVector2d& v) const { return {x - v.x, y - v.y}; }
  KvGeVector2d operator-(const KvGePoint2d& p) const { return {x - p.x, y - p.y}; }
  KvGePoint2d& operator+=(const KvGeVector2d& v) { return *this = *this + v; }
  KvGePoint2d& operator-=(const KvGeVector2d& v) { return *this = *this - v; }
  // Exact compare, so coordinates 0.1 + 0.2 and 0.3 differ here, while isEqualTo accepts points up
  // to tol.equalPoint() apart.
  bool operator==(const KvGePoint2d& p) const { return x == p.x && y == p.y; }

  KvGeVector2d asVector() const { return {x, y}; }
  double distanceTo(const KvGePoint2d& p) const { return (*this - p).length(); }
  KvGePoint2d& transformBy(const KvGeMatrix2d& m);
  bool isEqualTo(const KvGePoint2d& p, const KvGeTol& tol = KvGeContext::gTol) const {
    return distanceTo(p) <= tol.equalPoint();
  }

  double x = 0.0;
  double y = 0.0;
};
