// Changed layers reach the shader renderer's graphics model: a redraw-only state change keeps the recorded graphics,
// any other change drops them in the views it touches, and a new line type or a freeze regenerates everything. The
// traits taker of a view answers a layer's questions from that view alone.
#include <gtest/gtest.h>

#include <map>

#include "TestView.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvGiLayerTraitsDraw.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "renderer/scenegraph/KvGiLayerTraitsTakerView.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "util/KvGiDrawableImpl.h"

namespace {

// Turns a small number into an id. The code in these tests merely compares such ids and does not
// read through them.
KvGiObjectId fakeId(uintptr_t n) { return reinterpret_cast<KvGiObjectId>(n); }

// A layer whose traits the test sets. A view-dependent one answers false from its world draw and takes, in each
// viewport, the colour and state given for that viewport's local id (the world values elsewhere).
class TestLayer : public KvGiDrawableImpl {
 public:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    traits->setTrueColor(KvCmEntityColor::fromRGBM(color));
    traits->setLineType(lineType);
    // Only a layer traits taker can accept the state flags; any other traits object gets just the
    // colour and line type. The flags are also the return value, from which record() takes them
    // for a world-drawn layer.
    if (auto* taker = kvrxCast<KvGiLayerTraitsTaker>(traits))
      taker->setLayerFlags(flags);
    return flags;
  }
  // False says the world draw is not enough and the viewport draw must follow.
  bool subWorldDraw(KvGiWorldDraw*) const override { return !viewDependent; }
  void subViewportDraw(KvGiViewportDraw* draw) const override {
    const uint32_t id = draw->viewport().viewportId();
    // The cast result is used unchecked, so this draw must be given a layer traits taker, as
    // KvGiLayerTraitsTakerView provides.
    auto* taker = kvrxCast<KvGiLayerTraitsTaker>(&draw->subEntityTraits());
    if (auto found = perViewColor.find(id); found != perViewColor.end())
      taker->setTrueColor(KvCmEntityColor::fromRGBM(found->second));
    if (auto found = perViewFlags.find(id); found != perViewFlags.end())
      taker->setLayerFlags(found->second);
    // Keeps the view's answer about layer 77 so that a test can read it after the draw. The member
    // is mutable because drawing is const.
    visibleInLastView = draw->viewport().layerVisible(fakeId(77));
  }

  uint32_t color = 0xC2FF0000;
  KvGiObjectId lineType = fakeId(1);
  uint32_t flags = 0;
  bool viewDependent = false;
  std::map<uint32_t, uint32_t> perViewColor;
  std::map<uint32_t, uint32_t> perViewFlags;
  mutable bool visibleInLastView = true;
};

class Shape : public KvGiDrawableImpl {
 public:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

template <class T>
KvSmartPtr<T> make() {
  return {new KvRxObjectImpl<T>(), kKvRxObjAttach};
}

// Shows a drawable of the model in the view, which takes the next local viewport id of the model.
void show(KvGsViewImpl& view, KvGiDrawable& root, KvixGsModel3d& model) {
  // The id comes from the model and must then be stored in the view, since tests look up
  // recordings and overrides by the view's local id.
  view.add(&root, &model);
  view.setLocalViewportId(&model, model.addView(&view));
}

// A model shown in two views of one device, with one entity recorded in both and one layer whose traits are cached
// as the graphics were recorded with them.
struct LayerModel : ::testing::Test {
  LayerModel() {
    // Showing the views in this order gives views[0] local id 0 and views[1] local id 1. The tests
    // rely on it when they use one number as view index, viewport id and traits slot.
    for (auto& view : views) {
      view = newTestView();
      view->setDevice(device.get());
      show(*view, *root, *model);
    }
    entity = model->entityNode(root.get(), true);
    node = model->layerNode(layer.get(), true);
  }
  ~LayerModel() override {
    // The views are declared after the model and would be destroyed before it, so they are taken
    // out of it here, while both still exist.
    for (auto& view : views)
      model->removeView(view.get());
  }

