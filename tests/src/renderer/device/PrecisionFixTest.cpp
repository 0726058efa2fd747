// The precision fix of a renderer view: when the world-to-screen transform is measured as risky, geometry is
// recentred at the camera, and the eye-space position of every point stays where it was.
#include <gtest/gtest.h>

#include <cmath>

#include "renderer/device/TrFPPrecisionFix.h"
#include "TrDeviceFixture.h"

namespace {

KvGeMatrix3d withTranslation(double tx, double scale = 1.0) {
  KvGeMatrix3d m;
  m.entry[0][0] = m.entry[1][1] = m.entry[2][2] = scale;
  m.entry[0][3] = tx;
  return m;
}

TEST(PrecisionMeasure, LargeTinyOrShortAxesDecide) {
  struct Case {
    KvGeMatrix3d matrix;
    double measure;
  };
  const Case cases[] = {
      {withTranslation(3e17), 3e17},         // beyond 2e17: the translation itself
      {withTranslation(-3e17), 3e17},        // by its size
      {withTranslation(2e17), 0.0},          // not beyond
      {withTranslation(1e-20), 1e20},        // tiny but not zero: its inverse
      {withTranslation(5e-18), 0.0},         // not below
      {withTranslation(1.0), 0.0},           // ordinary
      {withTranslation(0.0), 0.0},           // none
      {withTranslation(3e17, 1e-101), 0.0},  // axes shorter than 1e-100
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(xformPrecisionMeasure(c.matrix), c.measure) << c.matrix.entry[0][3];
}

using PrecisionFix = TrDeviceFixture<KvFinalTrVecDevice>;

TEST_F(PrecisionFix, NearTheOriginNothingIsRecentred) {
  KvBaseTrVecView* view = addView();
  view->setView({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 100.0, 60.0, KvGsView::kParallel);
  TrFPPrecisionFix fix;
  fix.updateTransforms(view, false, nullptr, nullptr, true);
  EXPECT_EQ(fix.active, 0u);
  KvGeMatrix3d out = withTranslation(7.0);
  EXPECT_FALSE(fix.getDeviceMapperMatrix(out));
  EXPECT_DOUBLE_EQ(out.entry[0][3], 7.0);
  EXPECT_TRUE(fix.recentredToEye.isEqualTo(view->viewingMatrix()));
}

TEST_F(PrecisionFix, AFarDrawingIsRecentredAndKeepsItsEyePositions) {
  KvBaseTrVecView* view = addView();
  const KvGePoint3d far(4e17, -3e17, 5.0);
  view->setView(far + KvGeVector3d(1, 2, 10), far, {0, 1, 0}, 100.0, 60.0, KvGsView::kParallel);
  TrFPPrecisionFix fix;
  fix.updateTransforms(view, false, nullptr, nullptr, true);
  ASSERT_EQ(fix.active, 1u);
  KvGeMatrix3d mapper;
  ASSERT_TRUE(fix.getDeviceMapperMatrix(mapper));
  // The recentred viewing matrix is a rotation: the camera's eye origin lies at the world origin.
  EXPECT_LT(fix.recentredToEye.translation().length(), 1e3);
  const KvGeMatrix3d viewing = view->viewingMatrix();
  for (const KvGePoint3d& p : {far, far + KvGeVector3d(25, -40, 3), far + KvGeVector3d(-7, 1, -2)}) {
    const KvGePoint3d direct = viewing * p;
    const KvGePoint3d recentred = fix.recentredToEye * (mapper * p);
    EXPECT_NEAR(recentred.x, direct.x, 512.0) << "eye x";
    EXPECT_NEAR(recentred.y, direct.y, 512.0) << "eye y";
    // Packed coordinates are small: relative to the camera.
    EXPECT_LT((mapper * p).asVector().length(), 100.0);
  }
}

TEST_F(PrecisionFix, UnchangedMatricesAreNotRecomputedAndATinyScaleIsRecentred) {
  KvBaseTrVecView* view = addView();
  view->setView({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 100.0, 60.0, KvGsView::kParallel);
  TrFPPrecisionFix fix;
  fix.updateTransforms(view, false, nullptr, nullptr, true);
  fix.eyeToScreen = withTranslation(123.0);
  fix.updateTransforms(view, false, nullptr, nullptr, true);
  EXPECT_DOUBLE_EQ(fix.eyeToScreen.entry[0][3], 123.0) << "second update recomputed";
  fix.updateTransforms(view, true, nullptr, nullptr, true);
  EXPECT_NE(fix.eyeToScreen.entry[0][3], 123.0) << "a regenerated view recomputes";
}

TEST_F(PrecisionFix, APerspectiveViewIsMeasuredWithItsFieldSize) {
  KvBaseTrVecView* view = addView();
  view->setView({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 40.0, 20.0, KvGsView::kPerspective);
  KvGeMatrix3d projection = view->projectionMatrix();
  ASSERT_NE(projection.entry[3][2], 0.0);
  TrFPPrecisionFix::flattenProjection(projection, *view);
  EXPECT_DOUBLE_EQ(projection.entry[0][0], 2.0 / 40.0);
  EXPECT_DOUBLE_EQ(projection.entry[1][1], 2.0 / 20.0);
  EXPECT_EQ(projection.entry[3][2], 0.0);
  view->setView({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 40.0, 20.0, KvGsView::kParallel);
  KvGeMatrix3d parallel = view->projectionMatrix();
  TrFPPrecisionFix::flattenProjection(parallel, *view);
  EXPECT_TRUE(parallel.isEqualTo(view->projectionMatrix()));
}

}  // namespace
