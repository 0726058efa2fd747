// The transform stack of metafile geometry and the precision measure that decides when geometry is recentred.
#include <gtest/gtest.h>

#include "renderer/device/KvTrVisXformStack.h"
#include "renderer/device/TrFPPrecisionFix.h"

namespace {

// Pushes simple translations and scalings and compares the stack's top with products worked out by
// hand, then feeds single matrices to the precision measure. Each push combines the new matrix
// with the top below it, and its answer tells whether the accumulated result is the identity. A
// base set beforehand enters the local matrix only.
KvGeMatrix3d translation(double x, double y, double z) {
  KvGeMatrix3d m;
  m.setToTranslation({x, y, z});
  return m;
}

KvGeMatrix3d scaling(double s) {
  KvGeMatrix3d m;
  m(0, 0) = m(1, 1) = m(2, 2) = s;
  return m;
}

TEST(XformStack, WithoutABaseTheTopIsTheProductOfThePushes) {
  KvTrVisXformStack stack;
  EXPECT_TRUE(stack.push(KvGeMatrix3d()));
  EXPECT_TRUE(stack.top()->localIsIdentity);
  EXPECT_FALSE(stack.push(translation(1, 2, 3)));
  EXPECT_EQ(stack.top()->local.translation().x, 1.0) << "an identity below is not multiplied in";
  EXPECT_FALSE(stack.push(scaling(2)));
  // The later push stands on the right and acts on a point first: (1, 1, 1) is scaled to (2, 2,
  // 2), then moved to (3, 4, 5).
  EXPECT_TRUE(stack.current().isEqualTo(translation(1, 2, 3) * scaling(2)));
  stack.pop();
  EXPECT_TRUE(stack.current().isEqualTo(translation(1, 2, 3)));
  EXPECT_TRUE(stack.modified());
}

TEST(XformStack, ABaseIsInTheLocalMatrixButNotInTheAccumulatedOne) {
  KvTrVisXformStack stack;
  stack.setBase(translation(100, 0, 0));
  EXPECT_TRUE(stack.current().isEqualTo(translation(100, 0, 0)));
  EXPECT_TRUE(stack.push(KvGeMatrix3d())) << "answers the accumulated result";
  // The two matrices differ here: accumulated is the identity, local still holds the base.
  EXPECT_FALSE(stack.top()->localIsIdentity);
  EXPECT_FALSE(stack.push(scaling(3)));
  EXPECT_TRUE(stack.top()->local.isEqualTo(translation(100, 0, 0) * scaling(3)));
  EXPECT_TRUE(stack.top()->accumulated.isEqualTo(scaling(3)));

  KvTrVisXformStack identityBase;
  identityBase.setBase(KvGeMatrix3d());
  identityBase.push(scaling(2));
  EXPECT_TRUE(identityBase.top()->accumulated.isEqualTo(scaling(2)));
}

TEST(XformPrecision, OnlyExtremeTranslationsCount) {
  struct Case {
    double translation;
    double measure;
  };
  // A huge offset measures as its absolute value, a tiny one as its reciprocal (1e-20 gives 1e20),
  // and ordinary or zero offsets as 0.
  for (const Case& c : {Case{3e17, 3e17}, Case{-3e17, 3e17}, Case{1e-20, 1e20}, Case{1.0, 0.0}, Case{0.0, 0.0}})
    EXPECT_DOUBLE_EQ(xformPrecisionMeasure(translation(0, c.translation, 0)), c.measure) << c.translation;
  KvGeMatrix3d flat = translation(3e17, 0, 0);
  flat(0, 0) = 0.0;
  EXPECT_EQ(xformPrecisionMeasure(flat), 0.0) << "a degenerate first column";
}

}  // namespace
