// Space transforms: products, the standard transforms, coordinate systems and the inverse.
#include "kvbase/ge/KvGeMatrix3d.h"

#include <cmath>
#include <utility>

#include "kvbase/ge/KvGePlane.h"
#include "kvbase/rx/basics/KvError.h"

// Builds and analyses 4 x 4 transforms that act on column vectors, with the axes in the first
// three columns and the translation in the fourth. The setters reset to identity before filling in
// entries, so nothing of the earlier transform survives. Plane and alignment transforms are
// composed from setCoordSystem() and an inverse or transpose. The elimination in inverse(result,
// tol) also decides isSingular(), while the orthogonality tests read the axes back through
// getCoordSystem().
const KvGeMatrix3d KvGeMatrix3d::kIdentity;
const KvGeScale3d KvGeScale3d::kIdentity;

KvGeMatrix3d KvGeMatrix3d::operator*(const KvGeMatrix3d& m) const {
  KvGeMatrix3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.entry[i][j] = entry[i][0] * m.entry[0][j] + entry[i][1] * m.entry[1][j] + entry[i][2] * m.entry[2][j] +
                      entry[i][3] * m.entry[3][j];
  return r;
}

KvGeMatrix3d& KvGeMatrix3d::setToIdentity() {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      entry[i][j] = i == j ? 1.0 : 0.0;
  return *this;
}

KvGeMatrix3d& KvGeMatrix3d::setToTranslation(const KvGeVector3d& v) {
  setToIdentity();
  entry[0][3] = v.x;
  entry[1][3] = v.y;
  entry[2][3] = v.z;
  return *this;
}

KvGeMatrix3d& KvGeMatrix3d::setToScaling(double scale, const KvGePoint3d& center) {
  return setToScaling(KvGeScale3d(scale), center);
}

KvGeMatrix3d& KvGeMatrix3d::setToScaling(const KvGeScale3d& scale, const KvGePoint3d& center) {
  setToIdentity();
  const double s[3] = {scale.sx, scale.sy, scale.sz};
  for (int i = 0; i < 3; ++i) {
    entry[i][i] = s[i];
    // Keeps center fixed on each axis: factor 2 about 5 stores -5, and 5 * 2 - 5 is 5.
    entry[i][3] = center[i] * (1.0 - s[i]);
  }
  return *this;
}

// The axis may have any non-zero length, since only its direction is used. A quarter turn about z
// gives entry[0][1] = -1 and entry[1][0] = 1, taking x to y.
KvGeMatrix3d& KvGeMatrix3d::setToRotation(double angle, const KvGeVector3d& axis, const KvGePoint3d& center) {
  // Rodrigues' formula for the unit axis (x, y, z).
  const KvGeVector3d u = axis.normal();
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1.0 - c;
  setToIdentity();
  entry[0][0] = t * u.x * u.x + c;
  entry[0][1] = t * u.x * u.y - s * u.z;
  entry[0][2] = t * u.x * u.z + s * u.y;
  entry[1][0] = t * u.x * u.y + s * u.z;
  entry[1][1] = t * u.y * u.y + c;
  entry[1][2] = t * u.y * u.z - s * u.x;
  entry[2][0] = t * u.x * u.z - s * u.y;
  entry[2][1] = t * u.y * u.z + s * u.x;
  entry[2][2] = t * u.z * u.z + c;
  // Must run while the translation column is still zero: it needs the purely rotated center, whose
  // offset from center becomes the translation.
  const KvGeVector3d moved = *this * center.asVector();
  for (int i = 0; i < 3; ++i)
    entry[i][3] = center[i] - moved[i];
  return *this;
}

KvGeMatrix3d& KvGeMatrix3d::setToMirroring(const KvGePlane& plane) {
  // p' = p - 2 n (n . (p - o)).
  const KvGeVector3d n = plane.normal();
  // The signed distance of the plane from the origin along n, which must be a unit vector. For the
  // plane z = 3, d is 3, so z' = 6 - z and a point at 5 goes to 1.
  const double d = n.dotProduct(plane.pointOnPlane().asVector());
  setToIdentity();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      entry[i][j] -= 2.0 * n[i] * n[j];
    entry[i][3] = 2.0 * d * n[i];
  }
  return *this;
}

