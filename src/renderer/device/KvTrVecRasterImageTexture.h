// The conversions of the raster-image cache: images into renderer textures (palette, bitonal and true-colour
// images on the CPU, or the host raster module's processed copy), the release of texture entries, and the processing
// of an image entry's visible part. Called under the device's raster-image lock by the cache, and by the resolvers.
#pragma once

#include <cstdint>

#include "renderer/device/KvTrVecRasterImageCache.h"

class KvCmEntityColor;

// Flags of the conversions.
inline constexpr uint32_t kKvTrVecConvertUnshared = 0x1;  // a new entry is never found by lookup
inline constexpr uint32_t kKvTrVecConvertAgain = 0x2;     // make the texture again for a resolver; no entry changes
// The bit of the traits' draw flags that gives a bitonal image its secondary colour as background.
inline constexpr uint32_t kKvTrVecSecondaryColorFlag = 0x8000;

// Bits of the rendition's texture flag word that the conversion reads.
enum KvTrVecTextureOption : uint32_t {
  kKvTrVecAnyTextureSize = 0x1,
  kKvTrVecKeepBgr = 0x4,
  kKvTrVecKeepBgra = 0x8,
  kKvTrVecBgrOrder = 0x10,
  kKvTrVecOwnPalettePolicy = 0x20,  // bits 6 and 7 replace the device's answers
  kKvTrVecBitonalAsPalette = 0x40,
  kKvTrVecIndexedAsPalette = 0x80,
};

// A colour as 0x00BBGGRR: a true colour's own, any other the device palette's entry of its index.
uint32_t kvTrVecImageColor(const KvTrVecDevice& device, const KvCmEntityColor& color);

// Converts the image of a key into a texture. With a found entry and without kKvTrVecConvertAgain nothing is
// converted and the entry gains a use; with kKvTrVecConvertAgain the texture is made again and no entry changes;
// otherwise a new entry (a copy of the key) is appended. Answers the entry, null when there is none.
KvSmartPtr<RasterTextureEntry> convertRasterImageToTexture(const RasterTextureEntry& key, KvTrVecDevice& device,
                                                           const KvSmartPtr<RasterTextureEntry>& found,
                                                           KvTrVecRasterTextureResult& result, uint32_t flags);
// The same for an image that the host raster module processes: its processed pixels become the texture.
KvSmartPtr<RasterTextureEntry> textureFromInternalData(const RasterTextureEntry& key, KvTrVecDevice& device,
                                                       const KvSmartPtr<RasterTextureEntry>& found,
                                                       KvTrVecRasterTextureResult& result, uint32_t flags);
// One use of the texture entry of an identifier goes; at the last the texture leaves the rendition.
void releaseRasterTextureEntry(KvTrVecDevice& device, KvTrVisId id);
// Processes the visible part of an image entry when it lies inside what the processed copy can show.
void processInternalDataRegion(KvGiRasterImageInternalData& data, const RasterImageEntry& entry, bool highQuality);
// Deletes a GL texture of the current context through the system's OpenGL library; nothing where there is none.
void kvTrVecDeleteGlTexture(uint32_t name);
