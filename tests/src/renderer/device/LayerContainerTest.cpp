// The renderer device's layer copies: a layer reaches the rendition once with its overrides, changes send only what
// changed (the per-view overrides included), and lookups that find nothing leave nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "DrawOrderFixture.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

// A layer with a database identity, its traits set by the test.
class TestLayer : public TestPersistentShape {
 public:
  using TestPersistentShape::TestPersistentShape;
  // Both values are read from the fields at the time of the call, so a test changes the layer by
  // writing color or flags and then telling the container or the device about it.
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    traits->setTrueColor(KvCmEntityColor::fromRGBM(color));
    // The cast gives null for traits that are not layer traits; those receive the colour alone.
    if (auto* taker = kvrxCast<KvGiLayerTraitsTaker>(traits))
      taker->setLayerFlags(flags);
    return flags;
  }
  uint32_t color = 0xC2FF0000;
  uint32_t flags = 0;
};

// Opens the one layer of the test by its id.
class LayerContext : public KvGiContextEx {
 public:
  void* database() const override { return nullptr; }
  // Any id but the layer's own yields null, which is how the tests get a lookup that fails. The
  // reference is counted before the pointer is handed out, because the fixture holds its own
  // reference and must not lose it when the opened drawable is released.
  KvGiDrawable* openDrawable(KvGiObjectId id) const override {
    if (!layer || id != layer->id())
      return nullptr;
    kvrxAddRef(layer);
    return layer;
  }
  KvRxClass* isA() const override { return KvGiContextEx::desc(); }
  TestLayer* layer = nullptr;
};

// Writes down the layer calls with their arguments.
class LayerRendition : public KvTrVisRenditionDef {
 public:
  void addLayer(KvTrVisId layer, const KvTrVisLayerDef& def) override { calls.push_back({"addLayer", layer, 0, true}); }
  void removeLayer(KvTrVisId layer) override { calls.push_back({"removeLayer", layer, 0, true}); }
  // Calls that concern no single view leave viewport at 0 and set at true, the defaults of Call,
  // so an expected Call can be written with just a name and a layer.
  void setLayerVisible(KvTrVisId layer, bool visible) override { calls.push_back({"setLayerVisible", layer}); }
  void setLayerColor(KvTrVisId layer, uint32_t color) override {
    calls.push_back({"setLayerColor", layer});
    lastColor = color;
  }
  void setLayerAlpha(KvTrVisId layer, uint8_t) override { calls.push_back({"setLayerAlpha", layer}); }
  void setLayerAttribWord(KvTrVisId layer, uint32_t) override { calls.push_back({"setLayerAttribWord", layer}); }
  void setLayerViewportOverride(KvTrVisId layer, KvTrVisId viewport, bool set,
                                const KvTrVisLayerOverride* values) override {
    calls.push_back({"setLayerViewportOverride", layer, viewport, set});
    // values may be null; lastOverride then keeps what an earlier call left in it.
    if (values)
      lastOverride = *values;
  }
  struct Call {
    std::string name;
    KvTrVisId layer = 0;
    KvTrVisId viewport = 0;
    bool set = true;
    // All four fields are compared, so an expected Call checks the layer, the view and the set
    // flag along with the name.
    bool operator==(const Call&) const = default;
  };
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Call& call : calls)
      out.push_back(call.name);
    return out;
  }
  std::vector<Call> calls;
  uint32_t lastColor = 0;
  KvTrVisLayerOverride lastOverride;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The device, its rendition, a context that knows one layer, and two views. Both views exist
// before a test adds the layer, so overrides are worked out against two views from the start.
struct LayerContainer : DrawOrderFixture {
  LayerContainer() {
    rendition = makeObject<LayerRendition>();
    trDevice->setRendition(rendition.get());
    context->layer = layer.get();
    trDevice->setUserGiContext(context.get());
    for (auto& view : views) {
      view = makeObject<RecordingView>();
      trDevice->add(view.get());
    }
  }
  KvGiObjectId layerId() const { return layer->id(); }
  // Creates the layer's record, moves the names of the calls this caused into names and empties
  // the rendition's list. What a test finds in rendition->calls afterwards comes from its own
  // later steps only.
  uint64_t add() {
    const uint64_t id = layers.findOrCreate(*trDevice, layerId(), nullptr, nullptr);
    names = rendition->names();
    rendition->calls.clear();
    return id;
  }

