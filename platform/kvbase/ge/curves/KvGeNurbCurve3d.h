// A non-uniform rational B-spline curve: degree, knot vector (control point count + degree + 1 values, not
// decreasing), control points and optional weights (all 1 when empty).
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint3d.h"

class KvGeNurbCurve3d {
 public:
  KvGeNurbCurve3d() = default;
  KvGeNurbCurve3d(int degree, std::vector<double> knots, std::vector<KvGePoint3d> controlPoints,
                  std::vector<double> weights = {})
      : m_degree(degree),
        m_knots(std::move(knots)),
        m_points(std::move(controlPoints)),
        m_weights(std::move(weights)),
        m_valid(checkValid()) {}

  int degree() const { return m_degree; }
  const std::vector<double>& knots() const { return m_knots; }
  const std::vector<KvGePoint3d>& controlPoints() const { return m_points; }
  const std::vector<double>& weights() const { return m_weights; }
  bool isRational() const { return !m_weights.empty(); }
  // A curve is well formed when it has more control points than its degree and a knot vector of the right size
  // that does not decrease; weights, when given, one per point and positive.
  bool isValid() const { return m_valid; }
  double startParam() const { return m_knots.empty() ? 0.0 : m_knots[m_degree]; }
  double endParam() const { return m_knots.empty() ? 0.0 : m_knots[m_knots.size() - 1 - m_degree]; }
  // The point at a parameter inside [startParam, endParam] (clamped), by de Boor's evaluation.
  KvGePoint3d evalPoint(double param) const;

 private:
  // The curve does not change once made: its validity is found once, since evaluation asks for it at every point.
  bool checkValid() const;

  int m_degree = 1;
  std::vector<double> m_knots;
  std::vector<KvGePoint3d> m_points;
  std::vector<double> m_weights;
  bool m_valid = false;
};
