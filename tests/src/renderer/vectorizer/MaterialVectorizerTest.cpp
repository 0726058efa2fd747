// Materials drawn through a renderer vectorizer on a device with a recording rendition: a shell drawn with a
// database material sends the material's definition and its textures to the rendition once, carries texture
// coordinates, and the metafile keeps the material until it goes; and the conversion of material images into
// renderer textures.
#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "VectorizerFixture.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/KvGsRenderEnvironmentProperties.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "renderer/vectorizer/KvTrVecMaterialCache.h"
#include "renderer/vectorizer/KvTrVecMaterialTextureData.h"
#include "support/renderer/MaterialsRendition.h"

namespace {

using ::testing::Contains;
using ::testing::Not;

// Shaded triangles go with face normals, or with per-vertex attributes when a texture channel is active.
constexpr uint8_t kNormalTrianglesCode = 44;
constexpr uint8_t kAttributedTrianglesCode = 43;
using Def = KvTrVisMaterialDef;
using Material = KvGiMaterialTraitsData;

// A drawable that draws a square of two faces, filled, with a material.
class MaterialSquare : public FnDrawable {
 public:
  KvGiObjectId material = nullptr;

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    const uint32_t flags = FnDrawable::subSetAttributes(traits);
    traits->setMaterial(material);
    return flags;
  }
};

// Makes a map over an image of one colour. Two calls with the same file name give separate image
// objects under one name, which the sharing test relies on; a test that wants several textures
// passes different names.
KvGiMaterialMap mapOf(uint32_t width, uint32_t height, double blend = 1.0, const wchar_t* file = L"texture.png") {
  auto image = std::make_shared<KvGiImageBGRA32>();
  image->width = width;
  image->height = height;
  image->pixels.assign(size_t(width) * height, 0xFF336699u);
  KvGiMaterialMap map;
  map.setImage(file, image);
  map.setBlendFactor(blend);
  return map;
}

// Joins a database to the vectorizer fixture. A test adds materials, draws the square with each
// and looks at what the rendition recorded. It must keep the returned metafile for as long as the
// material should be there.
struct MaterialVectorizer : VectorizerFixtureT<MaterialsRendition> {
  MaterialVectorizer() {
    // The module registers the generic texture-data kind at load; the material conversion creates it by its class.
    kvrxEnsureClass(L"KvTrVecMaterialTextureData", KvGiMaterialTextureData::desc(),
                    &KvTrVecMaterialTextureData::pseudoConstructor);
    square = KvSmartPtr<MaterialSquare>(new KvRxObjectImpl<MaterialSquare>(), kKvRxObjAttach);
    // Shading is needed wherever a material is expected: in wireframe none is sent, as one of the
    // tests checks.
    view->setMode(KvGsView::kGouraudShaded);
  }

  // Stores the traits as a named material and returns its database id, whose implementation
  // pointer is later the key in the rendition. Failures are recorded with EXPECT, so the test runs
  // on after one.
  KvDbObjectId addMaterial(const wchar_t* name, const Material& traits) {
    auto material = KvRxObjectImpl<KvDbMaterial>::createObject();
    material->setName(name);
    EXPECT_EQ(material->setTraits(traits), Kvix::eOk);
    auto dictionary = kvdbOpenObjectAs<KvDbMaterialDictionary>(db->materialDictionaryId(), KvDb::OpenMode::kForWrite);
    KvDbObjectId id;
    EXPECT_EQ(dictionary->add(id, material.get()), Kvix::eOk);
    dictionary->close();
    return id;
  }

