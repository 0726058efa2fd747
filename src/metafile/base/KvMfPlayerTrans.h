// The world-to-pixel maps of the two-dimensional metafile. Every point that a record, the record player or the
// processor sends towards the device goes through the active one of four classes, the cheapest that reproduces the
// view's world-to-screen matrix exactly in x and y: a scale and offset per axis, a 2D affine map, the first two
// rows of a 3D matrix, or a 3D matrix with perspective division.
//
// Points and vectors are three doubles each (z reaches only the 3D classes); pixels are (x, y) pairs. Integer
// pixels are rounded to the nearest integer, ties to even; they are exact for coordinates within +-2^31, and the
// checked conversions report coordinates beyond +-kKvMfPixelRangeLimit.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixels/render/KvddSurfaceRender.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/rx/KvRxObject.h"

// The largest pixel coordinate the 32-bit pixel paths accept: 2^31 - 1 - 100.
inline constexpr double kKvMfPixelRangeLimit = 2147483547.0;

// Adding 1.5 * 2^52 leaves the nearest integer (ties to even, the default rounding mode) in the low 32 bits of the
// sum's bit pattern, for every value whose magnitude is below 2^31.
inline int32_t kvMfRoundPixel(double value) {
  // Beyond the pixel range the low 32 bits would wrap around to the far side of the screen: held at its edge.
  if (value > kKvMfPixelRangeLimit)
    value = kKvMfPixelRangeLimit;
  else if (value < -kKvMfPixelRangeLimit)
    value = -kKvMfPixelRangeLimit;
  const double shifted = value + 6755399441055744.0;
  uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

inline bool kvMfOutOfPixelRange(double value) { return value > kKvMfPixelRangeLimit || value < -kKvMfPixelRangeLimit; }

namespace KvMfTransOpt2d {

class KvMfPlayerTrans {
 public:
  virtual bool getMatrix(KvGeMatrix3d& matrix) const = 0;
  virtual KvddPointD toPixel(const KvGePoint3d& point) const = 0;
  virtual KvddPoint toPixelInt(const KvGePoint3d& point) const;
  virtual KvddPointD vectorToPixel(const KvGeVector3d& vector) const = 0;
  virtual KvddPoint vectorToPixelInt(const KvGeVector3d& vector) const;
  // Doubles for every point; integers up to and including the first point that leaves the pixel range. Answers
  // whether one did.
  virtual bool toPixelsChecked(int32_t count, const KvGePoint3d* points, KvddPoint* pixels,
                               KvddPointD* doublePixels) const;
  virtual KvddPointD* toPixels(int32_t count, const KvGePoint3d* points, KvddPointD* out) const;
  virtual KvddPoint* toPixelsInt(int32_t count, const KvGePoint3d* points, KvddPoint* out) const;
  // Answers whether any coordinate left the pixel range.
  virtual bool vectorsToPixelsChecked(int32_t count, const KvGeVector3d* vectors, KvddPointD* out) const;
  virtual KvddPoint* vectorsToPixelsInt(int32_t count, const KvGeVector3d* vectors, KvddPoint* out) const;

 protected:
  ~KvMfPlayerTrans() = default;
};

// (sx x + tx, sy y + ty): plan views without rotation.
class KvMfLinearTrans final : public KvMfPlayerTrans {
 public:
  void set(double tx, double ty, double sx, double sy);
  bool getMatrix(KvGeMatrix3d& matrix) const override;
  KvddPointD toPixel(const KvGePoint3d& point) const override { return {m_sx * point.x + m_tx, m_sy * point.y + m_ty}; }
  KvddPoint toPixelInt(const KvGePoint3d& point) const override;
  KvddPointD vectorToPixel(const KvGeVector3d& vector) const override { return {m_sx * vector.x, m_sy * vector.y}; }
  KvddPointD* toPixels(int32_t count, const KvGePoint3d* points, KvddPointD* out) const override;
  KvddPoint* toPixelsInt(int32_t count, const KvGePoint3d* points, KvddPoint* out) const override;
  KvddPoint* vectorsToPixelsInt(int32_t count, const KvGeVector3d* vectors, KvddPoint* out) const override;

 private:
  double m_tx = 0.0;
  double m_ty = 0.0;
  double m_sx = 1.0;
  double m_sy = 1.0;
};

// (a x + b y + tx, c x + d y + ty): rotated plan views.
class KvMfMatrix2dTrans final : public KvMfPlayerTrans {
 public:
  void set(double a, double b, double tx, double c, double d, double ty);
  bool getMatrix(KvGeMatrix3d& matrix) const override;
  KvddPointD toPixel(const KvGePoint3d& p) const override {
    return {m_a * p.x + m_b * p.y + m_tx, m_c * p.x + m_d * p.y + m_ty};
  }
  KvddPointD vectorToPixel(const KvGeVector3d& v) const override {
    return {m_a * v.x + m_b * v.y, m_c * v.x + m_d * v.y};
  }

 private:
  double m_a = 1.0, m_b = 0.0, m_tx = 0.0;
  double m_c = 0.0, m_d = 1.0, m_ty = 0.0;
};

// The first two rows of a 4x4 matrix: parallel views where z reaches the screen.
class KvMfMatrix3dTrans : public KvMfPlayerTrans {
 public:
  void setMatrix(const KvGeMatrix3d& matrix) { m_matrix = matrix; }
  bool getMatrix(KvGeMatrix3d& matrix) const override;
  KvddPointD toPixel(const KvGePoint3d& point) const override;
  KvddPointD vectorToPixel(const KvGeVector3d& vector) const override;

 protected:
  KvGeMatrix3d m_matrix;
};

// A perspective matrix: every point conversion, double and integer alike, divides by w (and leaves a point
// undivided when w is within 1e-10 of 0), so that the double path and the range checks see the pixels that the
// integer path draws. Vectors have no w and are those of the undivided matrix.
class KvMfMatrix3dDividerTrans final : public KvMfMatrix3dTrans {
 public:
  KvddPointD toPixel(const KvGePoint3d& point) const override;
  KvddPoint toPixelInt(const KvGePoint3d& point) const override;
};

}  // namespace KvMfTransOpt2d

// One object of each class, shared by reference.
class KvMfAllTrans : public KvRxObject {
 public:
  KvMfTransOpt2d::KvMfLinearTrans linear;
  KvMfTransOpt2d::KvMfMatrix2dTrans matrix2d;
  KvMfTransOpt2d::KvMfMatrix3dTrans matrix3d;
  KvMfTransOpt2d::KvMfMatrix3dDividerTrans divider;
};
