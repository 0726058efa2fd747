// The switches a device sets for how its views draw: drawing the models in the order of their render types, and
// drawing every child of a block where the spatial index would cull those outside the viewport; and a model that
// keeps out of the views' extents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestScene.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiDrawableDesc.h"

namespace {

using gstest::Scene;

KvGsBaseVectorizeDevice& deviceOf(Scene& scene) { return *static_cast<KvGsBaseVectorizeDevice*>(scene.device.get()); }

// A polyline in colour 6, its own root drawable.
void makeLooseEntity(gstest::Shape& loose) {
  loose.color = 6;
  loose.attributes = static_cast<uint32_t>(KvGiDrawableFlag::kIsAnEntity);
  loose.polylines.push_back({{100, 100, 0}, {120, 100, 0}});
}

TEST(DeviceSwitches, SortingByRenderTypeDrawsTheMainModelBeforeAHighlightModelAddedEarlier) {
  Scene scene(1);
  scene.model->setRenderType(KvGsModel::kHighlight);
  KvSmartPtr<KvGsModel> main(scene.device->createModel(), kKvRxObjAttach);
  KvStaticRxObject<gstest::Shape> loose;
  makeLooseEntity(loose);
  scene.view->add(&loose, main.get());

  // In the order the roots were added: the block's shape (colour 1) first.
  std::vector<std::string> drawn = scene.update();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn.front().rfind("polyline c1 ", 0), 0u) << drawn.front();
  EXPECT_EQ(drawn.back().rfind("polyline c6 ", 0), 0u) << drawn.back();

  deviceOf(scene).setSortRenderTypes(true);
  scene.view->invalidate();
  drawn = scene.update();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn.front().rfind("polyline c6 ", 0), 0u) << drawn.front();
  EXPECT_EQ(drawn[1].rfind("polyline c1 ", 0), 0u) << drawn[1];
}

TEST(DeviceSwitches, WithoutTheSpatialIndexAViewShowingPartOfABlockDrawsEveryChild) {
  Scene scene(40);
  scene.update();
  // A quarter of the width around the first shape: most of the block lies outside the viewport.
  scene.view->dolly(-145.0, -95.0, 0.0);
  scene.view->zoom(4.0);
  scene.update();
  scene.view->invalidate();
  scene.update();
  ASSERT_EQ(scene.view->statistics().recorded, 0u);
  const uint32_t culled = scene.view->statistics().played;
  EXPECT_GT(culled, 0u);
  EXPECT_LT(culled, 40u);

  deviceOf(scene).disableSpatialIndex(true);
  scene.view->invalidate();
  scene.update();
  EXPECT_EQ(scene.view->statistics().played, 40u);
}

TEST(DeviceSwitches, AModelWithoutViewExtentsCalculationAddsNothingToTheViewsExtents) {
  Scene scene(1);
  KvStaticRxObject<gstest::Shape> near;
  makeLooseEntity(near);
  scene.view->add(&near, scene.model.get());
  KvSmartPtr<KvGsModel> jig(scene.device->createModel(), kKvRxObjAttach);
  KvStaticRxObject<gstest::Shape> far;
  makeLooseEntity(far);
  far.polylines = {{{1000, 1000, 0}, {1010, 1000, 0}}};
  scene.view->add(&far, jig.get());
  KvGeExtents3d with;
  ASSERT_TRUE(scene.view->viewExtents(with));

  static_cast<KvGsBaseModel*>(jig.get())->setEnableViewExtentsCalculation(false);
  KvGeExtents3d without;
  ASSERT_TRUE(scene.view->viewExtents(without));
  EXPECT_NEAR(with.maxPoint().x - without.maxPoint().x, 890.0, 1e-6);
}

}  // namespace
