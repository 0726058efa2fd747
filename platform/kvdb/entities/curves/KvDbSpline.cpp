/*
 * Stores a checked NURBS curve, boxes it by its control points and draws it as one nurbs
 * primitive. setNurbsData replaces degree, points, knots and weights together and only after every
 * check has passed, so the four always fit each other. Without control points there is no box and
 * nothing is drawn.
 */
#include "kvdb/entities/curves/KvDbSpline.h"

#include <algorithm>
#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/curves/KvGeNurbCurve3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvdb/entities/KvDbEntityGeometry.h"

KVRX_DEFINE_MEMBERS(KvDbSpline, KvDbEntity, nullptr)

namespace {

bool isFinitePoint(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

Kvix::ErrorStatus KvDbSpline::setNurbsData(int degree, std::vector<KvGePoint3d> controlPoints,
                                           std::vector<double> knots, std::vector<double> weights) {
  assertWriteEnabled();
  const int count = static_cast<int>(controlPoints.size());
  // This also keeps the inner knot count below from going negative.
  if (degree < 1 || degree >= count)
    return Kvix::eInvalidInput;
  if (!std::all_of(controlPoints.begin(), controlPoints.end(), isFinitePoint))
    return Kvix::eInvalidInput;
  if (knots.empty()) {
    // Clamped and uniform: degree + 1 zeros, the inner knots evenly spaced, degree + 1 ones.
    const int inner = count - degree - 1;
    // Degree 3 with 5 control points has one inner knot: 0 0 0 0 0.5 1 1 1 1, which is 9 = 5 + 3 +
    // 1 knots.
    knots.assign(degree + 1, 0.0);
    for (int i = 1; i <= inner; ++i)
      knots.push_back(static_cast<double>(i) / (inner + 1));
    knots.insert(knots.end(), degree + 1, 1.0);
  }
  // The finiteness test is needed beside the sorting test, since NaN compares false and can pass
  // as sorted. Equal end knots would leave the curve no parameter range.
  if (static_cast<int>(knots.size()) != count + degree + 1 || !std::is_sorted(knots.begin(), knots.end()) ||
      !std::all_of(knots.begin(), knots.end(), [](double k) { return std::isfinite(k); }) ||
      knots.front() == knots.back())
    return Kvix::eInvalidInput;
  // bounds() relies on the weights being positive.
  if (!weights.empty() &&
      (static_cast<int>(weights.size()) != count ||
       !std::all_of(weights.begin(), weights.end(), [](double w) { return std::isfinite(w) && w > 0.0; })))
    return Kvix::eInvalidInput;
  m_degree = degree;
  m_controlPoints = std::move(controlPoints);
  m_knots = std::move(knots);
  m_weights = std::move(weights);
  return Kvix::eOk;
}

bool KvDbSpline::bounds(KvGeExtents3d& extents) const {
  // The curve lies in the convex hull of its control points (positive weights).
  if (m_controlPoints.empty())
    return false;
  extents = KvGeExtents3d(m_controlPoints.front(), m_controlPoints.front());
  KvDbGeometry::addPoints(extents, m_controlPoints);
  return true;
}

bool KvDbSpline::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_controlPoints.empty())
    return true;
  // The constructor takes the knots before the control points, unlike setNurbsData.
  const KvGeNurbCurve3d curve(m_degree, m_knots, m_controlPoints, m_weights);
  worldDraw->geometry().nurbs(curve);
  return true;
}
