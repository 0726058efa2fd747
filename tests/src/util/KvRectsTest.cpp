// Device rectangles: rounding, intersection down to the null rectangle, and the overlap test with a margin.
#include <gtest/gtest.h>

#include <limits>

#include "util/KvRects.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

KvGsDCRect rect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) { return {{xMin, yMin}, {xMax, yMax}}; }

void expectCorners(const KvGsDCRect& r, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
  EXPECT_EQ(r.m_min.x, xMin);
  EXPECT_EQ(r.m_min.y, yMin);
  EXPECT_EQ(r.m_max.x, xMax);
  EXPECT_EQ(r.m_max.y, yMax);
}

TEST(Rects, RoundingTakesEachValueInPlace) { expectCorners(roundDCRect({-2.5, 0.49, 10.5, 3e9}), -3, 0, 11, kMax); }

TEST(Rects, IntersectionKeepsTouchingEdgesAndIsOtherwiseNull) {
  KvGsDCRect r = rect(0, 0, 10, 10);
  intersectDCRect(r, rect(10, 0, 20, 10));
  expectCorners(r, 10, 0, 10, 10);

  r = rect(0, 0, 10, 10);
  intersectDCRect(r, rect(11, 0, 20, 10));
  expectCorners(r, kMax, kMax, kMin, kMin);

  r = rect(0, 0, 10, 10);
  intersectDCRect(r, rect(2, -5, 8, 4));
  expectCorners(r, 2, 0, 8, 4);
  intersectDCRect(r, rect(0, 5, 10, 10));
  expectCorners(r, kMax, kMax, kMin, kMin);  // empty on one axis is enough
}

TEST(Rects, DisjointOnlyBeyondTheMargin) {
  const KvGsDCRectDouble a{0, 0, 10, 10};
  const double margin = 1.5;
  const struct {
    KvGsDCRectDouble b;
    bool disjoint;
  } cases[] = {
      {{11.5, 0, 20, 10}, false},                               // exactly the margin to the right
      {{11.6, 0, 20, 10}, true},   {{0, 11.6, 10, 20}, true},   // above
      {{-20, 0, -1.5, 10}, false},                              // exactly the margin to the left
      {{-20, 0, -1.6, 10}, true},  {{0, -20, 10, -1.6}, true},  // below
      {{10, 10, 12, 12}, false},                                // touching corner
      {{2, 2, 3, 3}, false},                                    // inside
  };
  for (const auto& c : cases)
    EXPECT_EQ(areRectsDisjoint(a, c.b, margin), c.disjoint) << c.b.xMin << "," << c.b.yMin << " - " << c.b.xMax;
}

}  // namespace
