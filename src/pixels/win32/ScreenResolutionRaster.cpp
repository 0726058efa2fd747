/*
 * Widens attribute bounds at the points where a segment meets the edge lines of a parallelogram,
 * and inverts 3 x 3 matrices in place. Both routines work on the caller's arrays, so the bounds
 * must hold starting values before the first call and can gather several segments.
 */
#include "pixels/win32/ScreenResolutionRaster.h"

#include <cmath>

void imageEdgeCrossingBounds(const KvGePoint2d corners[4], double minBounds[2], double maxBounds[2], double startX,
                             double startY, double startA, double startB, double endX, double endY, double endA,
                             double endB) {
  const double tol = KvGeContext::gTol.equalPoint();
  const double sx = endX - startX;
  const double sy = endY - startY;
  for (int i = 0; i < 4; ++i) {
    const KvGePoint2d& corner = corners[i];
    const KvGePoint2d& next = corners[(i + 1) % 4];
    const double dx = corner.x - next.x;
    const double dy = corner.y - next.y;
    const double denominator = dx * sy - dy * sx;
    // The segment is parallel to this edge or has no length, so there is no single crossing to
    // divide for.
    if (std::fabs(denominator) <= tol)
      continue;
    // t is the position along the segment. From (0,0) to (10,0), the edge from (4,-1) to (4,1)
    // gives 8 / 20 = 0.4, so attributes of 0 and 1 interpolate to 0.4.
    const double t = ((corner.y - startY) * dx - (corner.x - startX) * dy) / denominator;
    if (!(t > -tol && t < 1 + tol))
      continue;
    const int component = i % 2 == 1 ? 0 : 1;
    const double value = component == 0 ? startA + (endA - startA) * t : startB + (endB - startB) * t;
    minBounds[component] = std::fmin(minBounds[component], value);
    maxBounds[component] = std::fmax(maxBounds[component], value);
  }
}

void invertMatrix3f(float m[9], float threshold) {
  const float c00 = m[4] * m[8] - m[5] * m[7];
  const float c01 = m[5] * m[6] - m[3] * m[8];
  const float c02 = m[3] * m[7] - m[4] * m[6];
  const float determinant = m[0] * c00 + m[1] * c01 + m[2] * c02;
  // The size of the determinant decides: a mirror matrix (determinant -1) is as invertible as a rotation.
  if (std::fabs(determinant) < threshold) {
    // Swapping across the diagonal transposes the matrix in place.
    std::swap(m[1], m[3]);
    std::swap(m[2], m[6]);
    std::swap(m[5], m[7]);
    return;
  }
  const float k = 1.0f / determinant;
  // Collected separately because each element still reads the old matrix.
  const float inverse[9] = {
      c00 * k, (m[2] * m[7] - m[1] * m[8]) * k, (m[1] * m[5] - m[2] * m[4]) * k,
      c01 * k, (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k,
      c02 * k, (m[1] * m[6] - m[0] * m[7]) * k, (m[0] * m[4] - m[1] * m[3]) * k,
  };
  for (int i = 0; i < 9; ++i)
    m[i] = inverse[i];
}
