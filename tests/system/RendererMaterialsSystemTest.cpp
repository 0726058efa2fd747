// The materials of a drawing as the renderer views of a shader window of the loaded kvgs.dll send them to a
// rendition installed through "Rendition": each material once under its id with its definition, and one texture
// for an image file that several materials name.
#include <gmock/gmock.h>
#include <windows.h>

#include <map>
#include <set>

#include "commands/KvHostDrawing.h"
#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneReader.h"
#include "support/renderer/MaterialsRendition.h"

namespace {

// Two materials that name one image file, and a third without a texture.
constexpr const char* kScene = R"({
  "settings": { "extents": { "min": [0, 0], "max": [400, 300] } },
  "materials": [ { "name": "Left", "diffuseMap": { "file": "quadrants.png" }, "gloss": 1 },
                 { "name": "Right", "diffuseMap": { "file": "quadrants.png", "tiling": "mirror" } },
                 { "name": "Plain", "diffuse": [255, 0, 0] } ],
  "entities": [
    { "kind": "solid", "color": 7, "material": "Left", "points": [[20, 150], [120, 150], [20, 250], [120, 250]] },
    { "kind": "solid", "color": 7, "material": "Right", "points": [[150, 150], [250, 150], [150, 250], [250, 250]] },
    { "kind": "solid", "color": 7, "material": "Plain", "points": [[280, 150], [380, 150], [280, 250], [380, 250]] }
  ] })";

TEST(RendererMaterials, MaterialsThatNameOneImageFileShareOneTexture) {
  std::unique_ptr<KvHostModule> module = kvhostLoadModule(L"kvgs.dll");
  ASSERT_TRUE(module);
  CJnSystem::instance()->settings()->setShaderRenderer(1);
  KvStaticRxObject<MaterialsRendition> rendition;
  {
    KvScene scene = kvReadScene(kScene, "shared", L"scenes");
    ASSERT_TRUE(scene.database);
    {
      // The model's viewport shows its view shaded, which its graphics view takes over.
      auto table = kvdbOpenObjectAs<KvDbViewportTable>(scene.database->viewportTableId());
      auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(table->currentViewportId(), KvDb::OpenMode::kForWrite);
      ASSERT_TRUE(record);
      KvDbViewParams params = record->view();
      params.renderMode = KvDb::RenderMode::kGouraudShaded;
      record->setView(params);
    }
    KvHostWindow window(400, 300);
    KvHostDrawing drawing(scene.database.get(), window);
    KvGsDevice* device = drawing.surface().device();
    ASSERT_TRUE(device);
    kvhostPutDeviceProperty(*device, L"Rendition",
                            int64_t(reinterpret_cast<intptr_t>(static_cast<KvTrVisRendition*>(&rendition))));
    KvGsView* view = drawing.surface().activeView();
    ASSERT_TRUE(view);
    kvhostSetTopView(*view, *scene.database, 400, 300);
    device->invalidate();
    drawing.surface().updateImmediately();

    EXPECT_EQ(rendition.count("addMaterial"), 3u);
    ASSERT_EQ(rendition.materials.size(), 3u);
    EXPECT_EQ(rendition.count("addTexture"), 1u) << "one image file, converted once";
    ASSERT_EQ(rendition.textures.size(), 1u);
    const KvTrVisId texture = rendition.textures.begin()->first;
    std::set<uint32_t> tilings;
    int textured = 0;
    for (const auto& [id, def] : rendition.materials) {
      const KvTrVisMaterialChannel& diffuse = def.records[2 * KvTrVisMaterialDef::kDiffuse];
      if (!diffuse.texture)
        continue;
      ++textured;
      EXPECT_EQ(diffuse.texture, texture);
      tilings.insert(diffuse.uTiling);
    }
    EXPECT_EQ(textured, 2);
    EXPECT_EQ(tilings,
              (std::set<uint32_t>{KvTrVisMaterialChannel::kTilingDefault, KvTrVisMaterialChannel::kTilingMirror}))
        << "the tiling stays each material's own";

    rendition.clear();
    device->invalidate();
    drawing.surface().updateImmediately();
    EXPECT_EQ(rendition.count("addMaterial") + rendition.count("addTexture"), 0u) << "nothing is sent twice";
    kvhostPutDeviceProperty(*device, L"Rendition", int64_t(0));
  }
  // What the rendition still holds (textures, resolvers) is made by the module: it goes before the module does.
  rendition.materials.clear();
  rendition.textures.clear();
  CJnSystem::instance()->resetSettings();
  module->unload();
}

}  // namespace
