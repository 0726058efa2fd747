// The ellipse entity: a whole ellipse or an elliptical arc, drawn as the elliptical-arc primitive.
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvdb/KvDbEntity.h"

// An ellipse or elliptical arc: centre, major axis (its length is the major radius), the ratio of the minor radius to
// the major one, and start and end parameters in radians (0 and 2 pi for a whole ellipse).
class KvDbEllipse : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbEllipse);

  KvGePoint3d center() const { return m_center; }
  KvGeVector3d majorAxis() const { return m_majorAxis; }
  KvGeVector3d minorAxis() const;
  KvGeVector3d normal() const { return m_normal; }
  double radiusRatio() const { return m_ratio; }
  double startParam() const { return m_startParam; }
  double endParam() const { return m_endParam; }
  // eInvalidInput for a zero major axis, one not perpendicular to the normal, or a ratio outside (0, 1].
  Kvix::ErrorStatus set(const KvGePoint3d& center, const KvGeVector3d& normal, const KvGeVector3d& majorAxis,
                        double radiusRatio, double startParam = 0.0, double endParam = kTwoPi);
  bool isClosed() const;

  bool bounds(KvGeExtents3d& extents) const override;

  static constexpr double kTwoPi = 6.283185307179586476925286766559;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvGePoint3d pointAtParam(double param) const;

  KvGePoint3d m_center;
  KvGeVector3d m_majorAxis{1.0, 0.0, 0.0};
  KvGeVector3d m_normal{0.0, 0.0, 1.0};
  double m_ratio = 1.0;
  double m_startParam = 0.0;
  double m_endParam = kTwoPi;
};
