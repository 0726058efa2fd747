// Which texture channels a shell gets, where their coordinates come from, and the tangent frames of the channels
// that perturb normals.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <utility>

#include "kvbase/gi/KvGiMaterialItem.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/vectorizer/KvTrVecMaterialChannels.h"
#include "renderer/vectorizer/KvTrVecShellInput.h"
#include "renderer/vectorizer/KvTrVecVectorizerFlags.h"

namespace {

// Texture data that holds data from the start.
class Texture : public KvGiMaterialTextureData {
 public:
  void setTextureData(void*, const KvGiRasterImage*) override {}
  bool haveData() const override { return true; }
};

// A render item with a texture for every one of the ten channels, and one with only the diffuse texture.
KvSmartPtr<KvGiMaterialItem> itemWithTextures(std::string_view codes) {
  KvSmartPtr<KvGiMaterialItem> item = KvRxObjectImpl<KvGiMaterialRenderItem>::createObject();
  for (size_t i = 0; i + 1 < codes.size(); i += 2)
    item->textureEntry(codes.substr(i, 2))->setTextureData(KvRxObjectImpl<Texture>::createObject().get());
  return item;
}

TEST(MaterialChannels, OnlyShadedModesWithAMaterialHaveChannels) {
  const KvSmartPtr<KvGiMaterialItem> all = itemWithTextures("dfocbmscrfesnmrhcorl");
  const KvGiMaterialItem& material = *all;
  for (int mode = 0; mode < 3; ++mode)
    EXPECT_EQ(KvTrVecMaterialChannels::queryMaterialChannels(mode, KvTrVecFlagA::kExtendedMaterials, &material), 0u);
  EXPECT_EQ(KvTrVecMaterialChannels::queryMaterialChannels(4, KvTrVecFlagA::kNoShading, &material), 0u);
  EXPECT_EQ(KvTrVecMaterialChannels::queryMaterialChannels(4, 0, nullptr), 0u);
  // Without extended materials only the diffuse channel is asked for.
  EXPECT_EQ(KvTrVecMaterialChannels::queryMaterialChannels(4, 0, &material), 0x1u);
  EXPECT_EQ(KvTrVecMaterialChannels::queryMaterialChannels(4, KvTrVecFlagA::kExtendedMaterials, &material), 0x3FFu);
  // Bit c follows the c-th code of the string: the bump ("bm") and normal-map ("nm") channels are 2 and 6.
  const KvSmartPtr<KvGiMaterialItem> bumpy = itemWithTextures("bmnm");
  EXPECT_EQ(KvTrVecMaterialChannels::queryMaterialChannels(4, KvTrVecFlagA::kExtendedMaterials, bumpy.get()), 0x44u);
  EXPECT_EQ(KvTrVecMaterialChannels::queryMaterialChannels(4, 0, bumpy.get()), 0u);
}

TEST(MaterialChannels, CollinearTextureCoordinatesGiveTheFixedAxis) {
  const KvGePoint3d positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const KvTrVecTexCoord flat[3] = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_EQ(KvTrVecMaterialChannels::textureSpaceAxes(positions, flat), KvGeVector3d(0, 1, 0));
  // With a normal along that axis the tangent is the normal's perpendicular vector.
  KvGeVector3d tangent, binormal(0, 1, 0);
  KvTrVecMaterialChannels::orthonormalizeFrame(tangent, binormal, KvGeVector3d(0, 1, 0));
  EXPECT_EQ(tangent, KvGeVector3d(0, 1, 0).perpVector());
  EXPECT_NEAR(binormal.length(), 1.0, 1e-12);
  EXPECT_NEAR(binormal.dotProduct(KvGeVector3d(0, 1, 0)), 0.0, 1e-12);
}

TEST(MaterialChannels, TangentFramesAreOrthonormalAroundEachCornersNormal) {
  const KvGePoint3d positions[3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  const KvTrVecTexCoord coords[3] = {{0, 0}, {1, 0}, {0, 1}};
  const KvGeVector3d normals[3] = {{0, 0, 1}, KvGeVector3d(0.1, 0, 1).normal(), KvGeVector3d(0, 0.2, 1).normal()};
  KvGeVector3d tangents[3], binormals[3];
  KvTrVecMaterialChannels::makePerpendicularFrame(positions, coords, normals, tangents, binormals);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(tangents[k].length(), 1.0, 1e-12);
    EXPECT_NEAR(binormals[k].length(), 1.0, 1e-12);
    EXPECT_NEAR(tangents[k].dotProduct(normals[k]), 0.0, 1e-12);
    EXPECT_NEAR(binormals[k].dotProduct(normals[k]), 0.0, 1e-12);
    EXPECT_NEAR(tangents[k].dotProduct(binormals[k]), 0.0, 1e-12);
  }
}

TEST(MaterialChannels, RasterRowsGiveChannelZeroItsCoordinates) {
  const std::vector<KvGePoint3d> vertices = {{10, 20, 0}, {14, 20, 0}, {10, 22, 0}};
  KvTrVecRasterRows rows;
  rows.u = {0.25, 0, 0, -2.5};
  rows.v = {0, -0.5, 0, 10};
  KvTrVecShellInput input;
  input.flagsA = KvTrVecFlagA::kRasterTexture;
  input.vertices = vertices;
  KvTrVecMaterialChannels channels;
  channels.mapVertexTextureCoords(input, nullptr, &rows);
  const auto coords = std::as_const(channels).coords(0);
  ASSERT_GE(coords.size(), 3u);
  EXPECT_DOUBLE_EQ(coords[0].u, 0.0);
  EXPECT_DOUBLE_EQ(coords[0].v, 1.0);
  EXPECT_DOUBLE_EQ(coords[1].u, 1.0);
  EXPECT_DOUBLE_EQ(coords[2].v, 2.0);
}

}  // namespace
