/*
 * Turns world points and vectors into pixels, one at a time or in batches. The base class builds
 * its integer and batch conversions on the virtual toPixel and vectorToPixel, so a map need only
 * supply those two and getMatrix. The linear map replaces several of them with direct arithmetic,
 * which must keep giving the same pixels as the general path. Set a map's coefficients before
 * converting; the conversions themselves change no state.
 */
#include "metafile/base/KvMfPlayerTrans.h"

#include <cmath>

namespace KvMfTransOpt2d {

KvddPoint KvMfPlayerTrans::toPixelInt(const KvGePoint3d& point) const {
  const KvddPointD pixel = toPixel(point);
  return {kvMfRoundPixel(pixel.x), kvMfRoundPixel(pixel.y)};
}

KvddPoint KvMfPlayerTrans::vectorToPixelInt(const KvGeVector3d& vector) const {
  const KvddPointD pixel = vectorToPixel(vector);
  return {kvMfRoundPixel(pixel.x), kvMfRoundPixel(pixel.y)};
}

// The integer is stored before the range test, so the first point outside is still written, held
// at the limit. For x values 5, 3e9 and 7 (y in range), pixels receives 5 and 2147483547, its
// third entry stays unwritten, doublePixels receives all three, and the answer is true. After
// true, a caller must therefore use the doubles.
bool KvMfPlayerTrans::toPixelsChecked(int32_t count, const KvGePoint3d* points, KvddPoint* pixels,
                                      KvddPointD* doublePixels) const {
  bool left = false;
  for (int32_t i = 0; i < count; ++i) {
    const KvddPointD pixel = toPixel(points[i]);
    doublePixels[i] = pixel;
    if (left)
      continue;
    pixels[i] = {kvMfRoundPixel(pixel.x), kvMfRoundPixel(pixel.y)};
    left = kvMfOutOfPixelRange(pixel.x) || kvMfOutOfPixelRange(pixel.y);
  }
  return left;
}

KvddPointD* KvMfPlayerTrans::toPixels(int32_t count, const KvGePoint3d* points, KvddPointD* out) const {
  for (int32_t i = 0; i < count; ++i)
    out[i] = toPixel(points[i]);
  return out;
}

KvddPoint* KvMfPlayerTrans::toPixelsInt(int32_t count, const KvGePoint3d* points, KvddPoint* out) const {
  for (int32_t i = 0; i < count; ++i)
    out[i] = toPixelInt(points[i]);
  return out;
}

// A vector out of range ends only the testing; the remaining vectors are still converted, so out
// is complete whatever the answer.
bool KvMfPlayerTrans::vectorsToPixelsChecked(int32_t count, const KvGeVector3d* vectors, KvddPointD* out) const {
  bool left = false;
  for (int32_t i = 0; i < count; ++i) {
    out[i] = vectorToPixel(vectors[i]);
    left = left || kvMfOutOfPixelRange(out[i].x) || kvMfOutOfPixelRange(out[i].y);
  }
  return left;
}

KvddPoint* KvMfPlayerTrans::vectorsToPixelsInt(int32_t count, const KvGeVector3d* vectors, KvddPoint* out) const {
  for (int32_t i = 0; i < count; ++i)
    out[i] = vectorToPixelInt(vectors[i]);
  return out;
}

void KvMfLinearTrans::set(double tx, double ty, double sx, double sy) {
  m_tx = tx;
  m_ty = ty;
  m_sx = sx;
  m_sy = sy;
}

// Starting from identity clears whatever the caller's matrix held and passes z through unchanged,
// although the map itself ignores z.
bool KvMfLinearTrans::getMatrix(KvGeMatrix3d& matrix) const {
  matrix = KvGeMatrix3d::kIdentity;
  matrix(0, 0) = m_sx;
  matrix(0, 3) = m_tx;
  matrix(1, 1) = m_sy;
  matrix(1, 3) = m_ty;
  return true;
}

KvddPoint KvMfLinearTrans::toPixelInt(const KvGePoint3d& point) const {
  return {kvMfRoundPixel(m_sx * point.x + m_tx), kvMfRoundPixel(m_sy * point.y + m_ty)};
}

// The batch loops take four points a pass, so that the compiler keeps the scale and offset in registers and
// interleaves the independent multiplications.
KvddPointD* KvMfLinearTrans::toPixels(int32_t count, const KvGePoint3d* points, KvddPointD* out) const {
  int32_t i = 0;
  // For 10 points the passes start at 0 and 4, and the loop below converts points 8 and 9. A count
  // of zero or less writes nothing.
  for (; i + 4 <= count; i += 4) {
    out[i] = {m_sx * points[i].x + m_tx, m_sy * points[i].y + m_ty};
    out[i + 1] = {m_sx * points[i + 1].x + m_tx, m_sy * points[i + 1].y + m_ty};
    out[i + 2] = {m_sx * points[i + 2].x + m_tx, m_sy * points[i + 2].y + m_ty};
    out[i + 3] = {m_sx * points[i + 3].x + m_tx, m_sy * points[i + 3].y + m_ty};
  }
  for (; i < count; ++i)
    out[i] = {m_sx * points[i].x + m_tx, m_sy * points[i].y + m_ty};
  return out;
}

KvddPoint* KvMfLinearTrans::toPixelsInt(int32_t count, const KvGePoint3d* points, KvddPoint* out) const {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    out[i] = toPixelInt(points[i]);
    out[i + 1] = toPixelInt(points[i + 1]);
    out[i + 2] = toPixelInt(points[i + 2]);
    out[i + 3] = toPixelInt(points[i + 3]);
  }
  for (; i < count; ++i)
    out[i] = toPixelInt(points[i]);
  return out;
}

