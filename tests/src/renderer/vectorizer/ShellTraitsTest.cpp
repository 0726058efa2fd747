// The face and edge appliers of shells and meshes: which setters they call per face or edge, when the draw context
// hears of it, and what the traits hold once the walk is over.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/vectorizer/KvTrVecShellTraits.h"

namespace {

// Drives the face and edge appliers by hand, one index at a time, and compares the exact order of
// setter calls they make on a logging traits object. The fixture gives the traits a known entity
// state first, so that whatever an applier puts back can be told from what a face or edge set. An
// applier restores when it is destroyed, so tests that look at the restoring hold it in an inner
// scope and read the log after that scope closes. The conveyor context serves those same traits as
// the effective ones and counts the notifications.
KvGiObjectId id(uintptr_t value) { return reinterpret_cast<KvGiObjectId>(value); }

// Traits that log every setter.
class LoggingTraits : public KvGiLayerTraitsTaker {
 public:
  std::vector<std::string> log;
  // Each override logs first and then forwards to the base, which keeps the value. Without the
  // forwarding, the tests could not read the restored colour or material back from the traits. A
  // call that sets the value already held is logged too, so redundant calls show up.
  void setColor(uint16_t index) override {
    log.push_back("color " + std::to_string(index));
    KvGiLayerTraitsTaker::setColor(index);
  }
  void setTrueColor(const KvCmEntityColor& color) override {
    log.push_back("trueColor " + std::to_string(color.red()));
    KvGiLayerTraitsTaker::setTrueColor(color);
  }
  void setLayer(KvGiObjectId layer) override {
    log.push_back("layer " + std::to_string(reinterpret_cast<uintptr_t>(layer)));
    KvGiLayerTraitsTaker::setLayer(layer);
  }
  void setMaterial(KvGiObjectId material) override {
    log.push_back("material " + std::to_string(reinterpret_cast<uintptr_t>(material)));
    KvGiLayerTraitsTaker::setMaterial(material);
  }
  void setSelectionMarker(KvGsMarker marker) override {
    log.push_back("marker " + std::to_string(marker));
    KvGiLayerTraitsTaker::setSelectionMarker(marker);
  }
  void setLineType(KvGiObjectId lineType) override {
    log.push_back("linetype " + std::to_string(reinterpret_cast<uintptr_t>(lineType)));
    KvGiLayerTraitsTaker::setLineType(lineType);
  }
};

// A layer drawable whose attributes say it replaces the layer traits of what is drawn on it.
class ReplacingLayer : public KvGiDrawable {
 public:
  bool isPersistent() const override { return true; }
  KvGiObjectId id() const override { return nullptr; }
  // Only the returned flag matters here: the traits passed in are left untouched, so any layer
  // change in the log comes from the applier.
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override {
    return uint32_t(KvGiDrawableFlag::kReplacesLayerTraits);
  }
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

class LayerContext : public KvGiDefaultContext {
 public:
  KvGiObjectId replacing = nullptr;
  mutable int opened = 0;
  // Counts every request, also one answered with null, so a layer that does not replace traits
  // adds to the count as well.
  KvGiDrawable* openDrawable(KvGiObjectId layer) const override {
    ++opened;
    return layer == replacing ? &m_layer : nullptr;
  }

 private:
  mutable KvRxObjectImpl<ReplacingLayer> m_layer;
};

class CountingContext : public KvGiConveyorContext {
 public:
  explicit CountingContext(LoggingTraits& traits) : m_traits(traits) {}
  KvGiContext* giContext() const override { return context; }
  KvGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  // Reads the traits that the appliers write to, so a value just set is effective at once.
  const KvGiSubEntityTraitsData& effectiveTraits() const override { return m_traits.data(); }
  const KvGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
  bool regenAbort() const override { return false; }
  void onTraitsModified() override { ++notifications; }
  bool effectivelyVisible() const override { return visible; }

  // Stays null except in the test that has layers to open.
  KvGiContext* context = nullptr;
  int notifications = 0;
  bool visible = true;

