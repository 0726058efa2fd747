// The renderer's material definition from a host material: defaults, colours, values and which channels get
// textures at each extended-materials level.
#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "renderer/vectorizer/KvTrVecMaterialDefinition.h"

namespace {

using Def = KvTrVisMaterialDef;

// Loads every source; remembers which channels asked.
class Loader : public KvTrVecMaterialTextureLoader {
 public:
  // Kept in the order of the calls, which the level test compares too.
  std::vector<uint32_t> channels;
  // The result is never zero and names its channel, so a test can tell from a texture value which
  // channel it was loaded for.
  uint64_t loadTexture(uint32_t channel, const KvGiMaterialMapEx&, KvTrVecTextureKind) override {
    channels.push_back(channel);
    return 0x1000 + channel;
  }
};

// Builds a map with a 2 by 2 image, four pixels to match its width and height, held in memory so
// that no file is read.
KvGiMaterialMap mapWithImage(double blend = 1.0) {
  auto image = std::make_shared<KvGiImageBGRA32>();
  image->pixels.assign(4, 0xFF0000FF);
  image->width = image->height = 2;
  KvGiMaterialMap map;
  map.setImage(L"a.png", image);
  map.setBlendFactor(blend);
  return map;
}

TEST(MaterialDefinition, DefaultsLeaveNoFieldUndefined) {
  Def d;
  // The record is made dirty first; otherwise a reset that skipped it would go unnoticed.
  d.records[20].c = 7.0f;
  d.records[20].sourceFlags = 9;
  d.resetChannels();
  d.setDefaults();
  EXPECT_EQ(d.records[20].c, 0.0f);
  EXPECT_EQ(d.records[20].sourceFlags, 0u);
  EXPECT_EQ(d.records[20].a, 1.0f);
  // The defaults differ between records: c is 1 in record 3 but 0 in record 20, so one common fill
  // value wouldn't do.
  EXPECT_EQ(d.records[3].c, 1.0f);
  EXPECT_EQ(d.primary(Def::kSpecular).c, 50.0f);
  EXPECT_EQ(d.alternate(Def::kSpecular).color[0], 1.0f);
}

TEST(MaterialDefinition, GlossGivesTheSpecularExponent) {
  // The scale runs backwards: full gloss gives the lowest exponent, 1, and no gloss the highest,
  // 128.
  for (auto [gloss, exponent] : {std::pair(1.0, 1.0f), std::pair(0.0, 128.0f)}) {
    KvGiMaterialTraitsData material;
    material.gloss = gloss;
    Def d;
    kvTrVecFillMaterialDefinition(material, {}, nullptr, d);
    EXPECT_EQ(d.primary(Def::kSpecular).c, exponent) << gloss;
  }
}

TEST(MaterialDefinition, WithoutAlternateColoursBothBlocksAreEqual) {
  KvGiMaterialTraitsData material;
  material.diffuse = KvGiMaterialColor(KvGiMaterialColor::Method::kOverride, 0.5, KvCmEntityColor(255, 0, 0));
  material.opacity = 0.25;
  Def d;
  kvTrVecFillMaterialDefinition(material, {}, nullptr, d);
  // memcmp compares whole channels, any padding included, so the alternate block has to match byte
  // for byte and not just in value.
  for (uint32_t k = 0; k < Def::kChannelCount; ++k)
    EXPECT_EQ(std::memcmp(&d.primary(k), &d.alternate(k), sizeof(KvTrVisMaterialChannel)), 0) << k;
  // The factor 0.5 scales the red of 255, which counts as 1, to 0.5. The opacity ends up in field
  // b of the same channel.
  EXPECT_THAT(d.primary(Def::kDiffuse).color, ::testing::ElementsAre(0.5f, 0.0f, 0.0f));
  EXPECT_EQ(d.primary(Def::kDiffuse).b, 0.25f);
}

TEST(MaterialDefinition, ABumpBlendOfThreeQuartersGivesOneHalf) {
  KvGiMaterialTraitsData material;
  material.bumpMap = mapWithImage(0.75);
  material.channelFlags |= KvGiMaterialTraitsData::kUseBump;
  Loader loader;
  Def d;
  // Level 1 is the lowest at which the bump channel gets its texture; at level 0 only diffuse is
  // loaded.
  kvTrVecFillMaterialDefinition(material, {.extendedLevel = 1}, &loader, d);
  EXPECT_EQ(d.primary(Def::kBump).c, 0.5f);
  // The map's blend goes into c alone, and the source blend stays at 1.
  EXPECT_EQ(d.primary(Def::kBump).sourceBlend, 1.0f);
  EXPECT_EQ(d.primary(Def::kBump).texture, 0x1000u + Def::kBump);
}

TEST(MaterialDefinition, HostTilingValuesBecomeTheRenderersCodes) {
  EXPECT_EQ(kvTrVecTilingCode(KvGiMapper::Tiling::kCrop, 0), 2u);
  EXPECT_EQ(kvTrVecTilingCode(KvGiMapper::Tiling::kClamp, 0), 1u);
  EXPECT_EQ(kvTrVecTilingCode(KvGiMapper::Tiling::kMirror, 0), 3u);
  // Tiling is the one mode tried with a nonzero second argument, and it then gives the same code
  // as cropping.
  EXPECT_EQ(kvTrVecTilingCode(KvGiMapper::Tiling::kTile, 2), 2u);
}

TEST(MaterialDefinition, ExtendedMaterialsDecideWhichChannelsGetTextures) {
  KvGiMaterialTraitsData material;
  material.diffuseMap = material.opacityMap = material.bumpMap = material.specularMap = material.translucenceMap =
      mapWithImage();
  material.channelFlags = KvGiMaterialTraitsData::kUseDiffuse | KvGiMaterialTraitsData::kUseOpacity |
                          KvGiMaterialTraitsData::kUseBump | KvGiMaterialTraitsData::kUseSpecular |
                          KvGiMaterialTraitsData::kUseTranslucence;
  struct Case {
    uint32_t level;
    std::vector<uint32_t> channels;
  };
  // All five maps are present and switched on in every case, so the level alone decides. The lists
  // are in loading order, with diffuse last. The translucence map is the one that arrives as
  // kChannel10, and only at level 2.
  const Case cases[] = {
      {0, {Def::kDiffuse}},
      {1, {Def::kOpacity, Def::kBump, Def::kDiffuse}},
      {2, {Def::kOpacity, Def::kBump, Def::kChannel10, Def::kSpecular, Def::kDiffuse}},
  };
  for (const Case& c : cases) {
    // A fresh loader for each case, because its list would otherwise still hold the channels of
    // the level before.
    Loader loader;
    Def d;
    kvTrVecFillMaterialDefinition(material, {.extendedLevel = c.level}, &loader, d);
    EXPECT_EQ(loader.channels, c.channels) << "level " << c.level;
  }
}

}  // namespace
