// The spline entity: a NURBS curve drawn as the NURBS primitive, which the graphics system breaks.
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvdb/KvDbEntity.h"

// A NURBS curve: degree, control points, knots and optional weights (all 1 when empty).
class KvDbSpline : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSpline);

  int degree() const { return m_degree; }
  const std::vector<KvGePoint3d>& controlPoints() const { return m_controlPoints; }
  const std::vector<double>& knots() const { return m_knots; }
  const std::vector<double>& weights() const { return m_weights; }
  // eInvalidInput unless 1 <= degree < control point count, knots are non-decreasing and number control points +
  // degree + 1, and the weights (when given) are positive and one per control point. Empty knots are made
  // clamped and uniform.
  Kvix::ErrorStatus setNurbsData(int degree, std::vector<KvGePoint3d> controlPoints, std::vector<double> knots = {},
                                 std::vector<double> weights = {});

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  int m_degree = 3;
  std::vector<KvGePoint3d> m_controlPoints;
  std::vector<double> m_knots;
  std::vector<double> m_weights;
};
