// Reading a scene's materials and visual styles into the drawing's dictionaries: a material's channel colours,
// gloss, opacity and texture maps (their image files decoded now, so that a material whose file is missing or
// unreadable refuses the scene), and a visual style's type with its face, edge and display traits.
#include <filesystem>
#include <set>

#include "KvSceneBuilder.h"
#include "KvSceneError.h"
#include "KvSceneReader.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvdb/entities/images/KvRasterServices.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "kvdb/tables/KvDbVisualStyle.h"

namespace {

// Decodes an image file of the scene into top-first BGRA pixels.
std::shared_ptr<const KvGiImageBGRA32> readTexture(const KvSceneBuilder& b, const KvSceneNode& fileNode,
                                                   std::wstring& fullPath) {
  // The JSON text is UTF-8. Passing it as char8_t makes the path read it so on every platform,
  // where a plain char string would be taken in the platform's own narrow encoding.
  const std::filesystem::path file(std::u8string(reinterpret_cast<const char8_t*>(fileNode.string().c_str())));
  // A relative name is resolved against the scene's folder, not the working directory, so a scene
  // finds its textures wherever the program is started.
  const std::filesystem::path full = (file.is_absolute() ? file : std::filesystem::path(b.folder()) / file);
  fullPath = full.lexically_normal().wstring();
  KvRasterServices* services = kvRasterServices();
  // Without registered raster services there is no decoder, and this ends in the same refusal as a
  // file that cannot be decoded.
  KvGiRasterImagePtr image = services ? services->loadRasterImage(fullPath) : nullptr;
  // The copy below writes four bytes for each pixel, so an image of another depth must not get
  // past this point.
  if (!image || image->colorDepth() != 32)
    fileNode.fail("the texture file cannot be read as a PNG or BMP image");
  auto pixels = std::make_shared<KvGiImageBGRA32>();
  pixels->width = image->pixelWidth();
  pixels->height = image->pixelHeight();
  pixels->pixels.resize(size_t(pixels->width) * pixels->height);
  // The rows are turned over one at a time: with a height of 3, source row 0 goes to target row 2
  // and source row 2 to target row 0. The size_t casts keep the row offset from being computed in
  // 32 bits.
  for (uint32_t row = 0; row < pixels->height; ++row)
    image->scanLines(
        reinterpret_cast<uint8_t*>(pixels->pixels.data() + size_t(pixels->height - 1 - row) * pixels->width), row, 1);
  return pixels;
}

KvGiMapper::Tiling tilingOf(const KvSceneNode& map) {
  const std::string tiling = map.string("tiling", "tile");
  if (tiling == "tile")
    return KvGiMapper::Tiling::kTile;
  if (tiling == "crop")
    return KvGiMapper::Tiling::kCrop;
  if (tiling == "clamp")
    return KvGiMapper::Tiling::kClamp;
  if (tiling == "mirror")
    return KvGiMapper::Tiling::kMirror;
  // Reached only when the member is present, since the fallback "tile" has matched above; at()
  // therefore finds it, and the error names the member itself.
  map.at("tiling").fail("expected \"tile\", \"crop\", \"clamp\" or \"mirror\"");
}

// Reads a map object. Only a map read with withBlend accepts and applies a blend factor, tiling
// and fit; one without keeps the defaults of KvGiMaterialMap and refuses those members as unknown.
KvGiMaterialMap readMap(const KvSceneBuilder& b, const KvSceneNode& node, bool withBlend) {
  if (withBlend)
    node.allowOnly({"file", "blend", "tiling", "fit"});
  else
    node.allowOnly({"file"});
  KvGiMaterialMap map;
  std::wstring path;
  std::shared_ptr<const KvGiImageBGRA32> image = readTexture(b, node.at("file"), path);
  // The map receives both the normalised path and the decoded pixels.
  map.setImage(path, std::move(image));
  if (withBlend) {
    map.setBlendFactor(node.number("blend", 1.0, 0.0, 1.0));
    KvGiMapper mapper;
    // A scene has a single tiling word, used in both directions.
    mapper.setUTiling(tilingOf(node));
    mapper.setVTiling(tilingOf(node));
    const std::string fit = node.string("fit", "object");
    if (fit != "object" && fit != "none")
      node.at("fit").fail("expected \"object\" or \"none\"");
    mapper.setAutoTransform(fit == "object" ? KvGiMapper::AutoTransform::kObject : KvGiMapper::AutoTransform::kNone);
    map.setMapper(mapper);
  }
  return map;
}

// A channel given a colour shows it; a channel left out follows the entity's colour.
KvGiMaterialColor readChannel(const KvSceneBuilder& b, const KvSceneNode& material, std::string_view key) {
  auto node = material.find(key);
  if (!node)
    return {};
  // The factor is fixed at 1.0, so the colour applies at full strength.
  return {KvGiMaterialColor::Method::kOverride, 1.0, b.color(*node, false).entityColor()};
}

}  // namespace