KvGeMatrix3d& KvGeMatrix3d::setCoordSystem(const KvGePoint3d& origin, const KvGeVector3d& xAxis,
                                           const KvGeVector3d& yAxis, const KvGeVector3d& zAxis) {
  setToIdentity();
  for (int i = 0; i < 3; ++i) {
    entry[i][0] = xAxis[i];
    entry[i][1] = yAxis[i];
    entry[i][2] = zAxis[i];
    entry[i][3] = origin[i];
  }
  return *this;
}

// The axes come back with their scale, not normalised, and the bottom row is not reported.
void KvGeMatrix3d::getCoordSystem(KvGePoint3d& origin, KvGeVector3d& xAxis, KvGeVector3d& yAxis,
                                  KvGeVector3d& zAxis) const {
  xAxis = {entry[0][0], entry[1][0], entry[2][0]};
  yAxis = {entry[0][1], entry[1][1], entry[2][1]};
  zAxis = {entry[0][2], entry[1][2], entry[2][2]};
  origin = {entry[0][3], entry[1][3], entry[2][3]};
}

KvGeMatrix3d& KvGeMatrix3d::setToAlignCoordSys(const KvGePoint3d& fromOrigin, const KvGeVector3d& fromX,
                                               const KvGeVector3d& fromY, const KvGeVector3d& fromZ,
                                               const KvGePoint3d& toOrigin, const KvGeVector3d& toX,
                                               const KvGeVector3d& toY, const KvGeVector3d& toZ) {
  KvGeMatrix3d from;
  from.setCoordSystem(fromOrigin, fromX, fromY, fromZ);
  KvGeMatrix3d to;
  to.setCoordSystem(toOrigin, toX, toY, toZ);
  // The right factor applies first: world coordinates become coordinates in the source system,
  // which the target system then places. Linearly dependent source axes make inverse() throw
  // before this matrix is changed.
  return *this = to * from.inverse();
}

KvGeMatrix3d KvGeMatrix3d::planeToWorld(const KvGeVector3d& normal) {
  const KvGeVector3d z = normal.normal();
  const KvGeVector3d x = KvGeContext::gOrthoVector(z);
  // z cross x, in this order, makes the system right-handed.
  const KvGeVector3d y = z.crossProduct(x).normal();
  KvGeMatrix3d m;
  return m.setCoordSystem(KvGePoint3d::kOrigin, x, y, z);
}

// Valid only because this overload has no translation; a transpose would move one into the bottom
// row.
KvGeMatrix3d KvGeMatrix3d::worldToPlane(const KvGeVector3d& normal) {
  // The plane system is orthonormal, so its inverse is its transpose.
  return planeToWorld(normal).transpose();
}

KvGeMatrix3d KvGeMatrix3d::planeToWorld(const KvGePlane& plane) {
  KvGeMatrix3d m = planeToWorld(plane.normal());
  // The plane's own origin is the point of it nearest to the world origin, so elevation 0 lies in the plane.
  const KvGePoint3d origin = plane.closestPointTo(KvGePoint3d::kOrigin);
  // The rotation built from the normal has no translation, so the origin can be stored directly.
  // For the plane z = 5 it is (0, 0, 5).
  m.entry[0][3] = origin.x;
  m.entry[1][3] = origin.y;
  m.entry[2][3] = origin.z;
  return m;
}

// Includes the plane's origin, so it needs a real inverse, not the transpose used for a bare
// normal.
KvGeMatrix3d KvGeMatrix3d::worldToPlane(const KvGePlane& plane) { return planeToWorld(plane).inverse(); }

// The greatest stretch among the three axes: factors 1, 2 and 3 answer 3. Translation does not
// count.
double KvGeMatrix3d::scale() const {
  double largest = 0.0;
  for (int j = 0; j < 3; ++j) {
    const double len = KvGeVector3d(entry[0][j], entry[1][j], entry[2][j]).length();
    largest = len > largest ? len : largest;
  }
  return largest;
}

