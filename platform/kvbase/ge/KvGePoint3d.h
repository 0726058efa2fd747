// A position in space.
#pragma once

#include "kvbase/ge/KvGeVector3d.h"

// Holds a position whose arithmetic gives a vector for the difference of two points and a point
// for a point moved by a vector. Distances come from that difference, and transformBy goes through
// the matrix product for points declared after the class.
class KvGePoint2d;

class KvGePoint3d {
 public:
  constexpr KvGePoint3d() = default;
  constexpr KvGePoint3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  static const KvGePoint3d kOrigin;

  KvGePoint3d operator+(const KvGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  KvGePoint3d operator-(const KvGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  KvGeVector3d operator-(const KvGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  KvGePoint3d& operator+=(const KvGeVector3d& v) { return *this = *this + v; }
  KvGePoint3d& operator-=(const KvGeVector3d& v) { return *this = *this - v; }
  bool operator==(const KvGePoint3d& p) const { return x == p.x && y == p.y && z == p.z; }
  // An index other than 0 or 1 answers z.
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

  KvGeVector3d asVector() const { return {x, y, z}; }
  double distanceTo(const KvGePoint3d& p) const { return (*this - p).length(); }
  // The point transformed as a position (the matrix's translation applies).
  KvGePoint3d& transformBy(const KvGeMatrix3d& m);
  bool isEqualTo(const KvGePoint3d& p, const KvGeTol& tol = KvGeContext::gTol) const {
    return distanceTo(p) <= tol.equalPoint();
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

KvGePoint3d operator*(const KvGeMatrix3d& m, const KvGePoint3d& p);
// Leaves out the translation: a matrix that moves by (5, 0, 0) takes the point (1, 0, 0) to (6, 0,
// 0) but keeps the vector (1, 0, 0).
KvGeVector3d operator*(const KvGeMatrix3d& m, const KvGeVector3d& v);