  // Records the entity in every view, caches the layer's traits in the slots given, and leaves the device valid.
  void record(std::initializer_list<uint32_t> slots = {0}) {
    for (auto& view : views) {
      // An empty recording with no metafile is enough to make the entity valid for that viewport,
      // which is what recordedIn() asks about.
      entity->setMetafile(view->localViewportId(model.get()), nullptr, KvGeExtents3d());
      view->setValid(true);
    }
    for (const uint32_t slot : slots) {
      KvGiLayerTraits traits;
      // Slot 0 is the shared one. For a layer drawn the same everywhere it takes the world traits;
      // for a view-dependent layer it takes what view 0 sees.
      if (slot == 0 && !layer->viewDependent) {
        const KvGiLayerWorldTraits world = kvgiLayerWorldTraits(*layer, nullptr);
        traits = world.traits;
        // The state flags come from the attributes the layer returned and are copied in by hand,
        // so that the cached traits match the layer's present state.
        traits.flags = world.attributes;
      } else {
        KvGiLayerTraitsTakerView draw(*views[slot], model.get());
        // World values go in first and the viewport's own values over them. The other way round,
        // the per-view colour and flags would be overwritten. The slot doubles as an index into
        // views, so it must be 0 or 1.
        layer->setAttributes(&draw.taker());
        layer->viewportDraw(&draw);
        traits = draw.taker().layerTraits();
      }
      // Slots above the shared one must be reserved before traits can be stored in them.
      if (slot > 0)
        node->reserveLayerTraits(slot);
      node->setLayerTraits(slot, traits);
    }
    // Done last, so that a device found invalid later was made so after recording.
    device->setValid(true);
  }
  // The notice says that the layer changed but not how; the difference is worked out later from
  // the cached traits.
  void change() { model->onModified(layer.get(), nullptr); }
  bool recordedIn(int view) const { return entity->isValid(views[view]->localViewportId(model.get())); }

  KvSmartPtr<KvGsBaseVectorizeDevice> device = KvRxObjectImpl<KvGsBaseVectorizeDevice>::createObject();
  KvSmartPtr<KvixGsModel3d> model = make<KvixGsModel3d>();
  KvSmartPtr<Shape> root = make<Shape>();
  KvSmartPtr<TestLayer> layer = make<TestLayer>();
  KvSmartPtr<KvGsViewImpl> views[2];
  // Both node pointers were obtained from the model, and the fixture does not delete them.
  KvGsEntityNode* entity = nullptr;
  KvGsLayerNode* node = nullptr;
};

TEST_F(LayerModel, WithoutAChangedLayerNothingIsTouched) {
  record();
  EXPECT_FALSE(model->propagateLayerChanges(*device, false));
  EXPECT_TRUE(recordedIn(0));
  EXPECT_TRUE(recordedIn(1));
  EXPECT_TRUE(device->isValid());
  EXPECT_TRUE(views[0]->isValid());
}

TEST_F(LayerModel, AModifiedLayerKeepsItsCachedTraitsUntilTheModelWeighsThem) {
  record();
  layer->color = 0xC200FF00;
  change();
  ASSERT_EQ(model->changedLayers().size(), 1u);
  // The old traits must survive the notice, since they are what the new ones are compared with.
  // Dropping them here would leave no way to tell a cheap change from an expensive one.
  EXPECT_TRUE(node->isValidCache(0));
  EXPECT_EQ(node->layerTraits(0).color, 0xC2FF0000u);
}

struct LayerChange {
  const char* name;
  void (*apply)(TestLayer&);
  // What propagateLayerChanges should return and whether the whole model is then marked for
  // regeneration. keepsGraphics tells whether the entity's recordings and the layer's cached
  // traits both survive.
  bool regenerates;
  bool keepsGraphics;
};

TEST_F(LayerModel, EachKindOfWorldWideChangeDoesWhatItNeeds) {
  const LayerChange changes[] = {
      {"turned off", [](TestLayer& l) { l.flags = KvGiLayerTraitsTaker::kOff; }, false, true},
      {"locked and not plottable",
       [](TestLayer& l) { l.flags = KvGiLayerTraitsTaker::kLocked | KvGiLayerTraitsTaker::kNotPlottable; }, false,
       true},
      {"nothing at all", [](TestLayer&) {}, false, true},
      {"new colour", [](TestLayer& l) { l.color = 0xC200FF00; }, false, false},
      {"made layer zero", [](TestLayer& l) { l.flags = KvGiLayerTraitsTaker::kZero; }, false, false},
      {"new line type", [](TestLayer& l) { l.lineType = fakeId(2); }, true, false},
      {"frozen", [](TestLayer& l) { l.flags = KvGiLayerTraitsTaker::kFrozen; }, true, false},
  };
  for (const LayerChange& c : changes) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same layer. The order counts: the layer is restored and the marks
    // of the previous case are cleared before record() caches the traits, and the change is
    // applied after that, so it is the only difference.
    layer->color = 0xC2FF0000;
    layer->lineType = fakeId(1);
    layer->flags = 0;
    model->resetRegenDirty();
    node->invalidate();
    record();
    c.apply(*layer);
    change();
    // The notice itself may have invalidated the device. Making it valid again ensures that the
    // check below sees what the propagation did.
    device->setValid(true);

    // The result and the model's own mark must agree: a new line type or a freeze sets both, while
    // a new colour sets neither although it drops the graphics.
    EXPECT_EQ(model->propagateLayerChanges(*device, false), c.regenerates);
    EXPECT_EQ(model->isRegenAll(), c.regenerates);
    EXPECT_TRUE(model->changedLayers().empty());
    EXPECT_FALSE(node->hasFlag(KvGsNode::kQueuedLayer));
    EXPECT_EQ(recordedIn(0), c.keepsGraphics);
    EXPECT_EQ(recordedIn(1), c.keepsGraphics);
    EXPECT_EQ(node->isValidCache(0), c.keepsGraphics);
    if (c.keepsGraphics) {
      EXPECT_EQ(node->layerTraits(0).flags, layer->flags) << "the cached state takes the new flags";
      // This holds for the case without any change too: a layer that was reported as modified
      // leads to a redraw even if its traits compare equal.
      EXPECT_FALSE(device->isValid()) << "the devices redraw";
      EXPECT_EQ(model->getDirtyLayerNode()->size(), 0u);
    } else if (!c.regenerates) {
      // A dropped but not regenerated layer is handed on through the set of dirty layer nodes.
      // Where everything regenerates, the set is left unchecked.
      EXPECT_EQ(model->getDirtyLayerNode()->count(node), 1u);
    }
  }
}

