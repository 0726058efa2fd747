// Dimensions: a measured distance drawn as two extension lines, a dimension line with arrowheads and the measured
// value above it. The aligned dimension measures along the line through its two points, the rotated one along a
// fixed angle.
#pragma once

#include <string>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbEntity.h"

class KvDbDimension : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbDimension);

  KvGePoint3d xLine1Point() const { return m_first; }
  KvGePoint3d xLine2Point() const { return m_second; }
  // A point that the dimension line passes through.
  KvGePoint3d dimLinePoint() const { return m_linePoint; }
  double textHeight() const { return m_textHeight; }
  double arrowSize() const { return m_arrowSize; }
  // The text shown in place of the measurement; empty shows the measurement.
  const std::wstring& dimensionText() const { return m_text; }

  Kvix::ErrorStatus setXLine1Point(const KvGePoint3d& point);
  Kvix::ErrorStatus setXLine2Point(const KvGePoint3d& point);
  Kvix::ErrorStatus setDimLinePoint(const KvGePoint3d& point);
  // eInvalidInput for a size that is not positive and finite.
  Kvix::ErrorStatus setTextHeight(double height);
  Kvix::ErrorStatus setArrowSize(double size);
  Kvix::ErrorStatus setDimensionText(std::wstring text);

  // The measured distance, and the text drawn for it (trailing zeros of up to two decimals dropped).
  double measurement() const;
  std::wstring formattedMeasurement() const;

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
  // The unit direction the dimension measures along.
  virtual KvGeVector3d measureDirection() const = 0;

 private:
  struct Layout;
  Layout layout() const;

  KvGePoint3d m_first;
  KvGePoint3d m_second;
  KvGePoint3d m_linePoint;
  double m_textHeight = 2.5;
  double m_arrowSize = 2.5;
  std::wstring m_text;
};

class KvDbAlignedDimension : public KvDbDimension {
 public:
  KVRX_DECLARE_MEMBERS(KvDbAlignedDimension);

 protected:
  KvGeVector3d measureDirection() const override;
};

class KvDbRotatedDimension : public KvDbDimension {
 public:
  KVRX_DECLARE_MEMBERS(KvDbRotatedDimension);

  // The angle of the dimension line, radians.
  double rotation() const { return m_rotation; }
  Kvix::ErrorStatus setRotation(double rotation);

 protected:
  KvGeVector3d measureDirection() const override;

 private:
  double m_rotation = 0.0;
};
