// The view's camera and matrices against points worked out by hand: where the target and the field's corners land
// in pixels, pixels per unit, zoom, dolly, orbit and roll, perspective, viewports and line weights.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "TestScene.h"
#include "kvbase/gs/spatial/KvGsEyeRect.h"
#include "kvbase/rx/basics/KvError.h"

namespace {

using gstest::Scene;

void expectPixel(const KvGsView& view, const KvGePoint3d& world, double x, double y) {
  const KvGePoint3d p = view.worldToDeviceMatrix() * world;
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(ViewMatrices, TheFieldFillsTheViewportWithRowsGrowingDownwards) {
  Scene scene(0);
  KvGsView& view = *scene.view;
  // 400 x 300 pixels show a field of 400 x 300 units around the origin, looking down the z axis.
  expectPixel(view, {0, 0, 0}, 200, 150);
  expectPixel(view, {-200, -150, 0}, 0, 300);
  expectPixel(view, {200, 150, 0}, 400, 0);
  expectPixel(view, {200, 150, 55}, 400, 0);  // a parallel projection ignores depth
  KvGePoint2d density;
  view.getNumPixelsInUnitSquare({0, 0, 0}, density);
  EXPECT_DOUBLE_EQ(density.x, 1.0);
  EXPECT_DOUBLE_EQ(density.y, 1.0);

  // The left half of the device as the viewport: the same field squeezed into 200 pixels.
  view.setViewport(KvGePoint2d(0.0, 0.0), KvGePoint2d(0.5, 1.0));
  expectPixel(view, {200, 150, 0}, 200, 0);
  EXPECT_TRUE(scene.view->isPointInViewport(100, 100));
  EXPECT_FALSE(scene.view->isPointInViewport(300, 100));
}

TEST(ViewMatrices, ZoomDollyOrbitAndRoll) {
  Scene scene(0);
  gstest::View& view = *scene.view;
  view.zoom(2.0);
  EXPECT_DOUBLE_EQ(view.fieldWidth(), 200.0);
  expectPixel(view, {100, 75, 0}, 400, 0);
  EXPECT_THROW(view.zoom(0.0), KvError);
  EXPECT_THROW(view.zoom(-1.0), KvError);
  EXPECT_DOUBLE_EQ(view.fieldWidth(), 200.0) << "a refused zoom changes nothing";

  // Looking down the z axis with y up, eye x is world x.
  view.dolly(10.0, 5.0, 0.0);
  EXPECT_TRUE(view.target().isEqualTo({10, 5, 0}));
  EXPECT_TRUE(view.position().isEqualTo({10, 5, 10}));
  expectPixel(view, {10, 5, 0}, 200, 150);

  // A quarter turn about the eye x axis brings the camera from above to the front (-y side).
  view.orbit(std::numbers::pi / 2, 0.0);
  EXPECT_NEAR(view.position().distanceTo(view.target()), 10.0, 1e-9);
  EXPECT_TRUE((view.position() - view.target()).normal().isEqualTo({0, -1, 0}, KvGeTol(1e-9)));
  EXPECT_TRUE(view.upVector().normal().isEqualTo({0, 0, 1}, KvGeTol(1e-9)));

  // Rolling turns the up vector about the view direction.
  const KvGeVector3d direction = view.position() - view.target();
  view.roll(std::numbers::pi / 2);
  EXPECT_TRUE((view.position() - view.target()).isEqualTo(direction, KvGeTol(1e-9)));
  EXPECT_NEAR(view.upVector().dotProduct(direction), 0.0, 1e-9);
  EXPECT_FALSE(view.upVector().normal().isEqualTo({0, 0, 1}, KvGeTol(1e-9)));
}

TEST(ViewMatrices, PerspectiveShowsNearerPointsLarger) {
  Scene scene(0);
  gstest::View& view = *scene.view;
  view.setView({0, 0, 100}, {0, 0, 0}, KvGeVector3d::kYAxis, 400.0, 300.0, KvGsView::kPerspective);
  ASSERT_TRUE(view.isPerspective());
  KvGePoint2d atTarget, nearer, nearerParallel;
  view.getNumPixelsInUnitSquare({0, 0, 0}, atTarget);
  view.getNumPixelsInUnitSquare({0, 0, 50}, nearer);
  view.getNumPixelsInUnitSquare({0, 0, 50}, nearerParallel, false);
  EXPECT_DOUBLE_EQ(atTarget.x, 1.0) << "the target plane keeps the field's scale";
  EXPECT_GT(nearer.x, atTarget.x);
  EXPECT_DOUBLE_EQ(nearerParallel.x, 1.0);
  // The perspective division and its inverse undo each other.
  KvGePoint3d eye(10, 20, 30);
  ASSERT_TRUE(view.doPerspectivePt(eye));
  EXPECT_GT(std::fabs(eye.x), 10.0);
  ASSERT_TRUE(view.doInversePerspectivePt(eye));
  EXPECT_TRUE(eye.isEqualTo({10, 20, 30}, KvGeTol(1e-9)));
}

TEST(ViewMatrices, BadCamerasAreRefusedAndLeaveTheViewAsItWas) {
  Scene scene(0);
  gstest::View& view = *scene.view;
  EXPECT_THROW(view.setView({1, 1, 1}, {1, 1, 1}, KvGeVector3d::kYAxis, 1, 1), KvError);
  EXPECT_THROW(view.setView({0, 0, 1}, {0, 0, 0}, KvGeVector3d::kZAxis, 1, 1), KvError);
  EXPECT_THROW(view.setView({0, 0, 1}, {0, 0, 0}, KvGeVector3d::kYAxis, 0, 1), KvError);
  EXPECT_THROW(view.setLensLength(-5.0), KvError);
  EXPECT_TRUE(view.position().isEqualTo({0, 0, 10}));
  EXPECT_DOUBLE_EQ(view.fieldWidth(), 400.0);
  const std::vector<int> counts{3};
  EXPECT_THROW(view.setViewportClipRegion(counts, {{0, 0}, {1, 0}}), KvError) << "counts must add up";
  EXPECT_FALSE(view.hasViewportClipRegion());
}

TEST(ViewMatrices, ParametersCopyAndLineWeights) {
  Scene scene(0);
  gstest::View& view = *scene.view;
  view.setView({5, 5, 50}, {5, 5, 0}, KvGeVector3d::kXAxis, 80.0, 60.0);
  KvSmartPtr<KvGsView> other(scene.device->createView(), kKvRxObjAttach);
  view.viewParameters(other.get());
  EXPECT_TRUE(other->position().isEqualTo(view.position()));
  EXPECT_TRUE(other->upVector().isEqualTo(view.upVector()));
  EXPECT_DOUBLE_EQ(other->fieldHeight(), 60.0);

  view.setLineweightToDcScale(0.1);
  EXPECT_DOUBLE_EQ(view.lineweightToPixels(50), 5.0);
  EXPECT_DOUBLE_EQ(view.lineweightToPixels(-1), 0.0) << "ByLayer and the like are resolved before";
  // With a table, a weight takes the entry of the largest standard weight not above it.
  std::vector<uint8_t> table(24);
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<uint8_t>(i);
  view.setLineweightEnum(table);
  EXPECT_DOUBLE_EQ(view.lineweightToPixels(25), 7.0);
  EXPECT_DOUBLE_EQ(view.lineweightToPixels(26), 7.0);
  EXPECT_DOUBLE_EQ(view.lineweightToPixels(211), 23.0);
}

}  // namespace

namespace {

TEST(ViewMatrices, SafeZoomKeepsThePointUnderThePixelAndPanFollowsTheOffset) {
  Scene scene(0);
  gstest::View& view = *scene.view;
  // World (100, 50) shows at pixel (300, 100); zooming about that pixel keeps it there.
  expectPixel(view, {100, 50, 0}, 300, 100);
  ASSERT_TRUE(view.safeZoom({300, 100}, 4.0));
  expectPixel(view, {100, 50, 0}, 300, 100);
  EXPECT_DOUBLE_EQ(view.fieldWidth(), 100.0);
  // Panning by (10, -5) pixels moves the picture with the offset.
  ASSERT_TRUE(view.safePan({10, -5}));
  expectPixel(view, {100, 50, 0}, 310, 95);
}

TEST(ViewMatrices, TheViewStackKeepsTheNewest33Cameras) {
  Scene scene(0);
  gstest::View& view = *scene.view;
  EXPECT_FALSE(view.popView(true)) << "an empty stack";
  for (int i = 0; i < 34; ++i) {
    view.setView({double(i), 0, 10}, {double(i), 0, 0}, KvGeVector3d::kYAxis, 400.0, 300.0);
    view.pushView();
  }
  EXPECT_EQ(view.viewStackSize(), 33u);
  view.zoom(3.0);
  EXPECT_TRUE(view.popView(true));
  EXPECT_TRUE(view.target().isEqualTo({33, 0, 0}));
  EXPECT_DOUBLE_EQ(view.fieldWidth(), 400.0);
  EXPECT_FALSE(view.popView(false)) << "popping without restore drops the camera";
  EXPECT_TRUE(view.target().isEqualTo({33, 0, 0}));
  while (view.viewStackSize() > 1)
    view.popView(false);
  EXPECT_TRUE(view.popView(true));
  EXPECT_TRUE(view.target().isEqualTo({1, 0, 0})) << "the first camera pushed is gone";
}

}  // namespace

namespace {

// The culling's eye rectangle of a box against its plain form, eight transformed corners, on random affine
// transforms (turned, scaled, mirrored, moved) and boxes, flat ones among them: the two must agree exactly.
TEST(EyeRect, EqualsTheRectangleOfTheEightTransformedCorners) {
  std::mt19937 random(20);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> magnitude(-6.0, 6.0);
  for (int round = 0; round < 2000; ++round) {
    KvGeMatrix3d m;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column)
        m(row, column) = round % 5 == 0 && column == row ? 0.0 : unit(random) * std::pow(10.0, magnitude(random));
    const double scale = std::pow(10.0, magnitude(random));
    const KvGePoint3d a(unit(random) * scale, unit(random) * scale, unit(random) * scale);
    KvGePoint3d b = a + KvGeVector3d(std::fabs(unit(random)) * scale, std::fabs(unit(random)) * scale,
                                     round % 3 == 0 ? 0.0 : std::fabs(unit(random)) * scale);
    const KvGeExtents3d box(a, b);
    KvGePoint2d plainLow, plainHigh, low, high;
    kvgsEyeRectOfCorners(m, box, plainLow, plainHigh);
    kvgsEyeRect(m, box, low, high);
    ASSERT_EQ(low.x, plainLow.x) << "round " << round;
    ASSERT_EQ(low.y, plainLow.y) << "round " << round;
    ASSERT_EQ(high.x, plainHigh.x) << "round " << round;
    ASSERT_EQ(high.y, plainHigh.y) << "round " << round;
  }
  // A perspective transform divides through: the plain form answers for it.
  KvGeMatrix3d perspective;
  perspective(3, 2) = -0.1;
  const KvGeExtents3d box(KvGePoint3d(-1, -1, -1), KvGePoint3d(2, 3, 1));
  KvGePoint2d plainLow, plainHigh, low, high;
  kvgsEyeRectOfCorners(perspective, box, plainLow, plainHigh);
  kvgsEyeRect(perspective, box, low, high);
  EXPECT_EQ(low.x, plainLow.x);
  EXPECT_EQ(high.y, plainHigh.y);
}

}  // namespace