TEST_F(LayerModel, AViewDependentLayerChangesOnlyTheViewWhereItDiffers) {
  layer->viewDependent = true;
  // Each view has cached traits of its own, so the new colour in view 1 is compared with slot 1
  // and view 0 finds no difference.
  record({0, 1});
  layer->perViewColor[1] = 0xC20000FF;
  change();
  EXPECT_FALSE(model->propagateLayerChanges(*device, false));
  EXPECT_TRUE(recordedIn(0));
  EXPECT_FALSE(recordedIn(1));
  EXPECT_TRUE(node->isValidCache(0));
  EXPECT_FALSE(node->isValidCache(1));
  EXPECT_FALSE(model->isRegenAll());

  // Frozen in view 0 alone: that view regenerates.
  record({0, 1});
  layer->perViewFlags[0] = KvGiLayerTraitsTaker::kFrozen;
  change();
  EXPECT_TRUE(model->propagateLayerChanges(*device, false));
  EXPECT_FALSE(recordedIn(0));
  EXPECT_TRUE(recordedIn(1));
  EXPECT_TRUE(model->isRegenAll());
}

TEST_F(LayerModel, AViewDependentLayerThatDiffersInOneViewGetsASlotForIt) {
  layer->viewDependent = true;
  // Just the shared slot is filled, so view 1 starts with no traits of its own and its new colour
  // is a difference from what both views share.
  record({0});
  ASSERT_FALSE(node->hasFlag(KvGsLayerNode::kPerViewportTraits));
  layer->perViewColor[1] = 0xC20000FF;
  change();
  EXPECT_FALSE(model->propagateLayerChanges(*device, false));
  EXPECT_TRUE(node->hasFlag(KvGsLayerNode::kPerViewportTraits));
  EXPECT_EQ(node->numViewportSlots(), 1u);
  EXPECT_TRUE(node->isValidCache(0)) << "view 0 keeps the shared slot";
  EXPECT_TRUE(recordedIn(0));
  EXPECT_FALSE(recordedIn(1));
}

TEST_F(LayerModel, ALayerThatNoLongerOpensIsDroppedFromTheQueue) {
  record();
  change();
  // The layer is already queued when its drawable goes, so there is nothing left to compare. It
  // must leave the queue without dropping any graphics, or it would be tried again at each
  // propagation.
  node->setUnderlyingDrawable(nullptr);
  EXPECT_FALSE(model->propagateLayerChanges(*device, false));
  EXPECT_TRUE(model->changedLayers().empty());
  EXPECT_FALSE(node->hasFlag(KvGsNode::kQueuedLayer));
  EXPECT_TRUE(recordedIn(0));
}