  KvSmartPtr<KvTrVecDevice> trDevice = makeObject<KvTrVecDevice>();
  KvSmartPtr<LayerRendition> rendition;
  KvSmartPtr<LayerContext> context = makeObject<LayerContext>();
  KvSmartPtr<TestLayer> layer = makeObject<TestLayer>(77);
  KvSmartPtr<RecordingView> views[2];
  // A reference into the device, so it has to be declared after trDevice: members are initialized
  // in the order of their declaration.
  KvTrVecLayerContainer& layers = trDevice->layerContainer();
  std::vector<std::string> names;
};

// A null id and the unknown id 5 fail alike: no rendition id, no record, no call. An entry made
// before the layer was opened and then left in place would show up in numEntries().
TEST_F(LayerContainer, LookupsThatFindNothingLeaveNothingBehind) {
  EXPECT_EQ(layers.findOrCreate(*trDevice, nullptr, nullptr, nullptr), kKvTrNoRenditionId);
  EXPECT_EQ(layers.findOrCreate(*trDevice, reinterpret_cast<KvGiObjectId>(5), nullptr, nullptr), kKvTrNoRenditionId);
  EXPECT_EQ(layers.numEntries(), 0u);
  EXPECT_THAT(rendition->names(), IsEmpty());
  EXPECT_FALSE(layers.modify(*trDevice, reinterpret_cast<KvGiObjectId>(5)));
}

TEST_F(LayerContainer, ALayerAlikeInEveryViewIsAddedOnceWithoutOverrides) {
  const uint64_t id = add();
  EXPECT_NE(id, kKvTrNoRenditionId);
  EXPECT_THAT(names, ElementsAre("addLayer"));
  EXPECT_EQ(layers.findOrCreate(*trDevice, layerId(), nullptr, nullptr), id);
  EXPECT_THAT(rendition->names(), IsEmpty()) << "a known layer is not sent again";
}

TEST_F(LayerContainer, ALayerFrozenInOneViewGetsOneOverrideForThatView) {
  // The freeze comes before add(), so the override belongs to the first definition and follows
  // addLayer at once. views[0] differs in nothing and gets no entry.
  views[1]->freezeLayer(layerId());
  const uint64_t id = add();
  EXPECT_THAT(names, ElementsAre("addLayer", "setLayerViewportOverride"));
  const auto& overrides = layers.entryOf(layerId())->definition.overrides;
  ASSERT_EQ(overrides.size(), 1u);
  // A view's address serves as its viewport id.
  EXPECT_EQ(overrides[0].viewport, reinterpret_cast<KvTrVisId>(views[1].get()));
  EXPECT_EQ(overrides[0].values.flags & KvTrVisLayerOverride::kVisible, 0u);
  EXPECT_NE(id, 0u);
}

TEST_F(LayerContainer, ALayerThatIsOffGetsNoOverrides) {
  // With the layer off everywhere, freezing it in one view changes nothing that is seen, so the
  // second call that the previous test expects is missing here.
  layer->flags = KvGiLayerTraitsTaker::kOff;
  views[1]->freezeLayer(layerId());
  add();
  EXPECT_THAT(names, ElementsAre("addLayer"));
}

TEST_F(LayerContainer, AColourChangeSendsOnlyTheColour) {
  const uint64_t id = add();
  layer->color = 0xC200FF00;
  EXPECT_TRUE(layers.modify(*trDevice, layerId()));
  // Compared as a whole word rather than by masking, so any further modified bit would fail the
  // test too.
  EXPECT_EQ(layers.entryOf(layerId())->definition.modified, uint32_t{KvTrVisLayerDef::kModifiedColor});
  EXPECT_THAT(rendition->calls, ElementsAre(LayerRendition::Call{"setLayerColor", id}));
  // Green is the middle byte in both byte orders, so this value does not show that red and blue
  // change places; LineWeightsAndColours does that with 0xC2102030.
  EXPECT_EQ(rendition->lastColor, 0x00FF00u) << "green in the second byte";
}

// modify() compares the layer's state in the views with its record. Freezing adds an override and
// sends set = true; thawing takes it away and sends set = false for the same view.
TEST_F(LayerContainer, OverridesThatComeAndGoReachTheRendition) {
  const uint64_t id = add();
  const auto view = reinterpret_cast<KvTrVisId>(views[0].get());
  views[0]->freezeLayer(layerId());
  layers.modify(*trDevice, layerId());
  EXPECT_THAT(rendition->calls, ElementsAre(LayerRendition::Call{"setLayerViewportOverride", id, view, true}));
  rendition->calls.clear();
  views[0]->thawLayer(layerId());
  layers.modify(*trDevice, layerId());
  EXPECT_THAT(rendition->calls, ElementsAre(LayerRendition::Call{"setLayerViewportOverride", id, view, false}));
}