double KvGeMatrix3d::det() const {
  // Expansion along the rows' 2 x 2 minors (Laplace), exact for small integer entries.
  const auto& m = entry;
  const double s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  const double s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  const double s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  const double s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  const double s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  const double s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  const double c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  const double c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  const double c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  const double c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  const double c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  const double c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  // The s terms are minors of the upper two rows, the c terms of the lower two. With the bottom
  // row 0 0 0 1 this reduces to the determinant of the upper 3 x 3 part, whatever the translation.
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

bool KvGeMatrix3d::isSingular(const KvGeTol& tol) const {
  KvGeMatrix3d unused;
  return !inverse(unused, tol.equalVector());
}

// Gauss-Jordan elimination: the row operations that turn a into the identity turn inv from the
// identity into the inverse. On failure result is left untouched.
bool KvGeMatrix3d::inverse(KvGeMatrix3d& result, double tol) const {
  double a[4][4];
  double inv[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = entry[i][j];
      inv[i][j] = i == j ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    // Taking the largest remaining entry limits rounding errors and gets past zeros on the
    // diagonal, as in a quarter turn about z, where entry[0][0] is 0.
    int pivot = col;
    for (int row = col + 1; row < 4; ++row)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
        pivot = row;
    const double p = a[pivot][col];
    // Written as a negated comparison so that NaN fails too.
    if (!(std::fabs(p) > tol) || !std::isfinite(p))
      return false;
    if (pivot != col) {
      std::swap(a[pivot], a[col]);
      // Both halves must take the same row swap, or inv would no longer match a.
      std::swap(inv[pivot], inv[col]);
    }
    for (int j = 0; j < 4; ++j) {
      a[col][j] /= p;
      inv[col][j] /= p;
    }
    for (int row = 0; row < 4; ++row) {
      if (row == col || a[row][col] == 0.0)
        continue;
      // Copied first, because the loop below overwrites a[row][col] with zero. Rows above the
      // pivot are cleared as well, so no back substitution follows.
      const double f = a[row][col];
      for (int j = 0; j < 4; ++j) {
        a[row][j] -= f * a[col][j];
        inv[row][j] -= f * inv[col][j];
      }
    }
  }
  // The input was copied into a, so result may be this matrix.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      result.entry[i][j] = inv[i][j];
  return true;
}

KvGeMatrix3d KvGeMatrix3d::inverse() const {
  KvGeMatrix3d r;
  if (!inverse(r))
    throw KvError(Kvix::eInvalidInput, "singular matrix has no inverse");
  return r;
}

KvGeMatrix3d KvGeMatrix3d::transpose() const {
  KvGeMatrix3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.entry[i][j] = entry[j][i];
  return r;
}

bool KvGeMatrix3d::isEqualTo(const KvGeMatrix3d& m, const KvGeTol& tol) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(entry[i][j] - m.entry[i][j]) <= tol.equalVector()))
        return false;
  return true;
}

// Compared exactly, without tolerance, since the setters write the bottom row as literal 0 0 0 1.
bool KvGeMatrix3d::isPerspective() const {
  return entry[3][0] != 0.0 || entry[3][1] != 0.0 || entry[3][2] != 0.0 || entry[3][3] != 1.0;
}

// Accepts different scales per axis and mirrored systems; only zero axes, skew and perspective are
// refused.
bool KvGeMatrix3d::isScaledOrtho(const KvGeTol& tol) const {
  if (isPerspective())
    return false;
  KvGePoint3d origin;
  KvGeVector3d x, y, z;
  getCoordSystem(origin, x, y, z);
  if (x.isZeroLength(tol) || y.isZeroLength(tol) || z.isZeroLength(tol))
    return false;
  return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) && z.isPerpendicularTo(x, tol);
}

bool KvGeMatrix3d::isUniScaledOrtho(const KvGeTol& tol) const {
  if (!isScaledOrtho(tol))
    return false;
  KvGePoint3d origin;
  KvGeVector3d x, y, z;
  getCoordSystem(origin, x, y, z);
  const double lx = x.length();
  // Lengths compared relative to the scale, so that tiny and huge uniform scales both pass.
  const double bound = tol.equalVector() * (lx > 1.0 ? lx : 1.0);
  // With tolerance 1e-6 and an x length of 1000 the lengths may differ by 0.001; for lengths up to
  // 1 the bound stays 1e-6.
  return std::fabs(y.length() - lx) <= bound && std::fabs(z.length() - lx) <= bound;
}

// A zero factor stays zero instead of becoming infinite, so on that axis the result does not undo
// the scale.
KvGeScale3d KvGeScale3d::inverse() const {
  auto reciprocal = [](double f) { return f == 0.0 ? 0.0 : 1.0 / f; };
  return {reciprocal(sx), reciprocal(sy), reciprocal(sz)};
}

// Compares neighbours with an absolute tolerance, so sx and sz may differ by up to twice tol.
// Signs count: 1, 1, -1 is not proportional.
bool KvGeScale3d::isProportional(double tol) const { return std::fabs(sx - sy) <= tol && std::fabs(sy - sz) <= tol; }

KvGeMatrix3d KvGeScale3d::matrix() const {
  KvGeMatrix3d m;
  return m.setToScaling(*this);
}