// Reads each material completely before adding it to the dictionary. Any error leaves by
// exception, which ends the reading of the whole scene, so materials added earlier need no undoing
// here.
void kvSceneReadMaterials(KvSceneBuilder& b, const KvSceneNode& top) {
  auto list = top.find("materials");
  if (!list)
    return;
  auto dictionary =
      kvdbOpenObjectAs<KvDbMaterialDictionary>(b.database()->materialDictionaryId(), KvDb::OpenMode::kForWrite);
  // Closes the dictionary on every way out, including a KvSceneError thrown in the middle of the
  // list.
  struct Closer {
    KvDbMaterialDictionary* d;
    ~Closer() { d->close(); }
  } closer{dictionary.get()};
  for (size_t i = 0; i < list->size(); ++i) {
    const KvSceneNode node = (*list)[i];
    node.allowOnly({"name", "diffuse", "ambient", "specular", "gloss", "opacity", "diffuseMap", "opacityMap"});
    const std::string name = node.at("name").string();
    if (name.empty())
      node.at("name").fail("a name must not be empty");
    KvGiMaterialTraitsData traits;
    traits.diffuse = readChannel(b, node, "diffuse");
    traits.ambient = readChannel(b, node, "ambient");
    traits.specular = readChannel(b, node, "specular");
    // Gloss and opacity are fractions from 0 to 1; a material that leaves them out is half glossy
    // and fully opaque.
    traits.gloss = node.number("gloss", 0.5, 0.0, 1.0);
    traits.opacity = node.number("opacity", 1.0, 0.0, 1.0);
    if (auto map = node.find("diffuseMap"))
      traits.diffuseMap = readMap(b, *map, true);
    if (auto map = node.find("opacityMap")) {
      traits.opacityMap = readMap(b, *map, false);
      // The flag is raised only together with an opacity map, and is or'ed in so that the other
      // channel flags stay as the traits set them by default.
      traits.channelFlags |= KvGiMaterialTraitsData::kUseOpacity;
    }
    auto material = KvRxObjectImpl<KvDbMaterial>::createObject();
    material->setName(kvSceneWide(name).c_str());
    if (material->setTraits(traits) != Kvix::eOk)
      node.fail("the drawing refuses this material");
    KvDbObjectId id;
    // The dictionary itself detects duplicates by refusing the name, so no separate set of names
    // is kept.
    if (dictionary->add(id, material.get()) != Kvix::eOk)
      node.at("name").fail("the material \"" + name + "\" is defined twice");
  }
}

