// Number helpers.
#include "util/KvNumbers.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gs/KvGsDCRect.h"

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

int32_t roundToInt32(double x) { return roundToPixel(x); }
