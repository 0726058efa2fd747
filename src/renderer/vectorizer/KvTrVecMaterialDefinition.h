// The conversion of a host material into the renderer's material definition: its colours, values and texture
// sources channel by channel, with the primary and alternate record of every channel. Which channels are converted
// depends on the device's extended-materials level: the diffuse texture is taken at any level, the channels marked
// level 1 only with extended materials, those marked level 2 only at level 2.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "kvbase/gi/traits/KvGiMapper.h"
#include "renderer/rendition/KvTrVisRenditionTypes.h"

class KvGiMaterialColor;
class KvGiMaterialColorEx;
class KvGiMaterialMapEx;
class KvGiMaterialTraitsData;

// The kind of texture data a channel's texture source becomes.
enum class KvTrVecTextureKind : uint32_t { kGeneric = 0, kOpacity = 1, kReflection = 2 };

// Loads a channel's texture source into texture data of a kind; answers the texture data's reference (its
// address), or 0 when the source does not load. The material's mapper for the channel comes with it, when one was
// captured.
class KvTrVecMaterialTextureLoader {
 public:
  virtual ~KvTrVecMaterialTextureLoader() = default;
  virtual uint64_t loadTexture(uint32_t channel, const KvGiMaterialMapEx& source, KvTrVecTextureKind kind) = 0;
};

struct KvTrVecMaterialOptions {
  // The device's extended-materials level, 0, 1 or 2.
  uint32_t extendedLevel = 0;
  // The view draws with visual styles (the alternate gloss applies only then).
  bool useVisualStyles = false;
  // The device's palette (host colours 0x00BBGGRR by index); empty when the device has none.
  std::span<const uint32_t> palette;
  // The render environment's texture (null without one), which a reflecting material without a usable reflection
  // map shows instead.
  const KvGiMaterialMapEx* environment = nullptr;
};

// What the conversion captured besides the definition: the tiling of the last channel mapper it read.
struct KvTrVecMaterialCapture {
  bool mapperCaptured = false;
  KvGiMapper::Tiling uTiling = KvGiMapper::Tiling::kTile;
  KvGiMapper::Tiling vTiling = KvGiMapper::Tiling::kTile;
};

// The renderer's tiling code for a host tiling value; other host values keep the current code.
uint32_t kvTrVecTilingCode(KvGiMapper::Tiling host, uint32_t current);
// A material colour as 0-1 components: its entity colour's RGB (own colour, or the palette entry of its index, from
// the standard palette when the device has none) scaled by its factor.
std::array<float, 3> materialColorToRgb(const KvGiMaterialColor& color, std::span<const uint32_t> palette);

// Fills a definition from a host material (the definition is reset and defaulted first).
void kvTrVecFillMaterialDefinition(const KvGiMaterialTraitsData& material, const KvTrVecMaterialOptions& options,
                                   KvTrVecMaterialTextureLoader* loader, KvTrVisMaterialDef& definition,
                                   KvTrVecMaterialCapture* capture = nullptr);
