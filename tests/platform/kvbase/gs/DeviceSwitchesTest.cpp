// The switches a device sets for how its views draw: drawing the models in the order of their render types, and
// drawing every child of a block where the spatial index would cull those outside the viewport; and a model that
// keeps out of the views' extents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "TestScene.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"

namespace {

using gstest::Scene;

KvGsBaseVectorizeDevice& deviceOf(Scene& scene) { return *static_cast<KvGsBaseVectorizeDevice*>(scene.device.get()); }

// A layer of the drawing: it answers its state as layers do, through the layer traits taker.
class Layer : public gstest::Shape {
 public:
  uint32_t flags = 0;

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    if (auto* taker = dynamic_cast<KvGiLayerTraitsTaker*>(traits))
      taker->setLayerFlags(flags);
    return 0;
  }
};

// A shape on a layer.
class ShapeOnLayer : public gstest::Shape {
 public:
  KvGiObjectId layer = nullptr;

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    gstest::Shape::subSetAttributes(traits);
    traits->setLayer(layer);
    return attributes;
  }
};

// A context that opens one layer by its id.
class OneLayerContext : public KvGiDefaultContext {
 public:
  KvGiObjectId id = nullptr;
  KvGiDrawable* layer = nullptr;
  KvGiDrawable* openDrawable(KvGiObjectId asked) const override {
    if (asked != id || !layer)
      return nullptr;
    kvrxAddRef(layer);
    return layer;
  }
};

// Collects the drawables a pick reports.
struct Hits : KvGsSelectionReactor {
  std::vector<const KvGiDrawable*> drawables;
  int32_t selectedPath(const KvGiPathNode&, const KvGiViewport*) override { return -1; }
  uint32_t selectedDrawable(const KvGiDrawableDesc& desc) override {
    drawables.push_back(desc.transientDrawable);
    return 0;
  }
};

// A polyline in colour 6, its own root drawable.
void makeLooseEntity(gstest::Shape& loose) {
  loose.color = 6;
  loose.attributes = static_cast<uint32_t>(KvGiDrawableFlag::kIsAnEntity);
  loose.polylines.push_back({{100, 100, 0}, {120, 100, 0}});
}

TEST(DeviceSwitches, SortingByRenderTypeDrawsTheMainModelBeforeAHighlightModelAddedEarlier) {
  // The drawables are declared first so that they outlive the models that refer to them.
  KvStaticRxObject<gstest::Shape> loose;
  makeLooseEntity(loose);
  Scene scene(1);
  scene.model->setRenderType(KvGsModel::kHighlight);
  KvSmartPtr<KvGsModel> main(scene.device->createModel(), kKvRxObjAttach);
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

// The children the index finds are drawn a run at a time: across several runs each visible child is drawn once, in
// the order the full walk draws them, and none that lies inside the viewport is left out.
TEST(DeviceSwitches, AViewShowingPartOfABlockDrawsWhatShowsInTheFullWalksOrder) {
  Scene scene(2000);
  scene.update();
  // 800 x 600 units around the origin: about the first forty rows of the grid's hundred.
  scene.view->zoom(0.5);
  scene.view->invalidate();
  const std::vector<std::string> culled = scene.update();
  ASSERT_EQ(scene.view->statistics().recorded, 0u);
  const uint32_t played = scene.view->statistics().played;
  EXPECT_GT(played, 600u);
  EXPECT_LT(played, 1000u);

  deviceOf(scene).disableSpatialIndex(true);
  scene.view->invalidate();
  const std::vector<std::string> all = scene.update();
  ASSERT_EQ(scene.view->statistics().played, 2000u);
  const std::set<std::string> shown(culled.begin(), culled.end());
  EXPECT_EQ(shown.size(), culled.size());
  std::vector<std::string> inOrder;
  std::copy_if(all.begin(), all.end(), std::back_inserter(inOrder),
               [&](const std::string& record) { return shown.count(record) > 0; });
  EXPECT_EQ(inOrder, culled);
  size_t missing = 0;
  for (const auto& shape : scene.shapes) {
    const KvGePoint3d& start = shape->polylines.front().front();
    if (std::fabs(start.x) <= 390.0 && std::fabs(start.y) <= 290.0)
      missing += shown.count(gstest::describe("polyline", shape->color, 1, shape->polylines.front())) == 0;
  }
  EXPECT_EQ(missing, 0u);
}

TEST(DeviceSwitches, AModelWithoutViewExtentsCalculationAddsNothingToTheViewsExtents) {
  KvStaticRxObject<gstest::Shape> near;
  makeLooseEntity(near);
  KvStaticRxObject<gstest::Shape> far;
  makeLooseEntity(far);
  far.polylines = {{{1000, 1000, 0}, {1010, 1000, 0}}};
  Scene scene(1);
  scene.view->add(&near, scene.model.get());
  KvSmartPtr<KvGsModel> jig(scene.device->createModel(), kKvRxObjAttach);
  scene.view->add(&far, jig.get());
  KvGeExtents3d with;
  ASSERT_TRUE(scene.view->viewExtents(with));

  static_cast<KvGsBaseModel*>(jig.get())->setEnableViewExtentsCalculation(false);
  KvGeExtents3d without;
  ASSERT_TRUE(scene.view->viewExtents(without));
  EXPECT_NEAR(with.maxPoint().x - without.maxPoint().x, 890.0, 1e-6);
}

TEST(DeviceSwitches, WithOffLayersDisplayedAPickPassesOverWhatLiesOnALayerThatIsOff) {
  KvStaticRxObject<Layer> layer;
  KvStaticRxObject<ShapeOnLayer> loose;
  makeLooseEntity(loose);
  loose.layer = reinterpret_cast<KvGiObjectId>(uintptr_t{1});
  KvStaticRxObject<OneLayerContext> context;
  context.id = loose.layer;
  context.layer = &layer;
  Scene scene(1);
  scene.device->setUserGiContext(&context);
  deviceOf(scene).enableDisplayOffLayers(true);
  scene.view->add(&loose, scene.model.get());
  scene.update();
  // Device pixels of world points: the view maps x -200..200 onto 0..400 and y -150..150 onto 300..0.
  auto pixel = [](double x, double y) { return KvGsDCPoint{int32_t(x + 200), int32_t(150 - y)}; };
  const KvGsDCPoint window[2] = {pixel(95, 95), pixel(125, 105)};
  auto pick = [&] {
    Hits hits;
    scene.view->select(window, 2, &hits, KvGsView::kCrossing);
    return hits.drawables;
  };
  EXPECT_EQ(pick(), std::vector<const KvGiDrawable*>{&loose});
  layer.flags = KvGiLayerTraitsTaker::kOff;
  EXPECT_TRUE(pick().empty());
  layer.flags = 0;
  EXPECT_EQ(pick(), std::vector<const KvGiDrawable*>{&loose});
  scene.device->setUserGiContext(nullptr);
}

}  // namespace