// Offsets are left out because a vector is a difference of two points: with scale 2, an x of 3
// becomes 6 wherever the view is panned.
KvddPoint* KvMfLinearTrans::vectorsToPixelsInt(int32_t count, const KvGeVector3d* vectors, KvddPoint* out) const {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    for (int32_t k = 0; k < 4; ++k)
      out[i + k] = {kvMfRoundPixel(m_sx * vectors[i + k].x), kvMfRoundPixel(m_sy * vectors[i + k].y)};
  }
  for (; i < count; ++i)
    out[i] = {kvMfRoundPixel(m_sx * vectors[i].x), kvMfRoundPixel(m_sy * vectors[i].y)};
  return out;
}

// Arguments come row by row with each row's offset last, whereas the linear map's set takes its
// offsets first.
void KvMfMatrix2dTrans::set(double a, double b, double tx, double c, double d, double ty) {
  m_a = a;
  m_b = b;
  m_tx = tx;
  m_c = c;
  m_d = d;
  m_ty = ty;
}

bool KvMfMatrix2dTrans::getMatrix(KvGeMatrix3d& matrix) const {
  matrix = KvGeMatrix3d::kIdentity;
  matrix(0, 0) = m_a;
  matrix(0, 1) = m_b;
  matrix(0, 3) = m_tx;
  matrix(1, 0) = m_c;
  matrix(1, 1) = m_d;
  matrix(1, 3) = m_ty;
  return true;
}

// The perspective map inherits this, so its bottom row, needed for w, is part of the answer.
bool KvMfMatrix3dTrans::getMatrix(KvGeMatrix3d& matrix) const {
  matrix = m_matrix;
  return true;
}

KvddPointD KvMfMatrix3dTrans::toPixel(const KvGePoint3d& p) const {
  const KvGeMatrix3d& m = m_matrix;
  return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
          m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3)};
}

// Column 3 holds the translation and is skipped, as vectors must not move with the view.
KvddPointD KvMfMatrix3dTrans::vectorToPixel(const KvGeVector3d& v) const {
  const KvGeMatrix3d& m = m_matrix;
  return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z};
}

KvddPointD KvMfMatrix3dDividerTrans::toPixel(const KvGePoint3d& p) const {
  KvddPointD pixel = KvMfMatrix3dTrans::toPixel(p);
  const KvGeMatrix3d& m = m_matrix;
  // The bottom row gives the divisor: an undivided x of 100 with w = 2 lands on pixel 50. The test
  // uses the magnitude, so a negative w divides too and flips the signs; only a w near zero, which
  // would give huge or infinite pixels, is passed over.
  const double w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
  if (std::fabs(w) > 1e-10) {
    const double inverse = 1.0 / w;
    pixel.x *= inverse;
    pixel.y *= inverse;
  }
  return pixel;
}

KvddPoint KvMfMatrix3dDividerTrans::toPixelInt(const KvGePoint3d& p) const {
  const KvddPointD pixel = toPixel(p);
  return {kvMfRoundPixel(pixel.x), kvMfRoundPixel(pixel.y)};
}

}  // namespace KvMfTransOpt2d
