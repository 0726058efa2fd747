// The lights of a drawing as the renderer views of a shader window of the loaded kvgs.dll send them to a rendition
// installed through "Rendition": the light entities hand their lights to the views' vectorizers, top-level ones
// when the view turns its root containers' lights on, those inside a block reference from what the vectorization
// met, placed where the reference puts them.
#include <gmock/gmock.h>
#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "commands/KvHostDrawing.h"
#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnSystem.h"
#include "kvcore/CJnSettings.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneReader.h"
#include "support/renderer/RecordingRendition.h"

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// Keeps the light records that the rendition holds and the change masks it was sent.
class LightsRendition : public RecordingRendition {
 public:
  // The base class records the call by name for count(). The override then files the definition
  // under its id, so that lights mirrors what the rendition holds at the moment. An id that is
  // added twice keeps its last definition.
  void addLight(KvTrVisId light, const KvTrVisLightDef& def) override {
    RecordingRendition::addLight(light, def);
    lights[light] = def;
  }
  // Replaces the whole definition and keeps the mask of changed parts, so that a test can tell a
  // small change from a full resend.
  void modifyLight(KvTrVisId light, uint32_t changedParts, const KvTrVisLightDef& def) override {
    RecordingRendition::modifyLight(light, changedParts, def);
    lights[light] = def;
    masks.push_back(changedParts);
  }
  // This is the one place where an entry leaves lights, so an empty map proves that each light
  // added was also removed.
  void removeLight(KvTrVisId light) override {
    RecordingRendition::removeLight(light);
    lights.erase(light);
  }
  // Keeps the last value sent, whichever viewport it was meant for.
  void setViewportFloat4(KvTrVisId viewport, const std::array<float, 4>& values) override {
    RecordingRendition::setViewportFloat4(viewport, values);
    ambient = values;
  }
  // The positions of the lights of a kind, as "x,y,z".
  std::vector<std::string> positionsOf(int32_t kind) const {
    // Coordinates are cut to whole numbers, so 30.0 reads "30". The map yields the lights in the
    // order of their ids, not of the scene, which is why several lights are compared without
    // regard to order.
    std::vector<std::string> out;
    for (const auto& [id, def] : lights)
      if (def.kind == kind)
        out.push_back(std::to_string(int(def.position.x)) + "," + std::to_string(int(def.position.y)) + "," +
                      std::to_string(int(def.position.z)));
    return out;
  }
  std::map<KvTrVisId, KvTrVisLightDef> lights;
  // The inherited clear() empties the recorded calls but does not reach the fields of this class:
  // lights, masks and ambient carry over from one update to the next.
  std::vector<uint32_t> masks;
  std::array<float, 4> ambient{};
};

// Tests address the entities by index: 0 is the point light, 1 a line, 2 and 3 the Lamp
// references. Lamp's base is the origin, so its spot at (0,0,5) lands at (100,40,5) and
// (150,60,5).
constexpr const char* kLampsScene = R"({
  "settings": { "extents": { "min": [0, 0], "max": [200, 100] }, "defaultLighting": false },
  "blocks": [ { "name": "Lamp", "base": [0, 0], "entities": [
    { "kind": "spotLight", "at": [0, 0, 5], "target": [0, 0, 0] },
    { "kind": "line", "from": [-2, 0], "to": [2, 0] } ] } ],
  "entities": [
    { "kind": "pointLight", "at": [10, 20, 30] },
    { "kind": "line", "from": [0, 0], "to": [200, 100] },
    { "kind": "insert", "block": "Lamp", "at": [100, 40] },
    { "kind": "insert", "block": "Lamp", "at": [150, 60] } ] })";

class RendererLights : public ::testing::Test {
 protected:
  void SetUp() override {
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    CJnSystem::instance()->settings()->setShaderRenderer(1);
    scene = kvReadScene(kLampsScene, "lamps", L"");
    ASSERT_TRUE(scene.database);
    window = std::make_unique<KvHostWindow>(200, 100);
    drawing = std::make_unique<KvHostDrawing>(scene.database.get(), *window);
    device = drawing->surface().device();
    ASSERT_TRUE(device);
    // The property carries an address as an integer, so the pointer is first cast to the
    // interface: the address of the whole object may differ from that of its KvTrVisRendition
    // part.
    kvhostPutDeviceProperty(*device, L"Rendition",
                            int64_t(reinterpret_cast<intptr_t>(static_cast<KvTrVisRendition*>(&rendition))));
    // The view is drawn in its own render mode, not in one that a visual style asks for.
    kvhostPutDeviceProperty(*device, L"UseVisualStyles", false);
    view = drawing->surface().activeView();
    ASSERT_TRUE(view);
    kvhostSetTopView(*view, *scene.database, 200, 100);
    view->setMode(KvGsView::kGouraudShaded);
  }
  // The order matters: the device drops the rendition while it still exists, the drawing goes
  // before the window and the database it was built on, and the module is unloaded last, after the
  // objects that use its code. The null checks cover a SetUp that stopped at a failed assertion.
  void TearDown() override {
    if (device)
      kvhostPutDeviceProperty(*device, L"Rendition", int64_t(0));
    drawing.reset();
    window.reset();
    scene = {};
    CJnSystem::instance()->resetSettings();
    if (module)
      module->unload();
  }
  void update() {
    device->invalidate();
    drawing->surface().update(nullptr, false);
  }

