// An affine (or projective) transform of space as a 4 x 4 matrix acting on column vectors: p' = M p, with the
// translation in the last column. A product A * B applies B first. Planes and coordinate systems are given by an
// origin and axis vectors in world coordinates.
#pragma once

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeScale3d.h"

class KvGePlane;

class KvGeMatrix3d {
 public:
  constexpr KvGeMatrix3d() : entry{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
  static const KvGeMatrix3d kIdentity;

  double operator()(int row, int column) const { return entry[row][column]; }
  double& operator()(int row, int column) { return entry[row][column]; }
  KvGeMatrix3d operator*(const KvGeMatrix3d& m) const;
  KvGeMatrix3d& operator*=(const KvGeMatrix3d& m) { return postMultBy(m); }
  KvGeMatrix3d& preMultBy(const KvGeMatrix3d& left) { return *this = left * *this; }
  KvGeMatrix3d& postMultBy(const KvGeMatrix3d& right) { return *this = *this * right; }
  KvGeMatrix3d& setToProduct(const KvGeMatrix3d& a, const KvGeMatrix3d& b) { return *this = a * b; }

  KvGeMatrix3d& setToIdentity();
  bool isIdentity(const KvGeTol& tol = KvGeContext::gTol) const { return isEqualTo(kIdentity, tol); }
  KvGeMatrix3d& setToTranslation(const KvGeVector3d& v);
  KvGeMatrix3d& setToScaling(double scale, const KvGePoint3d& center = KvGePoint3d::kOrigin);
  KvGeMatrix3d& setToScaling(const KvGeScale3d& scale, const KvGePoint3d& center = KvGePoint3d::kOrigin);
  // Right-handed rotation by angle (radians) about the axis through center.
  KvGeMatrix3d& setToRotation(double angle, const KvGeVector3d& axis, const KvGePoint3d& center = KvGePoint3d::kOrigin);
  // Reflection in the plane.
  KvGeMatrix3d& setToMirroring(const KvGePlane& plane);
  // Maps the unit axes onto the given axes and the origin onto origin (columns x, y, z, origin).
  KvGeMatrix3d& setCoordSystem(const KvGePoint3d& origin, const KvGeVector3d& xAxis, const KvGeVector3d& yAxis,
                               const KvGeVector3d& zAxis);
  void getCoordSystem(KvGePoint3d& origin, KvGeVector3d& xAxis, KvGeVector3d& yAxis, KvGeVector3d& zAxis) const;
  // Maps the first coordinate system onto the second: a point with coordinates c in the first lands where the
  // point with coordinates c in the second is.
  KvGeMatrix3d& setToAlignCoordSys(const KvGePoint3d& fromOrigin, const KvGeVector3d& fromX, const KvGeVector3d& fromY,
                                   const KvGeVector3d& fromZ, const KvGePoint3d& toOrigin, const KvGeVector3d& toX,
                                   const KvGeVector3d& toY, const KvGeVector3d& toZ);
  // The coordinate system of the plane with this normal through the origin (axes by KvGeContext::gOrthoVector) and
  // its inverse: planeToWorld takes plane coordinates (x, y, elevation) to world, worldToPlane the other way.
  static KvGeMatrix3d planeToWorld(const KvGeVector3d& normal);
  static KvGeMatrix3d worldToPlane(const KvGeVector3d& normal);
  // The same for a plane that need not pass through the origin.
  static KvGeMatrix3d planeToWorld(const KvGePlane& plane);
  static KvGeMatrix3d worldToPlane(const KvGePlane& plane);
  KvGeMatrix3d& setToPlaneToWorld(const KvGeVector3d& normal) { return *this = planeToWorld(normal); }
  KvGeMatrix3d& setToWorldToPlane(const KvGeVector3d& normal) { return *this = worldToPlane(normal); }

  KvGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
  // The largest scale factor of the three axes' images.
  double scale() const;
  double det() const;
  bool isSingular(const KvGeTol& tol = KvGeContext::gTol) const;
  // The inverse; false (and result untouched) when the matrix is singular. Gaussian elimination with partial
  // pivoting; a pivot below tol counts as zero.
  bool inverse(KvGeMatrix3d& result, double tol = 0.0) const;
  // The inverse; throws KvError (invalid input) for a singular matrix.
  KvGeMatrix3d inverse() const;
  KvGeMatrix3d& invert() { return *this = inverse(); }
  KvGeMatrix3d transpose() const;
  bool isEqualTo(const KvGeMatrix3d& m, const KvGeTol& tol = KvGeContext::gTol) const;
  // The three axis images are mutually perpendicular and of one length (rotation, mirror and uniform scale, with
  // any translation); the bottom row is (0, 0, 0, 1).
  bool isUniScaledOrtho(const KvGeTol& tol = KvGeContext::gTol) const;
  // The axis images are mutually perpendicular (scales may differ).
  bool isScaledOrtho(const KvGeTol& tol = KvGeContext::gTol) const;
  bool isPerspective() const;

  double entry[4][4];
};
