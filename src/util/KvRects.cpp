// Device-rectangle helpers.
#include "util/KvRects.h"

void intersectDCRect(KvGsDCRect& rect, const KvGsDCRect& other) { rect &= other; }

bool areRectsDisjoint(const KvGsDCRectDouble& a, const KvGsDCRectDouble& b, const double& margin) {
  // With a.xMax 10 and margin 2, b.xMin 12 is not disjoint but 12.5 is.
  return b.xMin - margin > a.xMax || b.yMin - margin > a.yMax || a.xMin > b.xMax + margin || a.yMin > b.yMax + margin;
}
