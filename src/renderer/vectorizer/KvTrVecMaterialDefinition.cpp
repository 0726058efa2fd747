/*
 * Turns a material's traits into the fixed table of channel records that the rendition takes.
 * kvTrVecFillMaterialDefinition resets the table, writes colours into the primary and alternate
 * records, applies the alternate gloss, and then loads textures through Filler, which writes to
 * primary records only. The order matters: alternates are copied or reset before any texture is
 * loaded, and the gloss step may rebuild the specular records, so it has to come before their map.
 * The optional capture receives the tiling of the last texture that loaded.
 */
#include "renderer/vectorizer/KvTrVecMaterialDefinition.h"

#include <cmath>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"

namespace {

using Material = KvGiMaterialTraitsData;
using Def = KvTrVisMaterialDef;

// The alternate gloss counts only when it is further than this from 0.
constexpr double kGlossTolerance = 1e-10;
// The colour methods whose colour is a palette index.
constexpr uint8_t kPaletteMethods[] = {uint8_t(KvCmColorMethod::kByACI), 0xC9};
// Record 24's a when the reflection does not load.
constexpr float kNoReflectionTexture = 3.0f;
// Below this the material does not reflect.
constexpr double kReflectivityTolerance = 1e-8;

// The specular exponent of a gloss, 1 (mirror) to 128 (dull).
float specularExponent(double gloss) { return float(1.0 + 127.0 * (1.0 - gloss)); }

// Touches only the colour and its blend. An alternate specular record coloured this way therefore
// keeps the default exponent from setDefaults until the alternate gloss changes it.
void setColor(KvTrVisMaterialChannel& record, const KvGiMaterialColorEx& color, std::span<const uint32_t> palette) {
  record.color = materialColorToRgb(color, palette);
  record.colorBlend = float(color.blendFactor());
}

// A reflection map that names no image of its own.
bool unusable(const KvGiMaterialMapEx& map) { return !map.hasImage(); }

// Channel records reset to no colour and no texture; a is kept.
void resetRecord(KvTrVisMaterialChannel& record) {
  const float a = record.a;
  // b is carried across the reset together with a, so a caller that needs a particular b has to
  // set it afterwards.
  const float b = record.b;
  record = KvTrVisMaterialChannel();
  record.a = a;
  record.b = b;
  record.brightness = 1.0f;
}

// One texture channel of the table: where its source comes from, its guard bit, its kind and its level.
struct TextureChannel {
  uint32_t channel;
  const KvGiMaterialMapEx Material::*source;
  uint32_t guard;
  KvTrVecTextureKind kind;
  uint32_t level;
};

class Filler {
 public:
  Filler(const Material& material, const KvTrVecMaterialOptions& options, KvTrVecMaterialTextureLoader* loader,
         Def& definition, KvTrVecMaterialCapture* capture)
      : m(material), o(options), loader(loader), d(definition), capture(capture) {}

  // Loads a channel's texture into its primary record; false when the guard fails or the source does not load.
  bool load(uint32_t channel, const KvGiMaterialMapEx& source, uint32_t guard, KvTrVecTextureKind kind, bool extra) {
    // All conditions are tested before the loader is called, because loading has side effects: the
    // cache's loader asks the item for a texture entry and removes it again on failure. "extra" is
    // the caller's own condition, such as the required level.
    if (!(m.channelFlags & guard) || !extra || !loader || !source.hasImage())
      return false;
    const uint64_t texture = loader->loadTexture(channel, source, kind);
    if (!texture)
      return false;
    // Reached only with a loaded texture, so a failed channel keeps its earlier record untouched.
    // a, b and c are not written here; callers set those once this returns true.
    KvTrVisMaterialChannel& record = d.primary(channel);
    record.sourceBlend = float(source.blendFactor());
    record.brightness = float(source.brightness());
    record.sourceFlags = (source.isInverted() ? KvTrVisMaterialChannel::kSourceInverted : 0u) |
                         (source.isBrightnessInverted() ? KvTrVisMaterialChannel::kBrightnessInverted : 0u);
    record.uTiling = kvTrVecTilingCode(source.mapper().uTiling(), record.uTiling);
    record.vTiling = kvTrVecTilingCode(source.mapper().vTiling(), record.vTiling);
    record.texture = texture;
    // Each successful load overwrites the capture, so with several textures the tiling of the last
    // one remains.
    if (capture) {
      capture->mapperCaptured = true;
      capture->uTiling = source.mapper().uTiling();
      capture->vTiling = source.mapper().vTiling();
    }
    return true;
  }

