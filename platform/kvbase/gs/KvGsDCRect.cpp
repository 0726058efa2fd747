#include "kvbase/gs/KvGsDCRect.h"

#include <cmath>
#include <limits>

int32_t roundToPixel(double x) {
  if (std::isnan(x))
    return 0;  // no integer is nearer than another; converting NaN would be undefined
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  if (x >= 0) {
    const double shifted = x + 0.5;
    return shifted > kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(std::trunc(shifted));
  }
  const double shifted = x - 0.5;
  return shifted < kMin ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(std::trunc(shifted));
}

KvGsDCRect roundDCRect(const KvGsDCRectDouble& rect) {
  return {{roundToPixel(rect.xMin), roundToPixel(rect.yMin)}, {roundToPixel(rect.xMax), roundToPixel(rect.yMax)}};
}
