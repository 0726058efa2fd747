// Evaluation of spline curves by de Boor's algorithm in homogeneous coordinates.
#include "kvbase/ge/curves/KvGeNurbCurve3d.h"

#include <algorithm>

bool KvGeNurbCurve3d::checkValid() const {
  const size_t count = m_points.size();
  if (m_degree < 1 || count < size_t(m_degree) + 1 || m_knots.size() != count + m_degree + 1)
    return false;
  if (!std::is_sorted(m_knots.begin(), m_knots.end()))
    return false;
  // The parameter range must not be empty. With degree 2, 4 points and knots 0 0 0 0.5 1 1 1 it
  // runs from knots[2] = 0 to knots[4] = 1.
  if (!(m_knots[m_degree] < m_knots[count]))
    return false;
  if (!m_weights.empty()) {
    if (m_weights.size() != count)
      return false;
    if (std::any_of(m_weights.begin(), m_weights.end(), [](double w) { return !(w > 0.0); }))
      return false;
  }
  return true;
}

KvGePoint3d KvGeNurbCurve3d::evalPoint(double param) const {
  // Must come before startParam(), which indexes the knots by a degree that only checkValid() has
  // bounded.
  if (!isValid())
    return m_points.empty() ? KvGePoint3d() : m_points.front();
  const int p = m_degree;
  const size_t count = m_points.size();
  const double t = std::clamp(param, startParam(), endParam());
  // The knot span k with knots[k] <= t < knots[k + 1], the last span for the end parameter.
  const auto after = std::upper_bound(m_knots.begin() + p + 1, m_knots.begin() + std::ptrdiff_t(count), t);
  // The search bounds keep k between p and count - 1, so points k - p to k exist. In a quadratic
  // with knots 0 0 0 0.5 1 1 1, both t = 0.5 and t = 1 give k = 3.
  const size_t k = size_t(after - m_knots.begin()) - 1;
  struct Homogeneous {
    double x, y, z, w;
  };
  std::vector<Homogeneous> d(size_t(p) + 1);
  for (int j = 0; j <= p; ++j) {
    const KvGePoint3d& point = m_points[k - p + j];
    const double w = m_weights.empty() ? 1.0 : m_weights[k - p + j];
    d[j] = {point.x * w, point.y * w, point.z * w, w};
  }
  for (int r = 1; r <= p; ++r) {
    // Runs downwards because d[j - 1] must still hold the previous round's value.
    for (int j = p; j >= r; --j) {
      const double left = m_knots[k - p + j];
      const double right = m_knots[k + 1 + j - r];
      // Repeated knots can make this interval empty, and the zero avoids dividing by it.
      const double alpha = right > left ? (t - left) / (right - left) : 0.0;
      d[j] = {(1 - alpha) * d[j - 1].x + alpha * d[j].x, (1 - alpha) * d[j - 1].y + alpha * d[j].y,
              (1 - alpha) * d[j - 1].z + alpha * d[j].z, (1 - alpha) * d[j - 1].w + alpha * d[j].w};
    }
  }
  const Homogeneous& h = d[p];
  return {h.x / h.w, h.y / h.w, h.z / h.w};
}
