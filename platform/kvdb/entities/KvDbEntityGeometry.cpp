/*
 * Turns an entity's normal into a frame in its plane: pointOnCircle takes the x axis from
 * planeXAxis and crosses the unit normal with it for the y axis, so angles run counter-clockwise
 * about the normal.
 */
#include "kvdb/entities/KvDbEntityGeometry.h"

#include <cmath>

namespace KvDbGeometry {

KvGeVector3d planeXAxis(const KvGeVector3d& normal) {
  constexpr double kNearZ = 1.0 / 64.0;
  // The 1/64 limit is meant for a unit vector, so the normal is scaled first: (0, 0, 5) becomes
  // (0, 0, 1), and y cross z gives the axis (1, 0, 0).
  const KvGeVector3d n = normal.normal();
  const KvGeVector3d axis = (std::fabs(n.x) < kNearZ && std::fabs(n.y) < kNearZ)
                                ? KvGeVector3d(0.0, 1.0, 0.0).crossProduct(n)
                                : KvGeVector3d(0.0, 0.0, 1.0).crossProduct(n);
  return axis.normal();
}

KvGePoint3d pointOnCircle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal, double angle) {
  const KvGeVector3d xAxis = planeXAxis(normal);
  const KvGeVector3d yAxis = normal.normal().crossProduct(xAxis);
  return center + xAxis * (radius * std::cos(angle)) + yAxis * (radius * std::sin(angle));
}

void addPoints(KvGeExtents3d& extents, std::span<const KvGePoint3d> points) {
  for (const KvGePoint3d& point : points)
    extents.addPoint(point);
}

bool isUsableDirection(const KvGeVector3d& vector) {
  const double length = vector.length();
  return std::isfinite(length) && length > 0.0;
}

}  // namespace KvDbGeometry
