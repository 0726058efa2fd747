// Number helpers.
#include "util/KvNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Below this tolerance an absolute compare is too strict for large values, so a relative one is tried as well.
constexpr double kRelativeCompareBelow = 1e-7;

}  // namespace

bool isEqualWithTolerance(double a, double b, double tol) {
  const double difference = std::fabs(a - b);
  if (difference <= tol)
    return true;
  if (tol >= kRelativeCompareBelow)
    return false;
  return difference / std::max(std::fabs(a), std::fabs(b)) <= tol;
}

int32_t roundToInt32(double x) {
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
