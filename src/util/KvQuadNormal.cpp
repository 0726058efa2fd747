/*
 * Sums the cross products of two fan triangles and normalises the result; a unit counter-clockwise
 * square in the xy plane gives -1 and -1 in z, hence (0, 0, -1).
 */
#include "util/KvQuadNormal.h"

#include <initializer_list>

#include "kvbase/ge/KvGeTol.h"

KvGeVector3d computeQuadNormal(const KvGePoint3d& p0, const KvGePoint3d& p1, const KvGePoint3d& p2,
                               const KvGePoint3d& p3) {
  const KvGeTol tolerance(1e-10, 1e-10);
  KvGeVector3d agreeing, opposing;
  for (const KvGeVector3d& fan : {(p2 - p0).crossProduct(p1 - p0), (p3 - p0).crossProduct(p2 - p0)}) {
    // The first fan meets a zero vector, so its product is 0 and it lands in agreeing.
    if (fan.dotProduct(agreeing) >= 0.0)
      agreeing += fan;
    else
      opposing += fan;
  }
  const KvGeVector3d sum = agreeing + opposing;
  if (!sum.isZeroLength(tolerance))
    return sum.normal(tolerance);
  if (!opposing.isZeroLength(tolerance))
    return opposing.normal(tolerance);
  return KvGeVector3d(0.0, 0.0, 1.0);
}
