// The OpenGL back end's material records and material textures, built without GL: the extension and texture-size
// answers come from a geometry whose seams the test sets. Texture sizes with and without non-power-of-two support
// and under a size limit, the byte order, blend alpha, the opacity stipple, and the record's colour material and
// shininess.
#include <gtest/gtest.h>

#include <bit>
#include <numeric>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "output/opengl/KvGiOpenGLMaterialTextureData.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"

namespace {

// Defaults describe a GL with BGRA, power-of-two sizes only and a limit of 1024; a test changes a
// field before it hands the geometry to setTextureData or createMaterialItem.
class SeamGeometry : public KvGiOpenGLGeometry {
 public:
  bool checkExtension(const char*, int32_t index) override {
    // Every index other than the non-power-of-two one gets the bgra answer, so a further extension
    // queried by the code under test would follow that flag too.
    return index == int32_t(KvGiOpenGLExtension::kTextureNonPowerOfTwo) ? anySize : bgra;
  }
  int32_t textureSizeLimit() override { return limit; }
  bool anySize = false;
  bool bgra = true;
  int32_t limit = 1024;
};

// Pixels count up from 0x10203000, so each one is distinct and a misplaced texel shows. For 300 x
// 200 the last is 0x10203000 + 59999 = 0x10211A5F.
KvGiImageBGRA32 image(uint32_t width, uint32_t height) {
  KvGiImageBGRA32 out;
  out.width = width;
  out.height = height;
  out.pixels.resize(size_t(width) * height);
  std::iota(out.pixels.begin(), out.pixels.end(), 0x10203000u);
  return out;
}

TEST(OpenGLMaterialTexture, TakesTheSizeThatTheGeometrysGLAllows) {
  struct Case {
    bool anySize;
    int32_t limit;
    uint32_t width, height;
  };
  // Without any-size support 300 x 200 grows to the next powers of two, 512 x 256. The limit then
  // applies to each side on its own: 256 cuts only the width, and 128 cuts both sides to a square,
  // so the aspect ratio is not kept.
  for (const Case& c : {Case{false, 1024, 512, 256}, Case{true, 1024, 300, 200}, Case{false, 256, 256, 256},
                        Case{true, 128, 128, 128}}) {
    SCOPED_TRACE(testing::Message() << c.anySize << " " << c.limit);
    SeamGeometry geometry;
    geometry.anySize = c.anySize;
    geometry.limit = c.limit;
    const KvGiImageBGRA32 source = image(300, 200);
    KvGiOpenGLMaterialTextureData data;
    data.setTextureData(geometry, source);
    EXPECT_EQ(data.width(), c.width);
    EXPECT_EQ(data.height(), c.height);
    // Nearest-neighbour: the corners stay the source's corners.
    EXPECT_EQ(data.pixels().front(), source.pixels.front());
    EXPECT_EQ(data.pixels().back(), source.pixels.back());
  }
}

TEST(OpenGLMaterialTexture, SwapsToRgbaWithoutBgraAndGivesBgraBack) {
  SeamGeometry geometry;
  geometry.bgra = false;
  KvGiImageBGRA32 source = image(2, 1);
  // Read as 0xAARRGGBB. The swap exchanges the lowest and third bytes and leaves alpha and green
  // alone, so 0x80112233 becomes 0x80332211. Unequal bytes make a wrong exchange visible.
  source.pixels = {0x80112233u, 0x01AABBCCu};
  KvGiOpenGLMaterialTextureData data;
  data.setTextureData(geometry, source);
  EXPECT_FALSE(data.isBgraFormat());
  EXPECT_EQ(data.pixels(), (std::vector<uint32_t>{0x80332211u, 0x01CCBBAAu}));
  std::vector<uint32_t> back;
  uint32_t width = 0, height = 0;
  // Reading back undoes the swap, so callers get BGRA whichever order is stored.
  data.textureData(back, width, height);
  EXPECT_EQ(back, source.pixels);
  EXPECT_EQ(width, 2u);
  EXPECT_EQ(height, 1u);
}

TEST(OpenGLMaterialTexture, BlendSetsEveryAlphaRoundedHalfUp) {
  SeamGeometry geometry;
  KvGiOpenGLMaterialTextureData data;
  data.setTextureData(geometry, image(4, 4));
  // 0.5 * 255 = 127.5 must give 128, not 127. The same data serves all four blends, which shows
  // that alpha is replaced and not scaled: 1.0 still yields 255 after 0.2 left 51.
  for (const auto& [blend, alpha] : {std::pair{0.5, 128u}, {0.2, 51u}, {1.0, 255u}, {0.0, 0u}}) {
    data.adjustAlphaComponent(blend);
    for (uint32_t pixel : data.pixels())
      ASSERT_EQ(pixel >> 24, alpha) << blend;
  }
}

// The stipple's coverage follows the texture's alpha; every row repeats one byte four times.
TEST(OpenGLMaterialTexture, OpacityPatternCoversAsMuchAsTheAlphaSays) {
  SeamGeometry geometry;
  // The pattern has 32 x 32 = 1024 bits, and the expected count is about alpha / 255 of them: 128
  // sets half, 64 a quarter.
  for (const auto& [alpha, bits] : {std::pair{0u, 0}, {255u, 1024}, {128u, 512}, {64u, 256}}) {
    KvGiImageBGRA32 source = image(8, 8);
    for (uint32_t& pixel : source.pixels)
      pixel = alpha << 24;
    KvGiOpenGLMaterialTextureData data;
    data.setTextureData(geometry, source);
    data.convertToOpacityPattern();
    // An assertion, not an expectation, because the loop below indexes all 128 bytes.
    ASSERT_EQ(data.stipplePattern().size(), 128u);
    int set = 0;
    for (size_t i = 0; i < 128; ++i) {
      set += std::popcount(data.stipplePattern()[i]);
      // i - i % 4 is the first byte of the row that holds i; byte 6, for example, is compared with
      // byte 4.
      EXPECT_EQ(data.stipplePattern()[i], data.stipplePattern()[i - i % 4]);
    }
    EXPECT_EQ(set, bits) << alpha;
    EXPECT_FALSE(data.haveData()) << "the pixels give way to the pattern";
  }
}

// A texture of any size is sampled as 8 x 8 cells: columns of a 32-wide texture in stripes of 8 texels.
TEST(OpenGLMaterialTexture, OpacityPatternSamplesTheWholeTexture) {
  SeamGeometry geometry;
  KvGiImageBGRA32 source = image(32, 32);
  // Opaque and clear bands are 4 texels wide, which is one cell when 32 texels map to 8 cells.
  // Cells therefore alternate, starting opaque, and 0x55 has bits 0, 2, 4 and 6 set: the first
  // cell lands in the lowest bit. Reading only the top left 8 x 8 texels would give four equal
  // columns in a row instead.
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      source.pixels[y * 32 + x] = (x / 4) % 2 == 0 ? 0xFF000000u : 0u;
  KvGiOpenGLMaterialTextureData data;
  data.setTextureData(geometry, source);
  data.convertToOpacityPattern();
  for (size_t i = 0; i < 128; ++i)
    EXPECT_EQ(data.stipplePattern()[i], 0x55) << i;
}

// The reference points into the item's record, so the item must outlive its use. A record of
// another type makes the cast throw std::bad_cast, which fails the test.
const KvOpenGLMaterialDataContainer& recordOf(const KvGiMaterialItemPtr& item) {
  return dynamic_cast<const KvOpenGLMaterialDataContainer&>(*item->clientData);
}

TEST(OpenGLMaterialRecord, ColourMaterialTakesTheChannelsThatFollowTheEntity) {
  using Method = KvGiMaterialColor::Method;
  struct Case {
    Method diffuse, ambient, specular;
    uint32_t face;
    bool diffuseSet, ambientSet, specularSet;
  };
  const Method own = Method::kOverride, entity = Method::kInherit;
  // GL's colour material tracks one face setting at a time, and only ambient and diffuse can be
  // combined. When diffuse and specular both inherit, diffuse wins and specular is set explicitly;
  // when ambient and specular do, specular wins.
  for (const Case& c :
       {Case{entity, entity, own, 0x1602 /* GL_AMBIENT_AND_DIFFUSE */, false, false, true},
        Case{entity, own, entity, 0x1201 /* GL_DIFFUSE */, false, true, true},
        Case{own, entity, entity, 0x1202 /* GL_SPECULAR */, true, true, false},
        Case{own, entity, own, 0x1200 /* GL_AMBIENT */, true, false, true}, Case{own, own, own, 0, true, true, true}}) {
    KvGiMaterialTraitsData traits;
    const KvCmEntityColor red(255, 0, 0);
    traits.diffuse = {c.diffuse, 1.0, red};
    traits.ambient = {c.ambient, 0.5, red};
    traits.specular = {c.specular, 1.0, red};
    SeamGeometry geometry;
    // The local's address supplies a non-null object id without a real object behind it.
    int material = 0;
    const KvGiMaterialItemPtr item = geometry.createMaterialItem(reinterpret_cast<KvGiObjectId>(&material), traits);
    const auto& record = recordOf(item);
    EXPECT_EQ(record.colorMaterialFace, c.face);
    EXPECT_EQ(record.diffuseSet, c.diffuseSet);
    EXPECT_EQ(record.ambientSet, c.ambientSet);
    EXPECT_EQ(record.specularSet, c.specularSet);
    // Red 255 scales to 1.0, times the factor 0.5. This holds in all five cases, so the record
    // carries the ambient colour even where the channel inherits.
    EXPECT_FLOAT_EQ(record.ambient[0], 0.5f) << "the colour times its factor";
  }
}

TEST(OpenGLMaterialRecord, GlossierMaterialsShineTighterAndTexturesTakeTheirBlend) {
  SeamGeometry geometry;
  int material = 0;
  const auto id = reinterpret_cast<KvGiObjectId>(&material);
  KvGiMaterialTraitsData dull, glossy;
  dull.gloss = 0.1;
  glossy.gloss = 0.9;
  EXPECT_LT(recordOf(geometry.createMaterialItem(id, dull)).shininess,
            recordOf(geometry.createMaterialItem(id, glossy)).shininess);
  // 0.9 * 128 = 115.2; 128 is the highest shininess GL accepts.
  EXPECT_FLOAT_EQ(recordOf(geometry.createMaterialItem(id, glossy)).shininess, 0.9f * 128.0f);

  KvGiMaterialTraitsData textured;
  textured.diffuse = {KvGiMaterialColor::Method::kOverride, 1.0, KvCmEntityColor(0, 0, 255)};
  textured.diffuseMap.setImage(L"t.png", std::make_shared<KvGiImageBGRA32>(image(4, 4)));
  textured.diffuseMap.setBlendFactor(0.5);
  KvGiMaterialItemPtr half = geometry.createMaterialItem(id, textured);
  ASSERT_TRUE(half->hasTexture());
  EXPECT_EQ(recordOf(half).textureBlend, 0.5);
  EXPECT_FLOAT_EQ(recordOf(half).diffuse[2], 1.0f) << "half blend keeps the material's colour";
  textured.diffuseMap.setBlendFactor(1.0);
  // The item is kept in a named variable because full refers into it across several statements.
  const KvGiMaterialItemPtr fullItem = geometry.createMaterialItem(id, textured);
  const auto& full = recordOf(fullItem);
  // White is neutral when multiplied with a texel, whereas the blue set above would remove red and
  // green.
  EXPECT_EQ(full.diffuse, (std::array<float, 4>{1, 1, 1, 1})) << "full blend shows the texture as it is";
  // No channel may track the entity here, or its colour would replace the white.
  EXPECT_EQ(full.colorMaterialFace, 0u);

  // No map is set, yet the item has a texture: opacity below 1 alone brings one that holds the
  // stipple pattern.
  KvGiMaterialTraitsData translucent;
  translucent.opacity = 0.5;
  KvGiMaterialItemPtr glass = geometry.createMaterialItem(id, translucent);
  ASSERT_TRUE(glass->hasTexture());
  EXPECT_EQ(recordOf(glass).textureBlend, 1.0);
  EXPECT_EQ(dynamic_cast<const KvGiOpenGLMaterialTextureData&>(*glass->texture).stipplePattern().size(), 128u);
}

}  // namespace
