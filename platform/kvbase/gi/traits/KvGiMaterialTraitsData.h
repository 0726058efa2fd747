// What a material tells an output: the colours of its ambient, diffuse and specular channels (each either the
// material's own colour or the entity's), the gloss, the opacity, and the diffuse and opacity maps with the mapper
// that lays each onto the geometry. A map carries its image as 32-bit pixels (blue, green, red, alpha), decoded
// from its file when the material was made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/traits/KvGiMapper.h"

// A 32-bit image, rows top-down, each pixel the bytes blue, green, red, alpha.
struct KvGiImageBGRA32 {
  std::vector<uint32_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
};

class KvGiMaterialColor {
 public:
  // Whose colour a channel shows.
  enum class Method : int32_t { kInherit = 0, kOverride = 1 };

  KvGiMaterialColor() = default;
  KvGiMaterialColor(Method method, double factor, const KvCmEntityColor& color)
      : m_method(method), m_factor(factor), m_color(color) {}
  Method method() const { return m_method; }
  // The share of the colour that shows, 0 to 1.
  double factor() const { return m_factor; }
  const KvCmEntityColor& color() const { return m_color; }

 private:
  Method m_method = Method::kInherit;
  double m_factor = 1.0;
  KvCmEntityColor m_color;
};

// A material colour with the share it has in its channel's blend with the channel's texture.
class KvGiMaterialColorEx : public KvGiMaterialColor {
 public:
  using KvGiMaterialColor::KvGiMaterialColor;
  KvGiMaterialColorEx() = default;
  KvGiMaterialColorEx(const KvGiMaterialColor& color, double blendFactor = 1.0)
      : KvGiMaterialColor(color), m_blendFactor(blendFactor) {}
  double blendFactor() const { return m_blendFactor; }
  void setBlendFactor(double factor) { m_blendFactor = factor; }

 private:
  double m_blendFactor = 1.0;
};

class KvGiMaterialMap {
 public:
  // The file the image came from, for messages; the image itself is shared by every copy of the map.
  const std::wstring& fileName() const { return m_fileName; }
  const std::shared_ptr<const KvGiImageBGRA32>& image() const { return m_image; }
  void setImage(const std::wstring& fileName, std::shared_ptr<const KvGiImageBGRA32> image) {
    m_fileName = fileName;
    m_image = std::move(image);
  }
  bool hasImage() const { return m_image && m_image->width > 0 && m_image->height > 0; }
  // How much of the map shows over the channel's colour, 0 to 1.
  double blendFactor() const { return m_blendFactor; }
  void setBlendFactor(double factor) { m_blendFactor = factor; }
  const KvGiMapper& mapper() const { return m_mapper; }
  void setMapper(const KvGiMapper& mapper) { m_mapper = mapper; }

 private:
  std::wstring m_fileName;
  std::shared_ptr<const KvGiImageBGRA32> m_image;
  double m_blendFactor = 1.0;
  KvGiMapper m_mapper;
};

// A material map with the adjustments of its image: its brightness and whether the image, or its brightness, is
// inverted.
class KvGiMaterialMapEx : public KvGiMaterialMap {
 public:
  KvGiMaterialMapEx() = default;
  KvGiMaterialMapEx(const KvGiMaterialMap& map) : KvGiMaterialMap(map) {}
  double brightness() const { return m_brightness; }
  void setBrightness(double brightness) { m_brightness = brightness; }
  bool isInverted() const { return m_inverted; }
  void setInverted(bool inverted) { m_inverted = inverted; }
  bool isBrightnessInverted() const { return m_brightnessInverted; }
  void setBrightnessInverted(bool inverted) { m_brightnessInverted = inverted; }

 private:
  double m_brightness = 1.0;
  bool m_inverted = false;
  bool m_brightnessInverted = false;
};

class KvGiMaterialTraitsData {
 public:
  // Bits of channelFlags: which channels the material uses.
  enum Channel : uint32_t {
    kUseDiffuse = 0x1,
    kUseSpecular = 0x2,
    kUseReflection = 0x4,
    kUseOpacity = 0x8,
    kUseBump = 0x10,
    kUseRefraction = 0x20,
    kUseNormalMap = 0x40,
    kUseSelfIllumination = 0x80,
    kUseTint = 0x100,
    kUseTranslucence = 0x200,
    kUseCutout = 0x400,
  };
  // How the material emits light of its own.
  enum class Illumination : int32_t { kNone = 0, kStandard = 1, kSelfIllumination = 2 };
  // The alternate (realistic) colour block: none, the three colours only, or the colours with their own channels.
  enum class AlternateMode : int32_t { kNone = 0, kColorsOnly = 1, kFull = 2 };
  // How reflections are made: not at all, from the material's map or the environment.
  enum class ReflectionMode : int32_t { kNone = 0, kEnvironment = 1, kMap = 2 };

  KvGiMaterialColorEx ambient, diffuse, specular;
  // 0 dull to 1 mirror-like.
  double gloss = 0.5;
  // 1 opaque to 0 invisible.
  double opacity = 1.0;
  KvGiMaterialMapEx diffuseMap, opacityMap;
  uint32_t channelFlags = kUseDiffuse | kUseSpecular;

  // The channels of realistic materials.
  Illumination illumination = Illumination::kStandard;
  KvGiMaterialColorEx selfIllumination;
  KvGiMaterialMapEx selfIlluminationMap, specularMap, bumpMap, reflectionMap;
  double reflectivity = 0.0;
  ReflectionMode reflectionMode = ReflectionMode::kMap;
  AlternateMode alternateMode = AlternateMode::kNone;
  KvGiMaterialColorEx alternateAmbient, alternateDiffuse, alternateSpecular;
  double alternateOpacity = 1.0;
  double alternateGloss = 0.0;
  // How transparency and translucence mix, two values 0 to 1.
  double opacityMix = 1.0, opacityScale = 1.0;
  double refractionIndex = 1.0, translucence = 0.0, normalMapStrength = 1.0;
  KvGiMaterialColorEx tint;
  KvGiMaterialMapEx refractionMap, normalMap, translucenceMap, cutoutMap;
  // Whether the material is two-sided.
  bool twoSided = false;
};
