// The tolerance compare and rounding to 32-bit coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "util/KvNumbers.h"

namespace {

struct ToleranceCase {
  double a, b, tol;
  bool equal;
};

TEST(Numbers, ToleranceCompareIsAbsoluteThenRelativeForSmallTolerances) {
  const ToleranceCase cases[] = {
      {1.0, 1.0 + 2e-10, 1e-10, false},  // relative difference 2e-10 is above the tolerance
      {1e6, 1e6 + 1e-2, 1e-8, true},     // absolute fails, relative 1e-8 holds
      {1.0, 1.5, 1e-6, false},           // no relative test at 1e-7 and above
      {1e12, 1e12 + 1.0, 1e-7, false},   // 1e-7 itself is absolute only
      {2.0, 2.0 + 5e-7, 1e-6, true},    {0.0, 0.0, 0.0, true}, {0.0, 1e-300, 1e-10, true}, {-3.0, 3.0, 1e-9, false},
  };
  for (const ToleranceCase& c : cases)
    EXPECT_EQ(isEqualWithTolerance(c.a, c.b, c.tol), c.equal) << c.a << " vs " << c.b << " within " << c.tol;
}

TEST(Numbers, RoundingGoesHalfAwayFromZeroAndSaturates) {
  const struct {
    double x;
    int32_t rounded;
  } cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {2.4999, 2},
      {0.49999999999999994, 0},
      {-0.4, 0},
      {3e9, std::numeric_limits<int32_t>::max()},
      {-3e9, std::numeric_limits<int32_t>::min()},
      {2147483646.6, std::numeric_limits<int32_t>::max()},
      {-2147483648.4, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
      {std::nan(""), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(roundToInt32(c.x), c.rounded) << c.x;
}

// The fast rounding against the library's nearbyint: the ties, the edges of the exact range and seeded random values
// of every magnitude give the same integer.
TEST(Numbers, RoundHalfEvenAgreesWithNearbyint) {
  std::vector<double> values = {0.5,
                                1.5,
                                2.5,
                                -0.5,
                                -1.5,
                                -2.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                0x1p52 - 0.5,
                                -(0x1p52 - 0.5),
                                0x1p52,
                                0x1p53 + 2,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::denorm_min(),
                                4503599627370495.5,
                                1e-320};
  const uint32_t seed = 20261229;
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 60);
  for (int i = 0; i < 100000; ++i)
    values.push_back(std::ldexp(mantissa(random), exponent(random)));
  for (double value : values)
    ASSERT_EQ(kvRoundHalfEven(value), std::nearbyint(value)) << value << " (seed " << seed << ")";
  EXPECT_TRUE(std::isnan(kvRoundHalfEven(std::nan(""))));
  EXPECT_EQ(kvRoundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

}  // namespace