  std::unique_ptr<KvHostModule> module;
  KvScene scene;
  std::unique_ptr<KvHostWindow> window;
  std::unique_ptr<KvHostDrawing> drawing;
  // Borrowed from the drawing's surface, as is the view; neither may be used after TearDown resets
  // the drawing.
  KvGsDevice* device = nullptr;
  KvGsView* view = nullptr;
  KvStaticRxObject<LightsRendition> rendition;
};

TEST_F(RendererLights, TopLevelLightsAndTheLightsOfEveryBlockReferenceReachTheRenditionOnce) {
  update();
  EXPECT_THAT(rendition.positionsOf(KvTrVisLightDef::kPoint), ElementsAre("10,20,30"));
  EXPECT_THAT(rendition.positionsOf(KvTrVisLightDef::kSpot), UnorderedElementsAre("100,40,5", "150,60,5"))
      << "each reference places its block's light";
  // One point light and two placed spots make three.
  EXPECT_EQ(rendition.count("addViewportLight"), 3u);

  // Drops the recorded calls of the first update, so that the sum below counts the second alone.
  rendition.clear();
  update();
  EXPECT_EQ(rendition.count("addLight") + rendition.count("modifyLight") + rendition.count("removeLight") +
                rendition.count("addViewportLight") + rendition.count("removeViewportLight"),
            0u)
      << "an update that changes no light sends none";
}

TEST_F(RendererLights, TheViewTakesItsAmbientLightFromTheViewportItShows) {
  {
    auto table = kvdbOpenObjectAs<KvDbViewportTable>(scene.database->viewportTableId());
    ASSERT_TRUE(table);
    auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(table->currentViewportId(), KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(record);
    KvDbViewParams params = record->view();
    params.lightingTraits = true;
    // Each component becomes a float fraction of 255: 51 gives 0.2, 102 gives 0.4 and 204 gives
    // 0.8. The fourth value sent is 1.
    params.ambientLightColor = KvCmEntityColor(51, 102, 204);
    ASSERT_EQ(record->setView(params), Kvix::eOk);
    record->close();
  }
  // The changed record gives the view its stored camera and mode again.
  kvhostSetTopView(*view, *scene.database, 200, 100);
  view->setMode(KvGsView::kGouraudShaded);
  update();
  const std::array<float, 4> viewportAmbient{0.2f, 0.4f, 0.8f, 1.0f};
  EXPECT_THAT(rendition.ambient, ::testing::Pointwise(::testing::FloatNear(1e-6f), viewportAmbient));
  EXPECT_EQ(rendition.positionsOf(KvTrVisLightDef::kPoint).size(), 1u) << "the drawing's own lights still light it";
}

// The expected positions are those of the single-threaded test, so a light lost or placed wrongly
// by a worker thread shows here.
TEST_F(RendererLights, AMultithreadedUpdateSendsTheLightsThatOneThreadSends) {
  kvhostSetRegenThreads(*device, 4);
  update();
  EXPECT_THAT(rendition.positionsOf(KvTrVisLightDef::kPoint), ElementsAre("10,20,30"));
  EXPECT_THAT(rendition.positionsOf(KvTrVisLightDef::kSpot), UnorderedElementsAre("100,40,5", "150,60,5"));
}

TEST_F(RendererLights, ALightSwitchedOffIsModifiedInPlace) {
  update();
  ASSERT_EQ(rendition.lights.size(), 3u);
  {
    // Entity 0 is the point light. The block ends the write access before the update reads the
    // light.
    auto light = kvdbOpenObjectAs<KvDbLight>(scene.entities[0], KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(light);
    light->setOn(false);
  }
  rendition.clear();
  update();
  // masks is not emptied by clear(), so a single entry also shows that the first update modified
  // no light.
  EXPECT_THAT(rendition.masks, ElementsAre(uint32_t(kKvTrVisLightOnPart)));
  EXPECT_EQ(rendition.count("addLight") + rendition.count("removeLight"), 0u);
  // Expects the on flag to be gone from the point light and still set on both spots.
  for (const auto& [id, def] : rendition.lights)
    EXPECT_EQ((def.flags & KvTrVisLightDef::kOn) != 0, def.kind != KvTrVisLightDef::kPoint);
}

TEST_F(RendererLights, TheLightsOfAnErasedBlockReferenceGoWithIt) {
  update();
  ASSERT_EQ(rendition.lights.size(), 3u);
  {
    // Entity 2 is the reference at (100,40); the one at (150,60) shares the block and must keep
    // its own light.
    auto reference = kvdbOpenObjectAs<KvDbEntity>(scene.entities[2], KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(reference);
    reference->erase();
  }
  update();
  EXPECT_THAT(rendition.positionsOf(KvTrVisLightDef::kSpot), ElementsAre("150,60,5"));
  // The count spans both updates, since nothing was cleared between them.
  EXPECT_EQ(rendition.count("removeLight"), 1u);
}

TEST_F(RendererLights, AWireframeViewRemovesItsLights) {
  update();
  ASSERT_EQ(rendition.lights.size(), 3u);
  view->setMode(KvGsView::kWireframe);
  update();
  EXPECT_TRUE(rendition.lights.empty());
  // Each of the three lights is taken from the viewport as well as removed itself.
  EXPECT_EQ(rendition.count("removeViewportLight"), 3u);
}

}  // namespace