// An entity on the test's layer, which the model opens by id.
class ShapeOnLayer : public Shape {
 public:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    // The same id that openLayer() answers to, which is how the model gets from this entity to the
    // fixture's layer.
    traits->setLayer(fakeId(77));
    return 0;
  }
};
// A plain function carries no state, so the layer it should return is passed through this global.
// It does not keep the layer alive, and the test that sets it clears it at the end.
TestLayer* g_openedLayer = nullptr;
KvSmartPtr<KvGiDrawable> openLayer(KvGiObjectId id) {
  return KvSmartPtr<KvGiDrawable>(id == fakeId(77) ? g_openedLayer : nullptr);
}

TEST_F(LayerModel, RecordingAnEntityCachesItsLayersTraitsUnlessTheLayerWaitsToBeWeighed) {
  g_openedLayer = layer.get();
  model->setOpenDrawableFn(openLayer);
  auto shape = make<ShapeOnLayer>();
  layer->flags = KvGiLayerTraitsTaker::kLocked;
  // record() has not run here, so the cache filled by this call can come from nowhere else. The
  // node must be the one the fixture already has for the layer.
  ASSERT_EQ(model->layerNodeOf(*shape), node);
  ASSERT_TRUE(node->isValidCache(0));
  EXPECT_EQ(node->layerTraits(0).color, layer->color);
  EXPECT_EQ(node->layerTraits(0).flags, uint32_t{KvGiLayerTraitsTaker::kLocked});

  layer->color = 0xC200FF00;
  change();
  // Emptying the cache by hand gives layerNodeOf() a reason to fill it again. It must not do so
  // while the layer is queued: the new colour would take the place of the old one, and the change
  // would go unnoticed.
  node->invalidate();
  model->layerNodeOf(*shape);
  EXPECT_FALSE(node->isValidCache(0)) << "queued: the old traits are still to be weighed";
  g_openedLayer = nullptr;
}

TEST_F(LayerModel, TheViewTableGrowsPastALargeViewportId) {
  EXPECT_EQ(model->viewsByViewportId().size(), 512u);
  // The id is set on the view alone and the table is expected to follow: 700 does not fit in 512
  // entries, and the table grows to 956, which is 256 past the id. View 0 keeps its place.
  views[1]->setLocalViewportId(model.get(), 700);
  const auto table = model->viewsByViewportId();
  EXPECT_EQ(table.size(), 956u);
  EXPECT_EQ(table[700], views[1].get());
  EXPECT_EQ(table[0], views[0].get());
}

