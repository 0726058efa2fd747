// Plane transforms.
#include "kvbase/ge/KvGeMatrix2d.h"

#include <cmath>

#include "kvbase/rx/basics/KvError.h"

// Builds and combines 3 x 3 plane transforms. The setters start from setToIdentity(), which clears
// whatever the matrix held and restores the bottom row 0 0 1, then fill in their own entries and
// return *this for chaining. Products and inverses are built in a separate matrix, so an operand
// can also be the destination.
const KvGeMatrix2d KvGeMatrix2d::kIdentity;

KvGeMatrix2d KvGeMatrix2d::operator*(const KvGeMatrix2d& m) const {
  KvGeMatrix2d r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.entry[i][j] = entry[i][0] * m.entry[0][j] + entry[i][1] * m.entry[1][j] + entry[i][2] * m.entry[2][j];
  return r;
}

KvGeMatrix2d& KvGeMatrix2d::setToIdentity() {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      entry[i][j] = i == j ? 1.0 : 0.0;
  return *this;
}

KvGeMatrix2d& KvGeMatrix2d::setToTranslation(const KvGeVector2d& v) {
  setToIdentity();
  entry[0][2] = v.x;
  entry[1][2] = v.y;
  return *this;
}

// A quarter turn about (1, 0) has c = 0 and s = 1, giving the translation (1, -1); the point (2,
// 0) then lands on (1, 1).
KvGeMatrix2d& KvGeMatrix2d::setToRotation(double angle, const KvGePoint2d& center) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  setToIdentity();
  entry[0][0] = c;
  entry[0][1] = -s;
  entry[1][0] = s;
  entry[1][1] = c;
  // Rotating about center: the center stays where it is.
  entry[0][2] = center.x - (c * center.x - s * center.y);
  entry[1][2] = center.y - (s * center.x + c * center.y);
  return *this;
}

KvGeMatrix2d& KvGeMatrix2d::setToScaling(double scale, const KvGePoint2d& center) {
  setToIdentity();
  entry[0][0] = entry[1][1] = scale;
  // Cancels the shift that scaling gives the center: scale 3 about x = 2 stores -4, and 2 * 3 - 4
  // is 2 again.
  entry[0][2] = center.x * (1.0 - scale);
  entry[1][2] = center.y * (1.0 - scale);
  return *this;
}

KvGeMatrix2d& KvGeMatrix2d::setCoordSystem(const KvGePoint2d& origin, const KvGeVector2d& xAxis,
                                           const KvGeVector2d& yAxis) {
  setToIdentity();
  // The axes become columns exactly as given; parallel or zero axes make the matrix singular.
  entry[0][0] = xAxis.x;
  entry[1][0] = xAxis.y;
  entry[0][1] = yAxis.x;
  entry[1][1] = yAxis.y;
  entry[0][2] = origin.x;
  entry[1][2] = origin.y;
  return *this;
}

double KvGeMatrix2d::det() const {
  const auto& e = entry;
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// An absolute bound on the determinant, stricter than inverse(), which refuses only a zero or
// non-finite one. A small uniform scale of 0.001 has determinant 0.000001.
bool KvGeMatrix2d::isSingular(const KvGeTol& tol) const { return std::fabs(det()) <= tol.equalVector(); }

bool KvGeMatrix2d::inverse(KvGeMatrix2d& result) const {
  const double d = det();
  if (d == 0.0 || !std::isfinite(d))
    return false;
  const auto& e = entry;
  KvGeMatrix2d r;
  // Adjugate over determinant: each entry is the cofactor of the transposed position, hence the
  // swapped indices.
  r.entry[0][0] = (e[1][1] * e[2][2] - e[1][2] * e[2][1]) / d;
  r.entry[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) / d;
  r.entry[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) / d;
  r.entry[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) / d;
  r.entry[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) / d;
  r.entry[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) / d;
  r.entry[2][0] = (e[1][0] * e[2][1] - e[1][1] * e[2][0]) / d;
  r.entry[2][1] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) / d;
  r.entry[2][2] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / d;
  // Assigned only after all entries are read, so result may be this matrix itself.
  result = r;
  return true;
}

KvGeMatrix2d KvGeMatrix2d::inverse() const {
  KvGeMatrix2d r;
  if (!inverse(r))
    throw KvError(Kvix::eInvalidInput, "singular matrix has no inverse");
  return r;
}

bool KvGeMatrix2d::isEqualTo(const KvGeMatrix2d& m, const KvGeTol& tol) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(entry[i][j] - m.entry[i][j]) > tol.equalVector())
        return false;
  return true;
}