  // True when the device's extended-materials level is at least the given one.
  bool atLevel(uint32_t level) const { return level <= o.extendedLevel; }

  const Material& m;
  const KvTrVecMaterialOptions& o;
  KvTrVecMaterialTextureLoader* loader;
  Def& d;
  KvTrVecMaterialCapture* capture;
};

}  // namespace

void KvTrVisMaterialDef::resetChannels() {
  records.fill(KvTrVisMaterialChannel());
  flags = 0;
}

// Every field is zeroed first, so that no record keeps an undefined value.
void KvTrVisMaterialDef::setDefaults() {
  // Assigns a, b and brightness, plus c for the first four records. Colours, textures and tiling
  // stay as they were, so the table should come here fresh from resetChannels.
  for (uint32_t r = 0; r < kRecordCount; ++r) {
    KvTrVisMaterialChannel& record = records[r];
    record.a = 1.0f;
    record.b = 1.0f;
    record.brightness = 1.0f;
    if (r < 4)
      record.c = 1.0f;
  }
  for (uint32_t r = 2 * kSpecular; r <= 2 * kSpecular + 1; ++r) {
    records[r].color = {1.0f, 1.0f, 1.0f};
    records[r].colorBlend = 1.0f;
    records[r].c = kDefaultSpecularExponent;
  }
  flags = 0;
}

uint32_t kvTrVecTilingCode(KvGiMapper::Tiling host, uint32_t current) {
  switch (host) {
    case KvGiMapper::Tiling::kCrop:
      return KvTrVisMaterialChannel::kTilingCrop;
    case KvGiMapper::Tiling::kClamp:
      return KvTrVisMaterialChannel::kTilingTile;
    case KvGiMapper::Tiling::kMirror:
      return KvTrVisMaterialChannel::kTilingMirror;
    // Any other host tiling leaves the record's present code in place, which is why the caller
    // passes that code in.
    default:
      return current;
  }
}

std::array<float, 3> materialColorToRgb(const KvGiMaterialColor& color, std::span<const uint32_t> palette) {
  const KvCmEntityColor& entity = color.color();
  const uint8_t method = uint8_t(entity.colorMethod());
  uint8_t red = 0, green = 0, blue = 0;
  // A direct colour supplies its own components and a palette method goes through the index
  // lookup. Any other colour method leaves all three at 0, which is black.
  if (entity.isByColor()) {
    red = entity.red();
    green = entity.green();
    blue = entity.blue();
  } else if (method == kPaletteMethods[0] || method == kPaletteMethods[1]) {
    // The device's palette, else the standard one; entries are host colours 0x00BBGGRR.
    const uint16_t index = entity.colorIndex();
    // The device palette may be shorter than the standard one or empty; the index then falls
    // through to the standard dark palette, and past its end to 0. An entry of 0x00336699 splits
    // into red 0x99, green 0x66 and blue 0x33.
    const uint32_t host = index < palette.size()     ? palette[index]
                          : index < kKvCmPaletteSize ? kvcmDarkPalette()[index]
                                                     : 0;
    red = uint8_t(host);
    green = uint8_t(host >> 8);
    blue = uint8_t(host >> 16);
  }
  // The factor scales the colour only for methods 0 and 1. With red 153, green 102, blue 51 and a
  // factor of 0.5 the result is (0.3, 0.2, 0.1); for other methods it is (0.6, 0.4, 0.2).
  const double factor = int32_t(color.method()) < 2 ? color.factor() : 1.0;
  return {float(red / 255.0 * factor), float(green / 255.0 * factor), float(blue / 255.0 * factor)};
}

