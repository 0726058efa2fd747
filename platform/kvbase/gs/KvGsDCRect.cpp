#include "kvbase/gs/KvGsDCRect.h"

#include <cmath>
#include <limits>

int32_t roundToPixel(double x) {
  if (std::isnan(x))
    return 0;  // no integer is nearer than another; converting NaN would be undefined
  // The fraction x - trunc(x) is exact, so halves are found exactly; adding 0.5 first would carry
  // 0.49999999999999994 up to 1 (as some C libraries' round does).
  double rounded = std::trunc(x);
  if (std::fabs(x - rounded) >= 0.5)
    rounded += std::copysign(1.0, x);
  if (rounded >= double(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (rounded <= double(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

KvGsDCRect roundDCRect(const KvGsDCRectDouble& rect) {
  return {{roundToPixel(rect.xMin), roundToPixel(rect.yMin)}, {roundToPixel(rect.xMax), roundToPixel(rect.yMax)}};
}
