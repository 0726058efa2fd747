#include "pixels/win32/ScreenResolutionRaster.h"

#include <gtest/gtest.h>

namespace {

void multiply(const float a[9], const float b[9], float out[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
}

void expectIdentity(const float m[9]) {
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(m[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
}

}  // namespace

TEST(InvertMatrix3f, InvertsMatricesOfEitherHandednessAndTransposesSingularOnes) {
  const float cases[][9] = {
      {2, 0, 0, 0, 4, 0, 0, 0, 0.5f},     // scale
      {-1, 0, 0, 0, 1, 0, 0, 0, 1},       // mirror, determinant -1
      {0, 1, 0, 1, 0, 0, 0, 0, 1},        // a swap of axes, determinant -1
      {1, 2, 3, 0, 1, 4, 5, 6, 0},        // general, determinant 1
      {3, -2, 1, 0.5f, 4, -1, 2, 1, -3},  // general, determinant negative
  };
  for (const auto& original : cases) {
    float m[9];
    std::copy(original, original + 9, m);
    invertMatrix3f(m, 1e-6f);
    float product[9];
    multiply(original, m, product);
    expectIdentity(product);
  }

  float singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 5};
  invertMatrix3f(singular, 1e-6f);
  const float transposed[9] = {1, 2, 0, 2, 4, 1, 3, 6, 5};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(singular[i], transposed[i]) << i;
}

TEST(ImageEdgeCrossingBounds, WidensByTheAttributesWhereTheSegmentCrossesEachEdge) {
  const KvGePoint2d square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  double minBounds[2] = {1e9, 1e9};
  double maxBounds[2] = {-1e9, -1e9};
  // A horizontal segment from x = -5 to 15 at y = 5: it crosses edge 1 (x = 10) at t = 0.75 and edge 3 (x = 0) at
  // t = 0.25; attribute a runs 0 -> 100, b 0 -> 1000. The horizontal edges 0 and 2 are parallel to it.
  imageEdgeCrossingBounds(square, minBounds, maxBounds, -5, 5, 0, 0, 15, 5, 100, 1000);
  EXPECT_DOUBLE_EQ(minBounds[0], 25);
  EXPECT_DOUBLE_EQ(maxBounds[0], 75);
  EXPECT_EQ(minBounds[1], 1e9);

  // A vertical one crosses the even edges and widens component 1 with b.
  imageEdgeCrossingBounds(square, minBounds, maxBounds, 4, -10, 0, 0, 4, 30, 0, 40);
  EXPECT_DOUBLE_EQ(minBounds[1], 10);
  EXPECT_DOUBLE_EQ(maxBounds[1], 20);

  // A segment that stops short of the square widens nothing.
  double untouchedMin[2] = {7, 7};
  double untouchedMax[2] = {7, 7};
  imageEdgeCrossingBounds(square, untouchedMin, untouchedMax, -5, 5, 0, 0, -1, 5, 100, 100);
  EXPECT_EQ(untouchedMin[0], 7);
  EXPECT_EQ(untouchedMax[1], 7);
}

TEST(RenderStateBitGuard, PutsTheBitBackOnlyWhenArmedAndChanged) {
  uint32_t state = RenderStateBitGuard::kGuardedBit | 5;
  uint32_t dirty = 0;
  {
    RenderStateBitGuard guard(state, dirty);
    guard.arm();
    state &= ~RenderStateBitGuard::kGuardedBit;
    state |= 64;
  }
  EXPECT_EQ(state, RenderStateBitGuard::kGuardedBit | 5 | 64);
  EXPECT_EQ(dirty, RenderStateBitGuard::kDirtyFlag);

  dirty = 0;
  {
    RenderStateBitGuard guard(state, dirty);
    guard.arm();
  }
  EXPECT_EQ(dirty, 0u);
  {
    RenderStateBitGuard guard(state, dirty);
    state = 0;
  }
  EXPECT_EQ(state, 0u);  // not armed
}
