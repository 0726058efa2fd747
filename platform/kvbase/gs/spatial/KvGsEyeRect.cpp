/*
 * Finds the eye-space rectangle of a world box, either from per-axis sums or by transforming all
 * eight corners. kvgsEyeRect chooses between the two, and both must give the same result.
 */
#include "kvbase/gs/spatial/KvGsEyeRect.h"

#include <algorithm>
#include <cmath>

#include "kvbase/ge/KvGePoint3d.h"

void kvgsEyeRectOfCorners(const KvGeMatrix3d& worldToEye, const KvGeExtents3d& box, KvGePoint2d& low,
                          KvGePoint2d& high) {
  const KvGePoint3d& a = box.minPoint();
  const KvGePoint3d& b = box.maxPoint();
  low = KvGePoint2d(1e300, 1e300);
  high = KvGePoint2d(-1e300, -1e300);
  // Each bit picks one axis's bound: corner 5, binary 101, is (b.x, a.y, b.z).
  for (int corner = 0; corner < 8; ++corner) {
    const KvGePoint3d eye =
        worldToEye * KvGePoint3d(corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y, corner & 4 ? b.z : a.z);
    low.x = std::min(low.x, eye.x);
    low.y = std::min(low.y, eye.y);
    high.x = std::max(high.x, eye.x);
    high.y = std::max(high.y, eye.y);
  }
}

void kvgsEyeRect(const KvGeMatrix3d& m, const KvGeExtents3d& box, KvGePoint2d& low, KvGePoint2d& high) {
  const KvGePoint3d& a = box.minPoint();
  const KvGePoint3d& b = box.maxPoint();
  const bool affine = m(3, 0) == 0.0 && m(3, 1) == 0.0 && m(3, 2) == 0.0 && m(3, 3) == 1.0;
  // An infinite bound times a zero coefficient is NaN, which would spoil a whole per-axis sum.
  const bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
                      std::isfinite(b.y) && std::isfinite(b.z);
  if (!affine || !finite) {
    kvgsEyeRectOfCorners(m, box, low, high);
    return;
  }
  double lowest[2], highest[2];
  // For a row 2, -1, 0 with translation 5 and a box with x 1 to 3 and y 0 to 4, the lowest is 2 -
  // 4 + 0 + 5 = 3 and the highest 6 + 0 + 0 + 5 = 11.
  for (int row = 0; row < 2; ++row) {
    const double x0 = m(row, 0) * a.x, x1 = m(row, 0) * b.x;
    const double y0 = m(row, 1) * a.y, y1 = m(row, 1) * b.y;
    const double z0 = m(row, 2) * a.z, z1 = m(row, 2) * b.z;
    lowest[row] = std::min(x0, x1) + std::min(y0, y1) + std::min(z0, z1) + m(row, 3);
    highest[row] = std::max(x0, x1) + std::max(y0, y1) + std::max(z0, z1) + m(row, 3);
  }
  // The plain form starts from these bounds, so a rectangle beyond them reads as they do.
  low = KvGePoint2d(std::min(1e300, lowest[0]), std::min(1e300, lowest[1]));
  high = KvGePoint2d(std::max(-1e300, highest[0]), std::max(-1e300, highest[1]));
}
