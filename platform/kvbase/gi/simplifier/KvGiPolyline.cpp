// Segment kinds of lightweight polylines.
#include "kvbase/gi/simplifier/KvGiPolyline.h"

#include <cmath>

#include "kvbase/ge/KvGePoint2d.h"

KvGiPolyline::SegType KvGiPolyline::segType(uint32_t index) const {
  const uint32_t count = numVerts();
  if (count == 0 || index >= count)
    return SegType::kEmpty;
  if (count == 1)
    return SegType::kPoint;
  const bool last = index + 1 == count;
  // With 4 vertices, index 3 is empty on an open polyline and closes back to vertex 0 on a closed
  // one.
  if (last && !isClosed())
    return SegType::kEmpty;
  const KvGePoint2d from = getPointAt(index);
  const KvGePoint2d to = getPointAt(last ? 0 : index + 1);
  // Tested before the bulge, so coincident ends never count as an arc.
  if (from.isEqualTo(to))
    return SegType::kCoincident;
  return std::fabs(getBulgeAt(index)) > 1e-10 ? SegType::kArc : SegType::kLine;
}