TEST_F(LayerContainer, RemovalTakesTheLayerOutOfTheRendition) {
  const uint64_t id = add();
  EXPECT_TRUE(layers.removeById(*trDevice, layerId()));
  EXPECT_THAT(rendition->calls, ElementsAre(LayerRendition::Call{"removeLayer", id}));
  EXPECT_EQ(layers.numEntries(), 0u);
}

TEST_F(LayerContainer, TheDeviceUpdatesItsLayerRecordsWhenAViewFreezesOne) {
  add();
  views[0]->freezeLayer(layerId());
  // Freezing only raises the flag. modifyLayer() then updates this one record, and syncLayers()
  // clears the flag, even though the context's database() is null and gives it no layers to go
  // through.
  ASSERT_NE(trDevice->flags() & kKvTrDeviceResyncLayers, 0u);
  trDevice->modifyLayer(layerId());
  EXPECT_THAT(rendition->names(), ElementsAre("setLayerViewportOverride"));
  trDevice->syncLayers();
  EXPECT_EQ(trDevice->flags() & kKvTrDeviceResyncLayers, 0u) << "consumed also without a database to walk";
}

// A layer without a database identity is known by its drawable: the device's change by drawable reaches its record.
TEST_F(LayerContainer, TheDeviceChangesALayerWithoutAnIdentityByItsDrawable) {
  // Derived from TestShape instead of TestPersistentShape, so the container has to find its record
  // by the drawable's address.
  struct LooseLayer : TestShape {
    uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
      traits->setTrueColor(KvCmEntityColor::fromRGBM(color));
      return 0;
    }
    uint32_t color = 0xC2FF0000;
  };
  const KvSmartPtr<LooseLayer> loose = makeObject<LooseLayer>();
  const uint64_t id = layers.findOrCreateForDrawable(*trDevice, loose.get(), nullptr, nullptr);
  ASSERT_NE(id, kKvTrNoRenditionId);
  rendition->calls.clear();
  loose->color = 0xC20000FF;
  // The cast names the overload that takes a drawable; the other one takes an object id, as in the
  // test above.
  trDevice->modifyLayer(static_cast<const KvGiDrawable*>(loose.get()));
  EXPECT_THAT(rendition->calls, ElementsAre(LayerRendition::Call{"setLayerColor", id}));
}

TEST_F(LayerContainer, ALayerChangeThatAShownModelReportsReachesTheRendition) {
  const uint64_t id = add();
  KvSmartPtr<TestShape> shape = makeObject<TestShape>();
  // Adding the shape together with the model ties the model to a view of this device, and the
  // model's later reports reach the layer records that way.
  views[0]->add(shape.get(), model.get());
  model->layerNode(layer.get(), true);
  layer->color = 0xC20000FF;
  model->onModified(layer.get(), nullptr);
  EXPECT_THAT(rendition->calls, ElementsAre(LayerRendition::Call{"setLayerColor", id}));
  rendition->calls.clear();
  // An erased layer loses its record as well as its place in the rendition, just as removeById()
  // does it.
  model->onErased(layer.get(), nullptr);
  EXPECT_THAT(rendition->calls, ElementsAre(LayerRendition::Call{"removeLayer", id}));
  EXPECT_EQ(layers.numEntries(), 0u);
}

TEST(LayerEncoding, LineWeightsAndColours) {
  // A negative weight is counted down from 0x3FFFFFFF: less 3 that gives 0x3FFFFFFC. Cutting -3 to
  // its low 30 bits would end in FD instead. Weights such as 35 pass unchanged.
  EXPECT_EQ(KvTrVecLayerContainer::encodeLineWeight(-3), 0x3FFFFFFCu);
  EXPECT_EQ(KvTrVecLayerContainer::encodeLineWeight(35), 35u);
  EXPECT_EQ(KvTrVecLayerContainer::encodeColor(0xC3000005), 0x05000000u) << "an index in the top byte";
  // The leading 0xC2 is dropped and the other bytes are reversed: 10 20 30 becomes 30 20 10, with
  // red lowest.
  EXPECT_EQ(KvTrVecLayerContainer::encodeColor(0xC2102030), 0x302010u);
}

}  // namespace