  // Records the square drawn with the material into a fresh metafile, inside one view vectorization.
  KvSmartPtr<KvTrVecServerMetafile> drawWith(const KvDbObjectId& material) {
    square->material = material.impl();
    square->set(
        [](KvGiWorldDraw& draw) {
          const KvGePoint3d points[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
          // Each face is a vertex count followed by that many indices: 3 with 0, 1, 2 and 3 with
          // 0, 2, 3, eight entries in all. The two triangles share the diagonal from vertex 0 to
          // vertex 2.
          const int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
          draw.geometry().shell(4, points, 8, faces, nullptr, nullptr, nullptr);
        },
        KvGiFillType::kFillAlways);
    KvGsEntityNode node(*model, square.get());
    // The calls nest: the metafile is made, begun and ended within the view vectorization, and
    // begin and end get the same metafile and node.
    vectorizer->beginViewVectorization();
    KvRxObjectPtr metafile = vectorizer->newGsMetafile();
    vectorizer->beginMetafile(metafile.get(), &node);
    vectorizer->drawDirect(square.get());
    vectorizer->endMetafile(metafile.get(), &node);
    vectorizer->endViewVectorization();
    // The local pointer lets go on return, so the caller's pointer decides how long the metafile
    // holds its material. Tests set it to null to see the material leave the rendition.
    return KvSmartPtr<KvTrVecServerMetafile>(KvTrVecServerMetafile::cast(metafile.get()));
  }

  // Needs a draw that has sent a material and whose metafile is still held. A wrong count is
  // reported without stopping and the first entry is returned either way, so the map must not be
  // empty.
  KvTrVisMaterialDef& onlyMaterial() {
    EXPECT_EQ(rendition->materials.size(), 1u);
    return rendition->materials.begin()->second;
  }

  // Level 0 clears both flags, level 1 sets only the first and level 2 sets both. Each call writes
  // both, so a loop can move between levels with nothing left over. Call it before drawWith.
  void useExtendedMaterials(uint32_t level) {
    vectorizer->setFlagA(KvTrVecFlagA::kExtendedMaterials, level > 0);
    vectorizer->setFlagB(KvTrVecFlagB::kExtendedMaterialsLevel2, level == 2);
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<MaterialSquare> square;
};

TEST_F(MaterialVectorizer, AShellWithATexturedMaterialSendsItsDefinitionOnceAndCarriesTextureCoordinates) {
  Material traits;
  traits.diffuseMap = mapOf(4, 4);
  KvGiMapper mapper;
  // The two directions get different tilings so that a swap of u and v would show: clamp must
  // arrive as 1 and mirror as 3.
  mapper.setUTiling(KvGiMapper::Tiling::kClamp);
  mapper.setVTiling(KvGiMapper::Tiling::kMirror);
  traits.diffuseMap.setMapper(mapper);
  traits.gloss = 1.0;
  const KvDbObjectId id = addMaterial(L"Textured", traits);

  auto first = drawWith(id);
  auto second = drawWith(id);
  EXPECT_EQ(rendition->count("addMaterial"), 1u) << "the device counts the second use";
  EXPECT_EQ(rendition->materials.count(reinterpret_cast<KvTrVisId>(id.impl())), 1u) << "known by the material id";
  KvTrVisMaterialDef& def = onlyMaterial();
  EXPECT_EQ(def.primary(Def::kSpecular).c, 1.0f) << "gloss 1";
  const KvTrVisMaterialChannel& diffuse = def.primary(Def::kDiffuse);
  ASSERT_NE(diffuse.texture, 0u);
  EXPECT_EQ(rendition->textures.count(diffuse.texture), 1u) << "the texture is known by its texture data";
  EXPECT_EQ(diffuse.uTiling, 1u) << "host tiling 3";
  EXPECT_EQ(diffuse.vTiling, 3u) << "host tiling 4";
  // The material's texture channel gives the triangles texture coordinates: they are packed with attributes.
  EXPECT_THAT(codesOf(*first), Contains(kAttributedTrianglesCode));
  EXPECT_THAT(codesOf(*first), Not(Contains(kNormalTrianglesCode)));

  // The material and its texture leave the rendition with the last metafile that holds them.
  first = nullptr;
  // One of two holders is gone and the material must still be there; only the second release
  // empties the rendition and brings the device's count to 0.
  EXPECT_EQ(rendition->materials.size(), 1u);
  second = nullptr;
  EXPECT_TRUE(rendition->materials.empty());
  EXPECT_TRUE(rendition->textures.empty());
  EXPECT_EQ(device->materialReferences(reinterpret_cast<uint64_t>(id.impl())), 0u);
}

TEST_F(MaterialVectorizer, MaterialsThatNameOneImageShareItsTextureUntilTheLastGoes) {
  Material oak, pine;
  oak.diffuseMap = mapOf(4, 4);
  pine.diffuseMap = mapOf(4, 4);  // the same file, decoded again
  pine.gloss = 0.0;
  auto first = drawWith(addMaterial(L"Oak", oak));
  auto second = drawWith(addMaterial(L"Pine", pine));
  ASSERT_EQ(rendition->materials.size(), 2u);
  const uint64_t oakTexture = rendition->materials.begin()->second.primary(Def::kDiffuse).texture;
  EXPECT_NE(oakTexture, 0u);
  EXPECT_EQ(std::next(rendition->materials.begin())->second.primary(Def::kDiffuse).texture, oakTexture);
  EXPECT_EQ(rendition->count("addTexture"), 1u) << "converted once";

  first = nullptr;
  EXPECT_EQ(rendition->materials.size(), 1u);
  EXPECT_EQ(rendition->textures.count(oakTexture), 1u) << "the other material still shows it";
  second = nullptr;
  EXPECT_TRUE(rendition->textures.empty());
}

TEST_F(MaterialVectorizer, TheTexturesResolverConvertsItsSourceAgain) {
  Material traits;
  // The size is not a power of two. The checks compare the new texture with the stored one and not
  // with 3 by 5, so they hold whatever size the conversion picks.
  traits.diffuseMap = mapOf(3, 5);
  auto metafile = drawWith(addMaterial(L"Resolved", traits));
  ASSERT_EQ(rendition->textures.size(), 1u);
  const KvTrVisTextureDef& def = rendition->textures.begin()->second;
  ASSERT_TRUE(def.texture && def.resolver);
  KvTrVisTexturePtr again;
  def.resolver->resolveTexture(again);
  ASSERT_TRUE(again);
  // A different object with the same size and format shows that the source was converted anew and
  // the stored texture not just handed out.
  EXPECT_NE(again.get(), def.texture.get());
  EXPECT_EQ(again->width(), def.texture->width());
  EXPECT_EQ(again->height(), def.texture->height());
  EXPECT_EQ(again->format(), def.texture->format());
}

TEST_F(MaterialVectorizer, AReflectionMapIsASixFaceTextureAndMapAdjustmentsReachTheRecord) {
  Material traits;
  traits.channelFlags |= Material::kUseReflection;
  traits.reflectivity = 0.5;
  // Six faces lie in a grid of 2 by 3, so 8 by 12 gives faces of 4 by 4. The map has its own file
  // name, so it does not share the texture of the diffuse map.
  traits.reflectionMap = mapOf(8, 12, 1.0, L"room.png");
  traits.diffuseMap = mapOf(4, 4);
  traits.diffuseMap.setBrightness(0.25);
  traits.diffuseMap.setInverted(true);
  useExtendedMaterials(1);
  auto metafile = drawWith(addMaterial(L"Mirror", traits));
  KvTrVisMaterialDef& def = onlyMaterial();
  const KvTrVisMaterialChannel& reflection = def.primary(Def::kReflection);
  ASSERT_NE(reflection.texture, 0u);
  EXPECT_EQ(reflection.c, 0.5f);
  const KvTrVisTextureDef& texture = rendition->textures.at(reflection.texture);
  EXPECT_EQ(texture.flags & (kKvTrVecSixFaceTexture | kKvTrVecSixFaceUnpacked),
            kKvTrVecSixFaceTexture | kKvTrVecSixFaceUnpacked);
  const KvTrVisMaterialChannel& diffuse = def.primary(Def::kDiffuse);
  EXPECT_EQ(diffuse.brightness, 0.25f);
  EXPECT_EQ(diffuse.sourceFlags, uint32_t(KvTrVisMaterialChannel::kSourceInverted));
  EXPECT_EQ(rendition->textures.at(diffuse.texture).flags & kKvTrVecSixFaceTexture, 0u);
}

TEST_F(MaterialVectorizer, AReflectingMaterialWithoutAMapOfItsOwnShowsTheViewportsRenderEnvironment) {
  auto context = KvRxObjectImpl<KvGiContextForDbDatabase>::createObject();
  context->setDatabase(db.get());
  view->setUserGiContext(context.get());
  useExtendedMaterials(1);
  auto environment = KvRxObjectImpl<KvGsRenderEnvironmentProperties>::createObject();
  environment->setEnvironmentImage(mapOf(8, 12, 1.0, L"sky.png"));
  {
    // The record is opened for writing and closed again before anything is drawn. The environment
    // stays in use afterwards: the rows below switch the image on and off on the same object.
    auto table = kvdbOpenObjectAs<KvDbViewportTable>(db->viewportTableId());
    auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(table->currentViewportId(), KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(record);
    record->setRenderEnvironment(environment.get());
    record->close();
  }
  struct Row {
    const wchar_t* name;
    double reflectivity;
    Material::ReflectionMode mode;
    bool environmentOn;
    bool reflects;
  };
  // A reflectivity above zero and an enabled environment image are both needed: Matte fails the
  // first and Dark the second. The reflection mode does not decide it here, since Steel reflects
  // with kNone.
  const Row rows[] = {
      {L"Chrome", 0.5, Material::ReflectionMode::kMap, true, true},
      {L"Steel", 0.5, Material::ReflectionMode::kNone, true, true},
      {L"Matte", 0.0, Material::ReflectionMode::kMap, true, false},
      {L"Dark", 0.5, Material::ReflectionMode::kMap, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name);
    environment->setEnvironmentImageEnabled(row.environmentOn);
    // Each row must start from an empty rendition, because onlyMaterial expects exactly one
    // material.
    rendition->clear();
    rendition->materials.clear();
    Material traits;
    traits.channelFlags |= Material::kUseReflection;
    traits.reflectivity = row.reflectivity;
    traits.reflectionMode = row.mode;
    // No reflection map is set, so a texture in this channel can only come from the environment.
    auto metafile = drawWith(addMaterial(row.name, traits));
    const KvTrVisMaterialChannel& reflection = onlyMaterial().primary(Def::kReflection);
    EXPECT_EQ(reflection.texture != 0, row.reflects);
    // The value is 1 with the environment's texture and 3 without one, while c carries the
    // reflectivity in both cases, 0.5 for Dark as well.
    EXPECT_EQ(reflection.a, row.reflects ? 1.0f : 3.0f);
    EXPECT_EQ(reflection.c, float(row.reflectivity));
    if (row.reflects) {
      EXPECT_EQ(rendition->textures.at(reflection.texture).flags & kKvTrVecSixFaceTexture, kKvTrVecSixFaceTexture);
    }
  }
}

TEST_F(MaterialVectorizer, GlossGivesTheSpecularExponent) {
  Material dull;
  dull.gloss = 0.0;
  auto metafile = drawWith(addMaterial(L"Dull", dull));
  // Gloss 0 gives 128, while gloss 1 gives 1 in the textured test, so the two tests hold both ends
  // of the range.
  EXPECT_EQ(onlyMaterial().primary(Def::kSpecular).c, 128.0f);
  // Without textures no channel is active: the triangles go without attributes.
  EXPECT_THAT(codesOf(*metafile), Contains(kNormalTrianglesCode));
  EXPECT_THAT(codesOf(*metafile), Not(Contains(kAttributedTrianglesCode)));
}

TEST_F(MaterialVectorizer, OnlyTheDiffuseChannelGetsATextureWithoutExtendedMaterials) {
  Material traits;
  // Plain assignment leaves exactly these three channels on. Their maps have different file names
  // and so do not share a texture, which gives the count of 3 at level 1.
  traits.channelFlags = Material::kUseDiffuse | Material::kUseBump | Material::kUseOpacity;
  traits.diffuseMap = mapOf(4, 4);
  traits.bumpMap = mapOf(4, 4, 0.75, L"bump.png");
  traits.opacityMap = mapOf(4, 4, 1.0, L"opacity.png");
  const KvDbObjectId id = addMaterial(L"Bumpy", traits);

  for (uint32_t level : {0u, 1u}) {
    SCOPED_TRACE(level);
    // The metafile of the previous level ended with its loop pass, so nothing holds the material
    // any more and it is converted again under the new level.
    rendition->clear();
    useExtendedMaterials(level);
    auto metafile = drawWith(id);
    KvTrVisMaterialDef& def = onlyMaterial();
    EXPECT_NE(def.primary(Def::kDiffuse).texture, 0u);
    EXPECT_EQ(def.primary(Def::kBump).texture != 0, level > 0);
    EXPECT_EQ(def.primary(Def::kOpacity).texture != 0, level > 0);
    EXPECT_EQ(rendition->textures.size(), level > 0 ? 3u : 1u);
    if (level > 0) {
      EXPECT_EQ(def.primary(Def::kBump).c, 0.5f) << "bump blend 0.75";
    }
  }
}

TEST_F(MaterialVectorizer, NoMaterialInWireframeOrWithoutAMaterialObject) {
  Material traits;
  traits.diffuseMap = mapOf(4, 4);
  const KvDbObjectId id = addMaterial(L"Wire", traits);
  view->setMode(KvGsView::kWireframe);
  auto wire = drawWith(id);
  EXPECT_EQ(rendition->count("addMaterial"), 0u);
  view->setMode(KvGsView::kGouraudShaded);
  auto none = drawWith(KvDbObjectId());
  // The count was not cleared after the wireframe draw, so 0 here covers both draws.
  EXPECT_EQ(rendition->count("addMaterial"), 0u);
  EXPECT_THAT(codesOf(*none), Contains(kNormalTrianglesCode));
}

// Texture conversion: size, format and flags.
TEST(MaterialTextureConversion, FitsWholeImagesOrSixFacesToTheRenditionsLimits) {
  struct Case {
    uint32_t width, height, kind, options, maxSize;
    uint32_t expectedWidth, expectedHeight;
  };
  // With six faces the limit holds for a face: at 128 the faces of 256 by 256 become 128 by 128,
  // and the grid of 2 by 3 gives 256 by 384. In the last two cases 300 by 200 stays as it is only
  // if both free-size options are given; with the width option alone, 300 goes to 512 and 200 to
  // 256.
  const Case cases[] = {
      {512, 768, kKvTrVecSixFaceTexture, 0, 2048, 512, 768},  // faces of 256 x 256 fit as they are
      {512, 768, 0, 0, 2048, 512, 1024},                      // a whole image is raised to powers of two
      {512, 768, kKvTrVecSixFaceTexture, 0, 128, 256, 384},   // faces shrunk to the limit
      {300, 200, 0, kKvTrVecAnyWidth | kKvTrVecAnyHeight, 2048, 300, 200},
      {300, 200, 0, kKvTrVecAnyWidth, 2048, 512, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " kind " << c.kind << " options " << c.options
                                    << " limit " << c.maxSize);
    std::vector<uint32_t> pixels(size_t(c.width) * c.height, 0xFF102030u);
    const KvGiRasterImageBGRA32 image(pixels.data(), c.width, c.height);
    const KvTrVecConvertedTexture converted = kvTrVecConvertMaterialTexture(image, c.kind, c.options, c.maxSize);
    ASSERT_TRUE(converted.texture);
    EXPECT_EQ(converted.texture->width(), c.expectedWidth);
    EXPECT_EQ(converted.texture->height(), c.expectedHeight);
    EXPECT_EQ(converted.flags & kKvTrVecMaterialTexture, kKvTrVecMaterialTexture);
    EXPECT_EQ((converted.flags & kKvTrVecSixFaceUnpacked) != 0, (c.kind & kKvTrVecSixFaceTexture) != 0);
  }
}

TEST(MaterialTextureConversion, KeepsBgraOrderOnlyWhenTheRenditionAsks) {
  std::vector<uint32_t> pixels(4, 0xFF102030u);
  const KvGiRasterImageBGRA32 image(pixels.data(), 2, 2);
  EXPECT_EQ(kvTrVecConvertMaterialTexture(image, 0, 0, 2048).texture->format(), 4u);
  EXPECT_EQ(kvTrVecConvertMaterialTexture(image, 0, kKvTrVecKeepBgraOrder, 2048).texture->format(), 6u);
  // An image without pixels gives a null texture and not an empty one.
  const KvGiRasterImageBGRA32 empty(nullptr, 0, 0);
  EXPECT_FALSE(kvTrVecConvertMaterialTexture(empty, 0, 0, 2048).texture);
}

}  // namespace