TEST(LayerTraitsComparison, OnlyTheRedrawFlagsAreCheap) {
  KvGiLayerTraits cached;
  // With the style given by id, a change from 5 to 6 counts as a difference. The last check has
  // the same two ids under another name type, where they must not.
  cached.plotStyleNameType = KvGiSubEntityTraitsData::kPlotStyleNameById;
  cached.plotStyle = 5;
  struct Case {
    const char* name;
    void (*apply)(KvGiLayerTraits&);
    // Both answers can be false: a line weight, for example, needs new graphics for the layer but
    // no regeneration of everything.
    bool cheap;
    bool regenerates;
  };
  const Case cases[] = {
      {"off", [](KvGiLayerTraits& t) { t.flags = KvGiLayerTraitsTaker::kOff; }, true, false},
      {"frozen", [](KvGiLayerTraits& t) { t.flags = KvGiLayerTraitsTaker::kFrozen; }, false, true},
      {"line type", [](KvGiLayerTraits& t) { t.lineType = 9; }, false, true},
      {"line weight", [](KvGiLayerTraits& t) { t.lineWeight = 30; }, false, false},
      {"transparency", [](KvGiLayerTraits& t) { t.transparency = KvCmTransparency(uint8_t{40}); }, false, false},
      {"material", [](KvGiLayerTraits& t) { t.material = 3; }, false, false},
      {"plot style by id", [](KvGiLayerTraits& t) { t.plotStyle = 6; }, false, false},
      {"plot style by name", [](KvGiLayerTraits& t) { t.plotStyleNameType = 0; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so exactly one property differs from the cached traits.
    KvGiLayerTraits current = cached;
    c.apply(current);
    const auto difference = KvixGsModel3d::compareLayerTraits(cached, current);
    EXPECT_EQ(difference.onlyRedrawFlags(), c.cheap);
    EXPECT_EQ(difference.regenerates, c.regenerates);
  }
  // A plot style named otherwise than by id is not weighed by its id.
  KvGiLayerTraits byName = cached;
  byName.plotStyleNameType = 0;
  KvGiLayerTraits otherId = byName;
  otherId.plotStyle = 6;
  EXPECT_TRUE(KvixGsModel3d::compareLayerTraits(byName, otherId).onlyRedrawFlags());
}

TEST(LayerTraitsTakerView, EachViewAnswersForItself) {
  auto layer = make<TestLayer>();
  auto model = make<KvixGsModel3d>();
  auto root = make<Shape>();
  KvSmartPtr<KvGsViewImpl> frozenIn = newTestView();
  KvSmartPtr<KvGsViewImpl> thawedIn = newTestView();
  show(*frozenIn, *root, *model);
  show(*thawedIn, *root, *model);
  // The layer is frozen in one view of the two, which makes the two answers about layer 77 differ
  // if each taker asks its own view.
  frozenIn->freezeLayer(fakeId(77));
  frozenIn->setView({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 4, 4);
  thawedIn->setView({10, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4, 4);
  frozenIn->setEnableFrontClip(true);
  frozenIn->setFrontClip(2.5);

  KvGiLayerTraitsTakerView inFrozen(*frozenIn, model.get());
  layer->viewportDraw(&inFrozen);
  EXPECT_FALSE(layer->visibleInLastView);
  KvGiLayerTraitsTakerView inThawed(*thawedIn, model.get());
  layer->viewportDraw(&inThawed);
  EXPECT_TRUE(layer->visibleInLastView);

  EXPECT_EQ(inFrozen.viewport().viewportId(), 0u);
  EXPECT_EQ(inThawed.viewport().viewportId(), 1u);
  // A taker accepts its own view's local id alone, even though the model also knows the other
  // view's.
  EXPECT_TRUE(inThawed.isValidId(1));
  EXPECT_FALSE(inThawed.isValidId(0));
  EXPECT_EQ(inFrozen.viewport().getCameraLocation(), KvGePoint3d(0, 0, 10));
  EXPECT_EQ(inThawed.viewport().getCameraTarget(), KvGePoint3d(1, 0, 0));
  // The direction runs from the target to the camera and is not brought to unit length: (10, 0, 0)
  // less (1, 0, 0) is (9, 0, 0).
  EXPECT_EQ(inThawed.viewport().viewDir(), KvGeVector3d(9, 0, 0));
  EXPECT_TRUE(inFrozen.viewport().getWorldToEyeTransform().isEqualTo(frozenIn->worldToEyeMatrix()));
  EXPECT_TRUE(inThawed.viewport().getModelToEyeTransform().isEqualTo(thawedIn->worldToEyeMatrix()));
  // The two views have different matrices, so the equalities above could not hold by chance with
  // the wrong view.
  EXPECT_FALSE(inThawed.viewport().getModelToEyeTransform().isEqualTo(frozenIn->worldToEyeMatrix()));
  EXPECT_TRUE(inThawed.viewport().getEyeToModelTransform().isEqualTo(thawedIn->eyeToWorldMatrix()));

  // The views leave the model here but stay alive through their smart pointers, and the takers
  // still answer the clipping questions below.
  model->removeView(frozenIn.get());
  model->removeView(thawedIn.get());

  // Both flags start at the opposite of what is expected, so a call that failed to write them
  // would show.
  bool front = false, back = true;
  double near = 0, far = 0;
  EXPECT_TRUE(inFrozen.viewport().getFrontAndBackClipValues(front, back, near, far));
  EXPECT_TRUE(front);
  EXPECT_FALSE(back);
  EXPECT_EQ(near, 2.5);
  // False means that neither plane is on. The flag still holds true from the call before, so the
  // next check proves that it is written even then.
  EXPECT_FALSE(inThawed.viewport().getFrontAndBackClipValues(front, back, near, far));
  EXPECT_FALSE(front);
}

}  // namespace
