// The world-to-pixel transforms of the 2D metafile against plain matrix products, and the choice of their class.
#include <gtest/gtest.h>

#include <random>

#include "Metafile2dFixture.h"
#include "metafile/base/KvMfTransformSet2d.h"

namespace {

using namespace KvMfTransOpt2d;

KvGeMatrix3d rotationZ(double angle) {
  KvGeMatrix3d m;
  m.setToRotation(angle, KvGeVector3d(0, 0, 1));
  return m;
}

// The returned pointer refers to a transform held inside the set, so callers can tell the chosen
// class by comparing addresses with the set's own members. It is valid only while that set lives.
const KvMfPlayerTrans* chosenFor(KvMfTransformSet2d& set, const KvGeMatrix3d& m) {
  kvMfChooseTransform(set, m);
  return &set.active();
}

// One set serves all five choices, so each call must also replace the class that the previous
// matrix left active.
TEST(Opt2dTransforms, ChooseTheCheapestClassThatReproducesTheMatrix) {
  KvMfTransformSet2d set;
  KvMfAllTrans& all = set.transforms();
  KvGeMatrix3d plan;
  // Scale on the diagonal plus an offset: x and y each depend on one input only, which is all the
  // linear class has to reproduce.
  plan(0, 0) = 10.0;
  plan(1, 1) = -10.0;
  plan(0, 3) = 200.0;
  plan(1, 3) = 150.0;
  EXPECT_EQ(chosenFor(set, plan), &all.linear);
  // Turning about z mixes x and y but keeps z out of the result, so the 2D matrix is enough.
  EXPECT_EQ(chosenFor(set, plan * rotationZ(0.3)), &all.matrix2d);
  // Turning about x feeds z into the pixel's y, which a 2D matrix would lose.
  KvGeMatrix3d tilt;
  tilt.setToRotation(0.4, KvGeVector3d(1, 0, 0));
  EXPECT_EQ(chosenFor(set, plan * tilt), &all.matrix3d);
  KvGeMatrix3d perspective = plan;
  // The last row now gives w = 1 - 0.01 z, so the result needs a division.
  perspective(3, 2) = -0.01;
  EXPECT_EQ(chosenFor(set, perspective), &all.divider);
  // The equality tolerance of the last entry is 1e-50: 1 + 1e-12 is a perspective row.
  KvGeMatrix3d almost = plan;
  almost(3, 3) = 1.0 + 1e-12;
  EXPECT_EQ(chosenFor(set, almost), &all.divider);
}

TEST(Opt2dTransforms, EveryClassMapsLikeTheMatrixProduct) {
  // The fixed seed makes the engine yield the same sequence on every run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  KvGeMatrix3d plan;
  // Unequal scales and offsets make a swap of the axes show up in the results.
  plan(0, 0) = 3.5;
  plan(1, 1) = -2.25;
  plan(0, 3) = 17.0;
  plan(1, 3) = 300.0;
  KvGeMatrix3d tilt;
  tilt.setToRotation(0.7, KvGeVector3d(1, 1, 0).normal());
  // One matrix for each class without a division: linear, 2D and 3D, in that order.
  const KvGeMatrix3d matrices[] = {plan, plan * rotationZ(1.1), plan * tilt};
  for (const KvGeMatrix3d& m : matrices) {
    KvMfTransformSet2d set;
    kvMfChooseTransform(set, m);
    KvGeMatrix3d back;
    // Fatal on failure, because the loop below compares points mapped through the matrix read
    // back.
    ASSERT_TRUE(set.active().getMatrix(back));
    for (int i = 0; i < 200; ++i) {
      const KvGePoint3d p(coordinate(random), coordinate(random), coordinate(random));
      const KvGePoint3d expected = m * p;
      const KvddPointD pixel = set.active().toPixel(p);
      EXPECT_NEAR(pixel.x, expected.x, 1e-9);
      EXPECT_NEAR(pixel.y, expected.y, 1e-9);
      const KvddPoint rounded = set.active().toPixelInt(p);
      EXPECT_EQ(rounded.x, int32_t(std::nearbyint(expected.x)));
      EXPECT_EQ(rounded.y, int32_t(std::nearbyint(expected.y)));
      // The same numbers taken as a direction: the matrix's translation must not reach the result.
      const KvGeVector3d v(p.x, p.y, p.z);
      const KvGeVector3d mapped = m * v;
      EXPECT_NEAR(set.active().vectorToPixel(v).x, mapped.x, 1e-9);
      const KvGePoint3d again = back * p;
      EXPECT_NEAR(again.x, expected.x, 1e-9);
      EXPECT_NEAR(again.y, expected.y, 1e-9);
    }
    // The batch conversions agree with the single ones (the linear class takes four points a pass).
    std::vector<KvGePoint3d> points;
    // Eleven points make two full passes of four and leave three over, so the remainder is tested
    // too.
    for (int i = 0; i < 11; ++i)
      points.push_back({coordinate(random), coordinate(random), 0.0});
    std::vector<KvddPoint> pixels(points.size());
    set.active().toPixelsInt(int32_t(points.size()), points.data(), pixels.data());
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_EQ(pixels[i], set.active().toPixelInt(points[i]));
  }
}

TEST(Opt2dTransforms, PixelsRoundToNearestWithTiesToEven) {
  // The pair 2.5 and 3.5 tells ties-to-even from rounding halves up, which would give 3 and 4. The
  // last value lies just below the 32-bit limit of 2147483647.
  const struct {
    double value;
    int32_t pixel;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.49, 0}, {-0.51, -1}, {2147483000.4, 2147483000}};
  for (const auto& c : cases)
    EXPECT_EQ(kvMfRoundPixel(c.value), c.pixel) << c.value;
}