void kvTrVecFillMaterialDefinition(const KvGiMaterialTraitsData& material, const KvTrVecMaterialOptions& options,
                                   KvTrVecMaterialTextureLoader* loader, KvTrVisMaterialDef& d,
                                   KvTrVecMaterialCapture* capture) {
  // The reset has to precede the defaults: setDefaults leaves many fields alone, and a reused
  // definition would otherwise keep textures and colours of the previous material.
  d.resetChannels();
  d.setDefaults();
  const auto palette = options.palette;
  const bool selfIlluminated = material.illumination == Material::Illumination::kSelfIllumination;

  setColor(d.primary(Def::kAmbient), material.ambient, palette);
  setColor(d.primary(Def::kDiffuse), material.diffuse, palette);
  setColor(d.primary(Def::kSpecular), material.specular, palette);
  d.primary(Def::kSpecular).c = specularExponent(material.gloss);
  // Opacity travels in b of the diffuse record; the alternate opacity goes to the same field of
  // the alternate record below.
  d.primary(Def::kDiffuse).b = float(material.opacity);
  if (selfIlluminated) {
    setColor(d.primary(Def::kEmission), material.selfIllumination, palette);
    d.primary(Def::kEmission).c = 1.0f;
  }

  if (material.alternateMode == Material::AlternateMode::kNone) {
    // Without alternates both sides start equal. The copy is taken before any texture is loaded,
    // so the alternate records get the colours, exponent and opacity but not the textures loaded
    // further down.
    for (uint32_t k = 0; k < Def::kChannelCount; ++k)
      d.alternate(k) = d.primary(k);
  } else {
    setColor(d.alternate(Def::kAmbient), material.alternateAmbient, palette);
    setColor(d.alternate(Def::kDiffuse), material.alternateDiffuse, palette);
    setColor(d.alternate(Def::kSpecular), material.alternateSpecular, palette);
    resetRecord(d.records[7]);
    d.records[7].b = 1.0f;
    resetRecord(d.records[9]);
    d.alternate(Def::kDiffuse).b = float(material.alternateOpacity);
    // Here the primary records 6 and 8 are reset as well, each taking a from its alternate
    // neighbour, 7 or 9. For record 8 the a and b set here are replaced near the end of the
    // function.
    if (material.alternateMode == Material::AlternateMode::kColorsOnly) {
      for (uint32_t r : {6u, 8u}) {
        d.records[r] = KvTrVisMaterialChannel();
        d.records[r].a = d.records[r + 1].a;
        d.records[r].b = 1.0f;
        d.records[r].brightness = 1.0f;
      }
      d.records[24].texture = d.records[25].texture;
    }
  }

  const double g = material.alternateGloss;
  // An alternate gloss of about 0 means none was given, and it counts only with visual styles. It
  // changes both specular records, even when the alternates were copied from the primaries.
  if (std::fabs(g) > kGlossTolerance && options.useVisualStyles) {
    for (uint32_t r = 2 * Def::kSpecular; r <= 2 * Def::kSpecular + 1; ++r) {
      KvTrVisMaterialChannel& record = d.records[r];
      if (g >= 0.0) {
        // A gloss of 0.5 gives 1 + 127 * 0.5 = 64.5. The colour stays, and a = -1 replaces the
        // default of 1.
        record.c = specularExponent(g);
        record.a = -1.0f;
      } else {
        // A negative gloss rebuilds the record in white and keeps only a. The exponent turns
        // negative: a gloss of -0.5 gives c = -64.
        const float a = record.a;
        record = KvTrVisMaterialChannel();
        record.color = {1.0f, 1.0f, 1.0f};
        record.colorBlend = 1.0f;
        record.b = 1.0f;
        record.c = float(128.0 * g);
        record.brightness = 1.0f;
        record.a = a;
      }
    }
  }

  Filler fill(material, options, loader, d, capture);
  if (options.extendedLevel > 0) {
    if (fill.load(Def::kOpacity, material.opacityMap, Material::kUseOpacity, KvTrVecTextureKind::kOpacity, true)) {
      d.primary(Def::kOpacity).a = float(material.opacityMix);
      d.primary(Def::kOpacity).b = float(material.opacityScale);
    }
    if (fill.load(Def::kBump, material.bumpMap, Material::kUseBump, KvTrVecTextureKind::kGeneric, true)) {
      KvTrVisMaterialChannel& bump = d.primary(Def::kBump);
      // Maps the blend from 0..1 to a signed strength of -1..1: 0.75 gives 0.5, 0.5 gives 0 and
      // 0.25 gives -0.5. As c now holds the strength, the sourceBlend that load stored is set to
      // 1.
      bump.c = float(2.0 * (material.bumpMap.blendFactor() - 0.5));
      bump.sourceBlend = 1.0f;
    }
    // A reflecting material without a map of its own (or that reflects no map) shows the render environment.
    const double r = material.reflectivity;
    Material::ReflectionMode mode = material.reflectionMode;
    // Worked on as a copy, since it may be swapped for the environment while the material is const
    // and its own map is needed again for the reflection intensity.
    KvGiMaterialMapEx reflection = material.reflectionMap;
    if (std::fabs(r) > kReflectivityTolerance && (unusable(reflection) || mode == Material::ReflectionMode::kNone)) {
      reflection = KvGiMaterialMapEx();
      if (options.environment)
        reflection = *options.environment;
      // The mode changes only if the environment supplies an image. Otherwise the map is empty,
      // the load below fails and the record is marked as having no reflection texture.
      if (!unusable(reflection))
        mode = Material::ReflectionMode::kEnvironment;
    }
    const bool reflectionLoaded =
        mode != Material::ReflectionMode::kNone &&
        fill.load(Def::kReflection, reflection, Material::kUseReflection, KvTrVecTextureKind::kReflection, true);
    // The reflectivity is stored whether or not a texture loaded.
    d.primary(Def::kReflection).c = float(r);
    if (!reflectionLoaded)
      d.primary(Def::kReflection).a = kNoReflectionTexture;
    if (material.channelFlags & Material::kUseTint) {
      setColor(d.primary(Def::kChannel9), material.tint, palette);
      d.primary(Def::kChannel9).c = 1.0f;
    }
    // The emission map loads only for self-illuminated materials, whose colour and c were set at
    // the top; load leaves c as it is.
    if (selfIlluminated)
      fill.load(Def::kEmission, material.selfIlluminationMap, Material::kUseSelfIllumination,
                KvTrVecTextureKind::kGeneric, true);
    // A strength of 0 skips the load altogether, so no texture is fetched for a normal map that
    // has no strength.
    if (material.normalMapStrength != 0.0 &&
        fill.load(Def::kChannel8, material.normalMap, Material::kUseNormalMap, KvTrVecTextureKind::kGeneric, true))
      d.primary(Def::kChannel8).c = float(material.normalMapStrength);
    if (fill.load(Def::kChannel11, material.cutoutMap, Material::kUseCutout, KvTrVecTextureKind::kOpacity, true))
      d.primary(Def::kChannel11).c = 1.0f;
    const bool level2 = fill.atLevel(2);
    // Reads the material's own reflection map, not the local copy, and is skipped when the
    // environment is what gets reflected. This channel and the three after it need extended level
    // 2.
    if (fill.load(Def::kReflectionIntensity, material.reflectionMap, Material::kUseReflection,
                  KvTrVecTextureKind::kOpacity, level2 && mode != Material::ReflectionMode::kEnvironment))
      d.primary(Def::kReflectionIntensity).c = float(r);
    if (fill.load(Def::kChannel10, material.translucenceMap, Material::kUseTranslucence, KvTrVecTextureKind::kOpacity,
                  level2))
      d.primary(Def::kChannel10).c = float(material.translucence);
    if (fill.load(Def::kChannel7, material.refractionMap, Material::kUseRefraction, KvTrVecTextureKind::kOpacity,
                  level2))
      d.primary(Def::kChannel7).c = float(material.refractionIndex);
    fill.load(Def::kSpecular, material.specularMap, Material::kUseSpecular, KvTrVecTextureKind::kGeneric,
              level2 && d.primary(Def::kSpecular).c != 0.0f);
  }
  // Written for every material, at any level and whether or not an opacity map loaded, so these
  // values override what the colours-only branch put into record 8.
  d.records[8].b = float(material.opacityScale);
  d.records[8].a = float(material.opacityMix);
  d.flags = material.twoSided ? 1u : 0u;
  // Stands outside the extended-level block, so a diffuse map loads at level 0 too. Being the last
  // load, its tiling is the one left in the capture when it succeeds; moving it earlier would
  // change the tiling that the material's container records for the release.
  fill.load(Def::kDiffuse, material.diffuseMap, Material::kUseDiffuse, KvTrVecTextureKind::kGeneric, true);
}
