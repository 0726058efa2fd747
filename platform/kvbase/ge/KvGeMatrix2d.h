// An affine transform of the plane as a 3 x 3 matrix acting on column vectors: p' = M p, with the translation in
// the last column. A product A * B applies B first.
#pragma once

#include "kvbase/ge/KvGePoint2d.h"

class KvGeMatrix2d {
 public:
  constexpr KvGeMatrix2d() : entry{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
  static const KvGeMatrix2d kIdentity;

  double operator()(int row, int column) const { return entry[row][column]; }
  double& operator()(int row, int column) { return entry[row][column]; }
  KvGeMatrix2d operator*(const KvGeMatrix2d& m) const;
  KvGeMatrix2d& preMultBy(const KvGeMatrix2d& left) { return *this = left * *this; }
  KvGeMatrix2d& postMultBy(const KvGeMatrix2d& right) { return *this = *this * right; }

  KvGeMatrix2d& setToIdentity();
  KvGeMatrix2d& setToTranslation(const KvGeVector2d& v);
  // Counter-clockwise by angle (radians) about center.
  KvGeMatrix2d& setToRotation(double angle, const KvGePoint2d& center = KvGePoint2d::kOrigin);
  KvGeMatrix2d& setToScaling(double scale, const KvGePoint2d& center = KvGePoint2d::kOrigin);
  // Maps the unit axes onto xAxis and yAxis and the origin onto origin.
  KvGeMatrix2d& setCoordSystem(const KvGePoint2d& origin, const KvGeVector2d& xAxis, const KvGeVector2d& yAxis);
  KvGeVector2d translation() const { return {entry[0][2], entry[1][2]}; }

  double det() const;
  bool isSingular(const KvGeTol& tol = KvGeContext::gTol) const;
  // The inverse; false (and result untouched) when the matrix is singular.
  bool inverse(KvGeMatrix2d& result) const;
  // The inverse; throws KvError (invalid input) for a singular matrix.
  KvGeMatrix2d inverse() const;
  KvGeMatrix2d& invert() { return *this = inverse(); }
  bool isEqualTo(const KvGeMatrix2d& m, const KvGeTol& tol = KvGeContext::gTol) const;

  double entry[3][3];
};
