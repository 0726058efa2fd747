// Device-rectangle helpers.
#include "util/KvRects.h"

#include "util/KvNumbers.h"

KvGsDCRect roundDCRect(const KvGsDCRectDouble& rect) {
  return {{roundToInt32(rect.xMin), roundToInt32(rect.yMin)}, {roundToInt32(rect.xMax), roundToInt32(rect.yMax)}};
}

void intersectDCRect(KvGsDCRect& rect, const KvGsDCRect& other) { rect &= other; }

bool areRectsDisjoint(const KvGsDCRectDouble& a, const KvGsDCRectDouble& b, const double& margin) {
  return b.xMin - margin > a.xMax || b.yMin - margin > a.yMax || a.xMin > b.xMax + margin ||
         a.yMin > b.yMax + margin;
}