 private:
  LoggingTraits& m_traits;
};

class ShellTraits : public ::testing::Test {
 protected:
  ShellTraits() {
    // The entity's state before any face: a restored colour appears as "trueColor 9" and a
    // restored layer as "layer 100". Clearing the log afterwards drops these two set-up calls.
    traits.setTrueColor(KvCmEntityColor(9, 9, 9));
    traits.setLayer(id(100));
    traits.log.clear();
  }
  // Must stay declared before the context, which is built with a reference to it.
  LoggingTraits traits;
  CountingContext context{traits};
};

TEST_F(ShellTraits, WithoutAttributesEveryFaceIsDrawnAndNothingIsRestored) {
  KvGiFaceData empty;
  // Null face data and face data with no arrays set must behave alike.
  for (const KvGiFaceData* data :
       {static_cast<const KvGiFaceData*>(nullptr), static_cast<const KvGiFaceData*>(&empty)}) {
    {
      KvTrVecFaceTraits faces(data, &traits, &context, 4, false, false);
      EXPECT_EQ(faces.flags(), 0u);
      EXPECT_TRUE(faces.applyFace(0));
      EXPECT_TRUE(faces.applyFace(1));
    }
    // Checked after the applier is gone, so a needless restore would fail here too.
    EXPECT_THAT(traits.log, ::testing::IsEmpty());
    EXPECT_EQ(context.notifications, 0);
  }
}

TEST_F(ShellTraits, EqualTrueColorsOfConsecutiveFacesSetAndNotifyOnce) {
  const KvCmEntityColor red(255, 0, 0);
  const KvCmEntityColor colors[] = {red, red};
  KvGiFaceData data;
  data.setTrueColors(colors);
  {
    // The second face has the colour already set by the first, so both the log and the count stay
    // at one while the applier lives.
    KvTrVecFaceTraits faces(&data, &traits, &context, 4, false, false);
    EXPECT_TRUE(faces.applyFace(0));
    EXPECT_TRUE(faces.applyFace(1));
    EXPECT_THAT(traits.log, ::testing::ElementsAre("trueColor 255"));
    EXPECT_EQ(context.notifications, 1);
  }
  // The end puts the colour back and says so.
  EXPECT_THAT(traits.log, ::testing::ElementsAre("trueColor 255", "trueColor 9"));
  EXPECT_EQ(context.notifications, 2);
  EXPECT_EQ(traits.trueColor(), KvCmEntityColor(9, 9, 9));
}

TEST_F(ShellTraits, AnInvisibleFaceSetsOnlyItsMarker) {
  const KvGsMarker markers[] = {5, 6};
  const uint8_t visibility[] = {1, 0};
  // The hidden second face has a material of its own, so "material 2" would appear in the log if
  // its attributes were applied before visibility was tested.
  const KvGiObjectId materials[] = {id(1), id(2)};
  KvGiFaceData data;
  data.setSelectionMarkers(markers);
  data.setVisibility(visibility);
  data.setMaterials(materials);
  KvTrVecFaceTraits faces(&data, &traits, &context, 4, false, false);
  EXPECT_TRUE(faces.applyFace(0));
  // Drops what face 0 set, leaving the calls of the hidden face alone.
  traits.log.clear();
  EXPECT_FALSE(faces.applyFace(1));
  EXPECT_THAT(traits.log, ::testing::ElementsAre("marker 6"));
}

TEST_F(ShellTraits, RenderModeZeroKeepsTheLastFacesAttributes) {
  const KvGiObjectId materials[] = {id(1), id(2)};
  KvGiFaceData data;
  data.setMaterials(materials);
  {
    // The fourth argument is the render mode, 0 here and 4 in the other tests. With 0, destruction
    // adds no third entry to the log and material 2 remains.
    KvTrVecFaceTraits faces(&data, &traits, &context, 0, false, false);
    faces.applyFace(0);
    faces.applyFace(1);
  }
  EXPECT_EQ(traits.material(), id(2));
  EXPECT_THAT(traits.log, ::testing::ElementsAre("material 1", "material 2"));
}

TEST_F(ShellTraits, AFaceLayerThatReplacesTraitsGivesTheEntityLayerAndIsOpenedOnce) {
  LayerContext layers;
  layers.replacing = id(7);
  // The applier needs this context to open the face layers and read their flags.
  context.context = &layers;
  // Layers alternate so that remembering just the previous one would not do: that would open four
  // times, not two. Face 1 sets layer 8, face 2 goes back to the entity's 100, face 3 sets 8
  // again, and the last "layer 100" is the restore at the end.
  const KvGiObjectId faceLayers[] = {id(7), id(8), id(7), id(8)};
  KvGiFaceData data;
  data.setLayers(faceLayers);
  {
    KvTrVecFaceTraits faces(&data, &traits, &context, 4, false, false);
    for (uint32_t f = 0; f < 4; ++f)
      faces.applyFace(f);
  }
  // Face 0 keeps the entity's layer 100, which is current already.
  EXPECT_THAT(traits.log, ::testing::ElementsAre("layer 8", "layer 100", "layer 8", "layer 100"));
  EXPECT_EQ(layers.opened, 2);
}

TEST_F(ShellTraits, AColourOfFacesAndEdgesIsSavedAndRestoredOnce) {
  const uint16_t faceColors[] = {1};
  const uint16_t edgeColors[] = {2, 3};
  const KvGiObjectId linetypes[] = {id(40), id(41)};
  KvGiFaceData faceData;
  faceData.setColors(faceColors);
  KvGiEdgeData edgeData;
  edgeData.setColors(edgeColors);
  edgeData.setLinetypes(linetypes);
  {
    KvTrVecShellWireTraits wires(&faceData, &edgeData, &traits, &context, 4);
    EXPECT_TRUE(wires.applyFace(0));
    EXPECT_TRUE(wires.applyEdge(0));
    EXPECT_TRUE(wires.applyEdge(1));
    // Leaves only what destruction logs.
    traits.log.clear();
  }
  // Face colour 1 and edge colours 2 and 3 all override the same entity colour, so one "trueColor
  // 9" must undo them. A separate save for the edges would add a second colour entry. The linetype
  // returns to the null id that the traits began with, logged as 0.
  EXPECT_THAT(traits.log, ::testing::ElementsAre("trueColor 9", "linetype 0"));
  EXPECT_EQ(traits.trueColor(), KvCmEntityColor(9, 9, 9));
}

TEST_F(ShellTraits, AnEdgeThatIsNotEffectivelyVisibleIsNotDrawn) {
  const uint8_t visibility[] = {1, 0};
  KvGiEdgeData edgeData;
  edgeData.setVisibility(visibility);
  // Null face data is accepted when only edges are walked.
  KvTrVecShellWireTraits wires(nullptr, &edgeData, &traits, &context, 4);
  EXPECT_TRUE(wires.applyEdge(0));
  EXPECT_FALSE(wires.applyEdge(1));
  context.visible = false;
  // Edge 0 was drawn a moment ago and its own visibility is still 1, so the refusal comes from the
  // context, which is asked again for each edge.
  EXPECT_FALSE(wires.applyEdge(0));
}

}  // namespace
