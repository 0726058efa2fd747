// The framework joined with the graphics-interface vectorizer, as the module's views are: a test view records each
// entity of a small scene through the vectorizer into a metafile of simplified primitives with their colours and
// markers, plays the metafiles into the device's record in drawing order, and gives the same record on 1, 2 and 8
// workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

#include "support/gs/KvGsGridScene.h"
#include "support/gs/KvGsRecordingView.h"

namespace {

using kvtest::RecordingGeometry;
using kvtest::TestDevice;
using kvtest::TestMetafile;
using TestView = kvtest::RecordingView;
using TestModule = kvtest::RecordingModule;

// Shapes draw polylines and circles with a colour and markers; groups draw other drawables.
class Shape : public kvtest::GridShape {
 public:
  // A one-pixel tick drawn in the viewport: its length in world units depends on the zoom.
  bool pixelTick = false;
  mutable std::atomic<int> worldDraws{0};

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    if (traits)
      traits->setColor(color);
    return pixelTick ? static_cast<uint32_t>(KvGiDrawableFlag::kViewDependentViewportDraw) : 0;
  }
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    ++worldDraws;
    if (pixelTick)
      return false;
    KvGsMarker marker = 1;
    for (const auto& line : polylines) {
      draw->subEntityTraits().setSelectionMarker(marker++);
      draw->geometry().polyline(static_cast<uint32_t>(line.size()), line.data(), nullptr, kKvGiNoMarker);
    }
    for (const Circle& c : circles) {
      draw->subEntityTraits().setSelectionMarker(marker++);
      draw->geometry().circle(c.center, c.radius, KvGeVector3d::kZAxis);
    }
    for (const KvGiDrawable* child : children)
      draw->geometry().draw(child);
    return true;
  }
  void subViewportDraw(KvGiViewportDraw* draw) const override {
    KvGePoint2d pixels;
    draw->viewport().getNumPixelsInUnitSquare(nullptr, pixels);
    const KvGePoint3d tick[2] = {{0, 0, 0}, {1.0 / pixels.x, 0, 0}};
    draw->geometry().polyline(2, tick, nullptr, kKvGiNoMarker);
  }
};

using Scene = kvtest::GridScene<TestModule, TestView, Shape, TestDevice>;

TEST(VectorizerJoin, RecordsEachEntityOnceAndPlaysItsMetafileOnRedraw) {
  Scene scene(3);
  const std::vector<std::string> first = scene.update();
  // Entity 0: a polyline (marker 1) and a circle (marker 2) in colour 1; entities 1 and 2: one polyline each.
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first[0],
            "polyline c1 m1 (-150.000000,-100.000000,0.000000) (-140.000000,-100.000000,0.000000) "
            "(-140.000000,-95.000000,0.000000)");
  EXPECT_EQ(first[1].rfind("polyline c1 m2 ", 0), 0u) << first[1];
  EXPECT_EQ(first[2].rfind("polyline c2 m1 (-135.000000,-100.000000", 0), 0u) << first[2];
  EXPECT_EQ(first[3].rfind("polyline c3 m1 (-120.000000,-100.000000", 0), 0u) << first[3];
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(scene.view->statistics().recorded, 3u);
  EXPECT_TRUE(scene.device->isValid());

  // A redraw of an invalid view plays the cached metafiles: no entity draws itself again.
  const int drawsBefore = scene.shapes[0]->worldDraws;
  scene.view->invalidate();
  EXPECT_EQ(scene.update(), first);
  EXPECT_EQ(scene.shapes[0]->worldDraws, drawsBefore);
  EXPECT_EQ(scene.view->statistics().recorded, 0u);
  EXPECT_EQ(scene.view->statistics().played, 3u);

  // A modified entity is recorded again, alone.
  scene.shapes[1]->color = 5;
  scene.model->onModified(scene.shapes[1].get(), &scene.block);
  const std::vector<std::string> afterEdit = scene.update();
  EXPECT_EQ(scene.view->statistics().recorded, 1u);
  EXPECT_EQ(afterEdit[2].rfind("polyline c5 m1 ", 0), 0u) << afterEdit[2];
  EXPECT_EQ(scene.shapes[0]->worldDraws, drawsBefore);
}

TEST(VectorizerJoin, CircleDeviationFollowsTheZoom) {
  Scene scene(1);
  const std::vector<std::string> before = scene.update();
  ASSERT_EQ(before.size(), 2u);
  auto points = [](const std::string& record) { return std::count(record.begin(), record.end(), '('); };
  const auto coarse = points(before[1]);
  // Eight times the pixels per unit: the cached circle is too coarse and is recorded again with more points.
  // Centred on the shape's circle first, so that it still shows.
  scene.view->dolly(-145.0, -95.0, 0.0);
  scene.view->zoom(8.0);
  const std::vector<std::string> after = scene.update();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(scene.view->statistics().recorded, 1u);
  EXPECT_GT(points(after[1]), coarse * 2);
  // A pan keeps the deviation and the cache.
  scene.view->dolly(5.0, 0.0, 0.0);
  scene.update();
  EXPECT_EQ(scene.view->statistics().recorded, 0u);
}

TEST(VectorizerJoin, ViewDependentEntitiesAreRegeneratedWhenTheCameraMoves) {
  Scene scene(1);
  KvStaticRxObject<Shape> tick;
  tick.pixelTick = true;
  tick.color = 3;
  scene.block.children.push_back(&tick);
  scene.model->onAdded(&tick, &scene.block);
  std::vector<std::string> record = scene.update();
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[2], "polyline c3 m0 (0.000000,0.000000,0.000000) (1.000000,0.000000,0.000000)");
  // A small zoom keeps the other entities' graphics but not the tick's, which is a pixel long again.
  scene.view->zoom(1.25);
  record = scene.update();
  EXPECT_EQ(scene.view->statistics().recorded, 1u);
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[2], "polyline c3 m0 (0.000000,0.000000,0.000000) (0.800000,0.000000,0.000000)");
  scene.block.children.pop_back();
  scene.model->onErased(&tick, &scene.block);
}

TEST(VectorizerJoin, OneTwoAndEightWorkersGiveTheSameRecord) {
  const std::vector<std::string> record = kvtest::expectOneRecordOnOneTwoAndEightWorkers<Scene>(
      [](const Shape& shape) { return shape.worldDraws.load(); }, [](Scene&, const std::vector<std::string>&) {});
  EXPECT_EQ(record.size(), 400u);
}

}  // namespace
