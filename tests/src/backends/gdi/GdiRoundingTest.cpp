/*
 * Checks roundToInt32Checked on both sides of each end of the int32_t range, where a value that
 * fits only once rounded must be returned and one that does not must throw.
 */
#include "pixels/gdi/GdiRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kvbase/rx/basics/KvError.h"

TEST(CheckedRounding, RoundsHalfAwayFromZeroUpToTheEdgesOfTheRange) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {2.4999, 2},
      {-0.4, 0},
      {0.0, 0},
      {2147483646.6, 2147483647},  // fits once rounded, though value + 0.5 exceeds 2^31 - 1
      {2147483647.4, 2147483647},
      {-2147483647.5, -2147483647 - 1},
      {-2147483648.4, -2147483647 - 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(roundToInt32Checked(c.value), c.expected) << c.value;
}

TEST(CheckedRounding, ThrowsTheOutOfRangeStatusForValuesThatDoNotFit) {
  // The finite neighbours of the range fail by rounding alone: 2147483647.5 goes to 2147483648.
  // NaN needs its own case because it compares false with both bounds.
  for (double value : {2147483647.5, 4e9, -2147483648.5, -1e12, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
    try {
      roundToInt32Checked(value);
      ADD_FAILURE() << "no throw for " << value;
    } catch (const KvError& error) {
      EXPECT_EQ(error.code(), KvixEx::eValueOutOfInt32Range) << value;
    }
  }
}
