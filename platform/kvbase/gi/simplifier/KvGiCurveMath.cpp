// Circle through three points and chord counts for arcs.
#include "kvbase/gi/simplifier/KvGiCurveMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool kvgiCircleThrough3(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                        KvGiCircleThrough3& circle) {
  const KvGeVector3d a = second - first;
  const KvGeVector3d b = third - first;
  const KvGeVector3d n = a.crossProduct(b);
  const double n2 = n.lengthSqrd();
  const double scale = std::max(a.lengthSqrd(), b.lengthSqrd());
  if (scale <= 0.0 || n2 <= 1e-24 * scale * scale)
    return false;
  // The circumcentre relative to the first point: (|a|^2 (b x n) + |b|^2 (n x a)) / (2 |n|^2).
  const KvGeVector3d offset = (b.crossProduct(n) * a.lengthSqrd() + n.crossProduct(a) * b.lengthSqrd()) / (2.0 * n2);
  circle.center = first + offset;
  circle.radius = offset.length();
  circle.normal = n.normal();
  circle.startVector = (first - circle.center).normal();
  const KvGeVector3d toThird = (third - circle.center).normal();
  const KvGeVector3d y = circle.normal.crossProduct(circle.startVector);
  double angle = std::atan2(toThird.dotProduct(y), toThird.dotProduct(circle.startVector));
  if (angle <= 0.0)
    angle += 2.0 * std::numbers::pi;
  circle.sweepToThird = angle;
  return true;
}

uint32_t kvgiArcSegments(double radius, double sweep, double deviation, uint32_t minimum) {
  radius = std::fabs(radius);
  sweep = std::fabs(sweep);
  if (!(radius > 0.0) || !(sweep > 0.0))
    return minimum;
  if (!(deviation > 0.0))
    deviation = radius * 1e-3;
  // A chord over angle t has sagitta r (1 - cos(t / 2)); keep it within the deviation.
  const double ratio = std::clamp(1.0 - deviation / radius, -1.0, 1.0);
  const double maxStep = 2.0 * std::acos(ratio);
  if (!(maxStep > 0.0))
    return kKvGiMaxArcSegments;
  const double segments = std::ceil(sweep / maxStep);
  return static_cast<uint32_t>(std::clamp(segments, double(minimum), double(kKvGiMaxArcSegments)));
}
