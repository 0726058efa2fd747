// The constants and the non-inline operations of points and vectors, and the global tolerance.
#include <algorithm>
#include <cmath>

#include "kvbase/ge/KvGeMatrix2d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"

// Defines the shared constants and the angle, direction and transform operations of points and
// vectors. The direction tests first reject zero-length vectors, then compare products of unit
// vectors with the tolerance, so the lengths of the inputs do not matter. In 3D, transformBy
// relies on the two matrix products at the end; the 2D versions multiply out the matrix entries
// themselves. gTol can be changed and serves as the default argument of the compares, so a new
// value affects later calls that pass no tolerance.
KvGeTol KvGeContext::gTol;

const KvGeVector2d KvGeVector2d::kXAxis{1.0, 0.0};
const KvGeVector2d KvGeVector2d::kYAxis{0.0, 1.0};
const KvGeVector2d KvGeVector2d::kIdentity{0.0, 0.0};
const KvGePoint2d KvGePoint2d::kOrigin{0.0, 0.0};
const KvGeVector3d KvGeVector3d::kXAxis{1.0, 0.0, 0.0};
const KvGeVector3d KvGeVector3d::kYAxis{0.0, 1.0, 0.0};
const KvGeVector3d KvGeVector3d::kZAxis{0.0, 0.0, 1.0};
const KvGeVector3d KvGeVector3d::kIdentity{0.0, 0.0, 0.0};
const KvGePoint3d KvGePoint3d::kOrigin{0.0, 0.0, 0.0};

namespace {

// The angle between two vectors from the cross and dot products, accurate also near 0 and pi (acos is not).
double angleFrom(double cross, double dot) { return std::atan2(std::fabs(cross), dot); }

}  // namespace

KvGeVector3d KvGeContext::gOrthoVector(const KvGeVector3d& normal) {
  constexpr double kArbitraryAxisBound = 1.0 / 64.0;
  const KvGeVector3d n = normal.normal();
  // Near world z, z × n would be at most about 0.022 long and its direction would swing with tiny
  // changes of n, hence the switch to y. For example, (0, 0, 1) gives y × n = (1, 0, 0), and (1,
  // 0, 0) gives z × n = (0, 1, 0).
  const KvGeVector3d axis = (std::fabs(n.x) < kArbitraryAxisBound && std::fabs(n.y) < kArbitraryAxisBound)
                                ? KvGeVector3d::kYAxis.crossProduct(n)
                                : KvGeVector3d::kZAxis.crossProduct(n);
  // The cross product is shorter than 1 unless n is perpendicular to the chosen axis, so it needs
  // normalising. A zero normal comes out as a zero vector.
  return axis.normal();
}

KvGeVector2d KvGeVector2d::normal(const KvGeTol& tol) const {
  const double len = length();
  return len > tol.equalVector() ? *this / len : *this;
}

// The sign of the cross product is dropped, so (1, 0) to (0, -1) gives pi/2, not -pi/2.
double KvGeVector2d::angleTo(const KvGeVector2d& v) const { return angleFrom(crossProduct(v), dotProduct(v)); }

KvGeVector2d& KvGeVector2d::transformBy(const KvGeMatrix2d& m) {
  // Both components are computed from the old x and y before the assignment; assigning x first
  // would spoil y.
  return *this = {m(0, 0) * x + m(0, 1) * y, m(1, 0) * x + m(1, 1) * y};
}

bool KvGeVector2d::isParallelTo(const KvGeVector2d& v, const KvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol))
    return false;
  // The cross product of unit vectors is the sine of the angle between them, so tol acts here as
  // an angle in radians for small values.
  return std::fabs(normal().crossProduct(v.normal())) <= tol.equalVector();
}

bool KvGeVector2d::isCodirectionalTo(const KvGeVector2d& v, const KvGeTol& tol) const {
  // The dot product's sign separates parallel from antiparallel, which isParallelTo accepts alike.
  return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool KvGeVector2d::isPerpendicularTo(const KvGeVector2d& v, const KvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol))
    return false;
  return std::fabs(normal().dotProduct(v.normal())) <= tol.equalVector();
}

KvGePoint2d& KvGePoint2d::transformBy(const KvGeMatrix2d& m) {
  return *this = {m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2)};
}

KvGeVector3d KvGeVector3d::normal(const KvGeTol& tol) const {
  const double len = length();
  return len > tol.equalVector() ? *this / len : *this;
}

double KvGeVector3d::angleTo(const KvGeVector3d& v) const { return angleFrom(crossProduct(v).length(), dotProduct(v)); }

KvGeVector3d KvGeVector3d::perpVector() const { return KvGeContext::gOrthoVector(*this); }

KvGeVector3d& KvGeVector3d::transformBy(const KvGeMatrix3d& m) { return *this = m * *this; }

bool KvGeVector3d::isParallelTo(const KvGeVector3d& v, const KvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol))
    return false;
  return normal().crossProduct(v.normal()).length() <= tol.equalVector();
}

bool KvGeVector3d::isCodirectionalTo(const KvGeVector3d& v, const KvGeTol& tol) const {
  return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool KvGeVector3d::isPerpendicularTo(const KvGeVector3d& v, const KvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol))
    return false;
  return std::fabs(normal().dotProduct(v.normal())) <= tol.equalVector();
}

KvGePoint3d& KvGePoint3d::transformBy(const KvGeMatrix3d& m) { return *this = m * *this; }

KvGePoint3d operator*(const KvGeMatrix3d& m, const KvGePoint3d& p) {
  const double x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
  const double y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
  const double z = m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3);
  // With w = 2, (4, 6, 8) becomes (2, 3, 4). A w of 0 has no finite image, and the undivided
  // coordinates are returned.
  const double w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
  // Affine matrices have w == 1; a perspective one divides through.
  if (w != 1.0 && w != 0.0)
    return {x / w, y / w, z / w};
  return {x, y, z};
}

KvGeVector3d operator*(const KvGeMatrix3d& m, const KvGeVector3d& v) {
  return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
          m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
}