// Builds each style from its type and then changes only the traits that the scene gives, apart
// from the silhouette width and display style, which are always written. It must run before
// readViewStyle, which looks these styles up by name.
void kvSceneReadVisualStyles(KvSceneBuilder& b, const KvSceneNode& top) {
  auto list = top.find("visualStyles");
  if (!list)
    return;
  auto dictionary =
      kvdbOpenObjectAs<KvDbVisualStyleDictionary>(b.database()->visualStyleDictionaryId(), KvDb::OpenMode::kForWrite);
  // Closes the dictionary before readViewStyle opens it again, also when an error passes.
  struct Closer {
    KvDbVisualStyleDictionary* d;
    ~Closer() { d->close(); }
  } closer{dictionary.get()};
  static const std::pair<const char*, KvDb::VisualStyleType> kTypes[] = {
      {"flat", KvDb::VisualStyleType::kFlat},
      {"flatWithEdges", KvDb::VisualStyleType::kFlatWithEdges},
      {"gouraud", KvDb::VisualStyleType::kGouraud},
      {"gouraudWithEdges", KvDb::VisualStyleType::kGouraudWithEdges},
      {"2dWireframe", KvDb::VisualStyleType::k2DWireframe},
      {"wireframe", KvDb::VisualStyleType::k3DWireframe},
      {"hidden", KvDb::VisualStyleType::kHidden},
      {"realistic", KvDb::VisualStyleType::kRealistic},
      {"conceptual", KvDb::VisualStyleType::kConceptual},
  };
  // The position of a word is the value stored in the trait: "none" is 0 and "mono" is 3.
  // Reordering the words would change the meaning of scenes.
  static const char* const kFaceColors[] = {"none", "object", "background", "mono"};
  for (size_t i = 0; i < list->size(); ++i) {
    const KvSceneNode node = (*list)[i];
    node.allowOnly({"name", "type", "faceColor", "monoColor", "edges", "edgeColor", "silhouettes", "silhouetteWidth",
                    "materials", "textures", "specular"});
    const std::string name = node.at("name").string();
    if (name.empty())
      node.at("name").fail("a name must not be empty");
    auto style = KvRxObjectImpl<KvDbVisualStyle>::createObject();
    style->setName(kvSceneWide(name).c_str());
    const std::string type = node.string("type", "realistic");
    bool known = false;
    for (const auto& [word, value] : kTypes)
      if (type == word) {
        // The type is set ahead of the traits, because the steps below read modifiers and display
        // bits back from the style and change single bits of what it then holds.
        style->setType(value);
        known = true;
      }
    if (!known)
      node.at("type").fail("unknown visual style type \"" + type + "\"");
    if (auto face = node.find("faceColor")) {
      int mode = -1;
      for (int m = 0; m < 4; ++m)
        if (face->string() == kFaceColors[m])
          mode = m;
      if (mode < 0)
        face->fail("expected \"none\", \"object\", \"background\" or \"mono\"");
      style->setTrait(KvDbVisualStyle::kFaceColorMode, mode);
    }
    if (auto mono = node.find("monoColor")) {
      const KvCmEntityColor color = b.color(*mono, false).entityColor();
      // Packs the channels as 0xRRGGBB: [255, 128, 0] gives 0xFF8000. The 0 for other kinds of
      // colour is never stored, since the check below refuses them.
      const uint32_t rgb =
          color.isByColor() ? (uint32_t(color.red()) << 16 | uint32_t(color.green()) << 8 | color.blue()) : 0;
      if (!color.isByColor())
        mono->fail("expected a true colour [r, g, b]");
      style->setTrait(KvDbVisualStyle::kMonoColor, int32_t(rgb));
    }
    if (auto edges = node.find("edges")) {
      const std::string model = edges->string();
      if (model != "none" && model != "isolines" && model != "facets")
        edges->fail("expected \"none\", \"isolines\" or \"facets\"");
      // Stores "none" as 0, "isolines" as 1 and "facets" as 2; the check above has ruled out other
      // words.
      style->setTrait(KvDbVisualStyle::kEdgeModel, model == "none" ? 0 : model == "isolines" ? 1 : 2);
    }
    if (auto color = node.find("edgeColor")) {
      // The edge colour is a colour index, not a true colour. Its modifier bit is added to those
      // already set, so the other edge modifiers survive.
      style->setTrait(KvDbVisualStyle::kEdgeColor, color->integer(1, 255));
      style->setTrait(KvDbVisualStyle::kEdgeModifiers,
                      style->trait(KvDbVisualStyle::kEdgeModifiers) | KvDbVisualStyle::kEdgeColorModifier);
    }
    if (auto specular = node.find("specular")) {
      const double amount = specular->number(0.0, 1000.0);
      const int32_t modifiers = style->trait(KvDbVisualStyle::kFaceModifiers);
      // An amount of 0 clears the modifier bit and a positive one sets it, while the other face
      // modifiers are kept. Without the member, neither the bit nor the amount is touched.
      style->setTrait(KvDbVisualStyle::kFaceModifiers, amount > 0.0
                                                           ? modifiers | KvDbVisualStyle::kFaceSpecularModifier
                                                           : modifiers & ~KvDbVisualStyle::kFaceSpecularModifier);
      style->setRealTrait(KvDbVisualStyle::kFaceSpecular, amount);
    }
    if (node.boolean("silhouettes", false))
      style->setTrait(KvDbVisualStyle::kEdgeStyle,
                      style->trait(KvDbVisualStyle::kEdgeStyle) | KvDbVisualStyle::kSilhouettes);
    // Written for every style, also without silhouettes: a scene that gives no width gets 3.
    style->setTrait(KvDbVisualStyle::kSilhouetteWidth, node.integer("silhouetteWidth", 3, 1, 25));
    int32_t display = style->trait(KvDbVisualStyle::kDisplayStyle);
    for (const auto& [key, bit] : {std::pair<const char*, int32_t>{"materials", KvDbVisualStyle::kDisplayMaterials},
                                   {"textures", KvDbVisualStyle::kDisplayTextures}}) {
      // Three cases: true sets the bit, false clears it, and an absent member keeps what the style
      // already had. has() is needed because a plain fallback could not tell absent from false.
      if (node.has(key))
        display = node.boolean(key, false) ? display | bit : display & ~bit;
    }
    style->setTrait(KvDbVisualStyle::kDisplayStyle, display);
    KvDbObjectId id;
    if (dictionary->add(id, style.get()) != Kvix::eOk)
      node.at("name").fail("the visual style \"" + name + "\" is defined twice or is a standard one");
  }
}