TEST(Opt2dTransforms, CheckedConversionStopsIntegersAfterThePointThatLeavesTheRange) {
  // No matrix is chosen here; the new set maps points onto themselves. The third point's x of 3e9
  // exceeds the 32-bit range, and the -7 fill reveals which integer pixels were written.
  KvMfTransformSet2d set;
  const KvGePoint3d points[5] = {{1, 1, 0}, {2, 2, 0}, {3e9, 3, 0}, {4, 4, 0}, {5, 5, 0}};
  KvddPoint pixels[5] = {{-7, -7}, {-7, -7}, {-7, -7}, {-7, -7}, {-7, -7}};
  KvddPointD doubles[5];
  EXPECT_TRUE(set.active().toPixelsChecked(5, points, pixels, doubles));
  EXPECT_EQ(pixels[1], (KvddPoint{2, 2}));
  EXPECT_NE(pixels[2], (KvddPoint{-7, -7}));  // the point that leaves the range is still written
  EXPECT_EQ(pixels[3], (KvddPoint{-7, -7}));
  // The doubles carry on to the last point, even though the integers stopped at the third.
  EXPECT_DOUBLE_EQ(doubles[4].x, 5.0);
  EXPECT_DOUBLE_EQ(doubles[2].x, 3e9);
  // The first two points alone stay in range, so the result is false.
  EXPECT_FALSE(set.active().toPixelsChecked(2, points, pixels, doubles));
}

TEST(Opt2dTransforms, PerspectiveDividesEveryPointConversionUnlessWIsZero) {
  KvGeMatrix3d m;
  m(3, 2) = -0.5;  // w = 1 - z / 2
  KvMfTransformSet2d set;
  kvMfChooseTransform(set, m);
  EXPECT_EQ(set.active().toPixelInt({10, 20, 1}), (KvddPoint{20, 40}));
  EXPECT_EQ(set.active().toPixelInt({10, 20, 2}), (KvddPoint{10, 20}));  // w = 0: undivided
  // The double path and the range check see the same divided pixels.
  EXPECT_DOUBLE_EQ(set.active().toPixel({10, 20, 1}).x, 20.0);
  // For the second point w = 1 - 1.5 / 2 = 0.25. Its x of 2e9 would still fit 32 bits undivided,
  // so only a check made after the division reports it.
  const KvGePoint3d points[2] = {{10, 20, 1}, {2e9, 0, 1.5}};  // the second: 8e9 pixels after division
  KvddPoint pixels[2];
  KvddPointD doubles[2];
  KvddPointD listed[2];
  EXPECT_TRUE(set.active().toPixelsChecked(2, points, pixels, doubles));
  EXPECT_DOUBLE_EQ(doubles[1].x, 8e9);
  set.active().toPixels(2, points, listed);
  EXPECT_DOUBLE_EQ(listed[0].y, 40.0);
}

TEST(Opt2dTransforms, IntegerPixelsBeyondTheRangeAreHeldAtItsEdge) {
  KvMfTransformSet2d set;
  KvGeMatrix3d m;
  kvMfChooseTransform(set, m);
  // Wrapped to 32 bits, 5e9 would land at about 7e8 and -5e9 at -7e8, on the wrong side of the screen.
  EXPECT_EQ(set.active().toPixelInt({5e9, -5e9, 0}), (KvddPoint{2147483547, -2147483547}));
  EXPECT_EQ(kvMfRoundPixel(2.5), 2);
}

TEST(Opt2dTransforms, AttachTakesTheViewMatricesBoundsAndRangeFlag) {
  mftest::PlanView view;
  KvMfTransformSet2d set;
  kvMfAttachTransformSet(set, view);
  const KvGeMatrix3d expected = view.worldToDeviceMatrix();
  EXPECT_TRUE(set.worldToScreen.isEqualTo(expected));
  EXPECT_DOUBLE_EQ(set.screenBounds.minX, 0.0);
  EXPECT_DOUBLE_EQ(set.screenBounds.maxX, 400.0);
  EXPECT_DOUBLE_EQ(set.screenBounds.minY, 0.0);
  EXPECT_DOUBLE_EQ(set.screenBounds.maxY, 300.0);
  EXPECT_FALSE(set.checkRange);
  // At ten pixels a unit, an x of -1e9 lands near pixel -1e10, beyond 32 bits. Attaching again to
  // the same set must refresh the flag.
  view.scene = KvGeExtents3d({-1e9, 0, 0}, {1, 1, 0});
  kvMfAttachTransformSet(set, view);
  EXPECT_TRUE(set.checkRange);
}

}  // namespace
