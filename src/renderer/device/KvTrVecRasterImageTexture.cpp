/*
 * Turns a raster image and its drawing options into a renderer texture, together with the cache
 * entry through which several users can share it. A conversion takes one of three CPU paths (two
 * palette forms and a true-colour form) or copies pixels that the host module has processed.
 * finishTexture then records the entry and counts a use, which releaseRasterTextureEntry later
 * takes back, dropping the texture at the last one. The rendition's limits steer byte order, row
 * alignment and size in the CPU paths, and the device keeps them between calls.
 */
#include "renderer/device/KvTrVecRasterImageTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/KvGiContext.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

namespace {

using Format = KvTrVisFormat;
using Mode = KvGiRasterImage::TransparencyMode;
using PixelFormat = KvGiRasterImage::tagPixelFormatInfo;

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kClear = 0;
// Scan-line alignments below this are ones a texture can keep as they are.
constexpr uint32_t kSmallAlignment = 5;
// Palette textures hold their colours in rows of this alignment.
constexpr uint32_t kPaletteAlignment = 4;
// The texture definition's flag that lets the renderer core sample smoothly.
constexpr uint16_t kSmoothSampling = 0x1;

struct Limits {
  uint32_t options = 0;
  uint32_t maxSize = 2048;
  uint32_t alignment = 4;
};

// The rendition's texture limits, asked once and kept in the device's copy of its information.
Limits renditionLimits(KvTrVecDevice& device) {
  KvTrVecRenditionInfoCopy& copy = device.renditionInfoCopy();
  // Zero flags mark the copy as not yet filled, so a rendition that reports flags of 0 is asked
  // again at the next call. Without a rendition the copy stays as it is.
  if (!copy.flags && device.rendition()) {
    KvTrVisRenditionInfo info;
    device.rendition()->renditionInfo(info);
    copy.flags = info.flags;
    copy.settings0 = info.options;
    copy.settings1 = info.maxTextureSize;
    copy.settings2 = info.rowAlignment;
  }
  // A size or alignment of 0 counts as unset and becomes 2048 or 4. The options need no such
  // fallback, since 0 there means that no bit is set.
  return {copy.settings0, copy.settings1 ? copy.settings1 : 2048, copy.settings2 ? copy.settings2 : 4};
}

uint32_t formatId(Format format) { return static_cast<uint32_t>(format); }

// The rows of an image, bottom first, each scanLineSize bytes.
class ImageRows {
 public:
  // Where the image has its rows in one block, they are read in place and the image must outlive
  // this object. Otherwise all rows are fetched into m_copy in a single call.
  explicit ImageRows(const KvGiRasterImage& image) : m_stride(image.scanLineSize()) {
    m_rows = image.scanLines();
    if (!m_rows) {
      m_copy.resize(static_cast<size_t>(m_stride) * image.pixelHeight());
      image.scanLines(m_copy.data(), 0, image.pixelHeight());
      m_rows = m_copy.data();
    }
  }
  // The row number is widened before the multiplication, so the offset of a large image does not
  // wrap at 32 bits.
  const uint8_t* row(uint32_t y) const { return m_rows + static_cast<size_t>(y) * m_stride; }

 private:
  uint32_t m_stride;
  // Points either into the image or into m_copy, so m_copy must not be resized once this is set.
  const uint8_t* m_rows = nullptr;
  std::vector<uint8_t> m_copy;
};

// A palette as a one-row texture: entry i at column i, red, green, blue, alpha (or blue first when swapped).
KvTrVisTexturePtr paletteTexture(const std::vector<std::array<uint8_t, 4>>& entries, bool swap) {
  std::vector<uint8_t> bytes;
  bytes.reserve(entries.size() * 4);
  for (const auto& e : entries) {
    bytes.push_back(swap ? e[2] : e[0]);
    bytes.push_back(e[1]);
    bytes.push_back(swap ? e[0] : e[2]);
    bytes.push_back(e[3]);
  }
  return createTextureFromData(formatId(swap ? Format::kBGRA8 : Format::kRGBA8), static_cast<uint32_t>(entries.size()),
                               1, kPaletteAlignment, bytes.data(), false);
}

// Takes a colour stored as 0x00BBGGRR apart: 0x00336699 gives red 0x99, green 0x66 and blue 0x33,
// followed by the alpha passed in.
std::array<uint8_t, 4> rgbaOfHost(uint32_t bgr, uint8_t alpha) {
  return {uint8_t(bgr), uint8_t(bgr >> 8), uint8_t(bgr >> 16), alpha};
}

// Expands a one-bit image to one index byte per pixel over a palette of two entries, 0 for the
// background and 1 for the foreground. With transparency the background entry gets alpha 0, so the
// pixels themselves need no alpha.
KvTrVisTexturePtr bitonalPaletteTexture(const RasterTextureEntry& key, KvTrVecDevice& device, const Limits& limits) {
  const KvGiRasterImage& image = *key.image;
  const bool swap = (limits.options & kKvTrVecBgrOrder) != 0;
  const uint32_t background = key.hasBackground ? key.background : device.getPaletteBackground();
  KvTrVisTexturePtr palette = paletteTexture(
      {rgbaOfHost(background, key.transparency ? kClear : kOpaque), rgbaOfHost(key.foreground, kOpaque)}, swap);
  KvTrVisTexturePtr texture = createTextureForFormat(formatId(Format::kPalette), image.pixelWidth(),
                                                     image.pixelHeight(), nullptr, limits.alignment);
  texture->setPalette(palette.get());
  // Which bit value is the background: the transformer shows it in the background colour (0).
  KvSmartPtr<KvGiBitonalRasterTransformer> probe = KvRxObjectImpl<KvGiBitonalRasterTransformer>::createObject();
  // The probe gets a white foreground and a background of 0. If it shows index 0 as colour 0, a
  // zero bit means background and maps to palette entry 0; otherwise it maps to entry 1.
  probe->setInput(&image, 0xFFFFFFFFu, 0, false);
  const uint8_t indexOfZero = probe->colorOfIndex(0) == 0 ? 0 : 1;
  const ImageRows rows(image);
  for (uint32_t y = 0; y < image.pixelHeight(); ++y) {
    const uint8_t* in = rows.row(y);
    uint8_t* out = texture->row(y);
    for (uint32_t x = 0; x < image.pixelWidth(); ++x) {
      // The leftmost pixel sits in the highest bit: pixel 10 is in byte 1 and is reached with a
      // shift of 7 - 2 = 5.
      const uint8_t bit = (in[x / 8] >> (7 - x % 8)) & 1;
      // A one bit takes the entry opposite to indexOfZero, so with indexOfZero 1 the one bits
      // become index 0, the background.
      out[x] = bit ? uint8_t(1 - indexOfZero) : indexOfZero;
    }
  }
  return texture;
}

// Carries a 4-bit or 8-bit image over as indices and its colour table as the palette. Transparency
// is settled in the palette alone: the entry that the image names as transparent gets alpha 0.
KvTrVisTexturePtr indexedPaletteTexture(const RasterTextureEntry& key, const Limits& limits) {
  const KvGiRasterImage& image = *key.image;
  const bool swap = (limits.options & kKvTrVecBgrOrder) != 0;
  // No index of the loop below equals -1, so without transparency every entry stays opaque.
  const int32_t transparent = key.transparency ? image.transparentColor() : -1;
  std::vector<std::array<uint8_t, 4>> entries;
  for (uint32_t i = 0; i < image.numColors(); ++i) {
    // Palette entries of images are 0x00RRGGBB.
    const uint32_t c = image.color(i);
    entries.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), int32_t(i) == transparent ? kClear : kOpaque});
  }
  // An image without colours gets one opaque black entry, which keeps the palette texture from
  // being zero columns wide.
  if (entries.empty())
    entries.push_back({0, 0, 0, kOpaque});
  KvTrVisTexturePtr palette = paletteTexture(entries, swap);
  KvTrVisTexturePtr texture = createTextureForFormat(formatId(Format::kPalette), image.pixelWidth(),
                                                     image.pixelHeight(), nullptr, limits.alignment);
  texture->setPalette(palette.get());
  const ImageRows rows(image);
  const bool fourBit = image.colorDepth() == 4;
  for (uint32_t y = 0; y < image.pixelHeight(); ++y) {
    const uint8_t* in = rows.row(y);
    uint8_t* out = texture->row(y);
    if (!fourBit) {
      // Copies the width and not the stride, because the padding at the end of the rows may differ
      // between image and texture.
      std::memcpy(out, in, image.pixelWidth());
      continue;
    }
    // Two pixels share a byte, the left one in the high half: 0x3A gives index 3 at an even x and
    // index 10 at the odd x after it.
    for (uint32_t x = 0; x < image.pixelWidth(); ++x)
      out[x] = (x % 2 == 0) ? uint8_t(in[x / 2] >> 4) : uint8_t(in[x / 2] & 0xF);
  }
  return texture;
}

// Any other image: converted into 24-bit RGB, or 32-bit RGBA with transparency, in the byte order the rendition
// takes, then its alpha made one-bit or opaque as the image's transparency mode says.
KvTrVisTexturePtr trueColorTexture(const RasterTextureEntry& key, KvTrVecDevice& device, const Limits& limits) {
  const KvGiRasterImage& image = *key.image;
  const PixelFormat source = image.pixelFormat();
  // Blue goes first when the rendition asks for that order outright, or when it can keep such an
  // order and the source already has it.
  const bool swap = (limits.options & kKvTrVecBgrOrder) || ((limits.options & kKvTrVecKeepBgr) && source.isBGR()) ||
                    ((limits.options & kKvTrVecKeepBgra) && source.isBGRA());
  // These are bit offsets within a pixel: swapped, blue starts at bit 0 and red at bit 16,
  // otherwise the other way round. Green stays at bit 8 and alpha, if present, at bit 24.
  const uint8_t red = swap ? 16 : 0;
  const uint8_t blue = swap ? 0 : 16;
  const PixelFormat target =
      key.transparency ? PixelFormat{red, 8, 8, 8, blue, 8, 24, 8, 32} : PixelFormat{red, 8, 8, 8, blue, 8, 0, 0, 24};
  auto desc = KvGiRasterImageDesc::createObject(image.pixelWidth(), image.pixelHeight(), target);
  uint32_t alignment = limits.alignment;
  // A transparent image keeps its own row alignment in the converted copy when it differs from the
  // rendition's and both are below 5, for example 1 against 4. The texture may still use the
  // rendition's alignment, as the rows are copied one at a time further down.
  if (key.transparency && image.scanLinesAlignment() < kSmallAlignment && limits.alignment < kSmallAlignment &&
      image.scanLinesAlignment() != limits.alignment)
    alignment = image.scanLinesAlignment();
  desc->setScanLinesAlignment(alignment);
  const KvGiRasterImage* input = &image;
  KvSmartPtr<KvGiBitonalRasterTransformer> transformer;
  // The transformer presents the two bit values as the key's colours. Its smart pointer is
  // declared outside this block because input still refers to it during the conversion.
  if (key.bitonal) {
    transformer = KvRxObjectImpl<KvGiBitonalRasterTransformer>::createObject();
    transformer->setInput(&image, key.foreground, key.hasBackground ? key.background : device.getPaletteBackground(),
                          key.transparency);
    input = transformer.get();
  }
  const KvSmartPtr<KvGiRasterImage> converted =
      input->convert(true, key.adjust[0], key.adjust[1], key.adjust[2], device.getPaletteBackground(), false, false,
                     false, desc.get(), key.transparency);
  // When the conversion fails, the empty texture makes convertRasterImageToTexture skip the size
  // fitting and pass the null on in the result.
  if (!converted)
    return {};
  const Format format =
      key.transparency ? (swap ? Format::kBGRA8 : Format::kRGBA8) : (swap ? Format::kBGR8 : Format::kRGB8);
  KvTrVisTexturePtr texture =
      createTextureForFormat(formatId(format), image.pixelWidth(), image.pixelHeight(), nullptr, limits.alignment);
  const ImageRows rows(*converted);
  // Counts pixel bytes without padding: five RGB pixels are 15 bytes even where an alignment of 4
  // makes the stride 16.
  const uint32_t rowBytes = image.pixelWidth() * (key.transparency ? 4 : 3);
  for (uint32_t y = 0; y < image.pixelHeight(); ++y)
    std::memcpy(texture->row(y), rows.row(y), rowBytes);
  const Mode mode = image.transparencyMode();
  // Images with 8-bit alpha, and those of 8 bits per pixel or less, keep the alpha that the
  // conversion gave them.
  if (key.transparency && mode != Mode::kAlpha8Bit && image.colorDepth() > 8) {
    for (uint32_t y = 0; y < image.pixelHeight(); ++y) {
      uint8_t* row = texture->row(y);
      for (uint32_t x = 0; x < image.pixelWidth(); ++x) {
        uint8_t& alpha = row[4 * x + 3];
        // In one-bit mode a pixel must have alpha 255 to stay visible, in the remaining modes
        // anything above 0 is enough. An alpha of 128 therefore becomes 0 in the first case and
        // 255 in the second.
        if (mode == Mode::kAlpha1Bit)
          alpha = alpha == kOpaque ? kOpaque : kClear;
        else
          alpha = alpha == kClear ? kClear : kOpaque;
      }
    }
  }
  return texture;
}

// Smooth sampling suits images in colour; draft output and file images are drawn as they are.
bool smoothSampling(KvTrVecDevice& device, const KvGiRasterImage& image, bool bitonal) {
  if (bitonal)
    return false;
  // Draft quality turns smoothing off except while plotting. Without a context of this kind, the
  // image source alone decides.
  const KvGiContextEx* context = KvGiContextEx::cast(device.userGiContext());
  if (context && !context->isPlotGeneration() && context->imageQuality() == KvGiContextEx::ImageQuality::kDraft)
    return false;
  return image.imageSource() != KvGiRasterImage::ImageSource::kFromFile;
}

// Appends a new entry for the key (unless the texture was made again) and hands the vectorizer its identifier and
// resolver; the entry gains a use.
KvSmartPtr<RasterTextureEntry> finishTexture(const RasterTextureEntry& key, KvTrVecDevice& device,
                                             const KvSmartPtr<RasterTextureEntry>& found,
                                             KvTrVecRasterTextureResult& result, uint32_t flags) {
  // Making a texture again adds neither a use nor a resolver, so the count still matches the
  // releases to come. If no entry was found, the identifier has all bits set.
  if (flags & kKvTrVecConvertAgain) {
    result.id = found ? found->id() : ~KvTrVisId{0};
    return found;
  }
  KvSmartPtr<RasterTextureEntry> entry = found;
  if (!entry) {
    entry = KvRxObjectImpl<RasterTextureEntry>::createObject();
    entry->image = key.image;
    entry->transparency = key.transparency;
    entry->bitonal = key.bitonal;
    entry->foreground = key.foreground;
    entry->hasBackground = key.hasBackground;
    entry->background = key.background;
    entry->adjust = key.adjust;
    entry->unshared = (flags & kKvTrVecConvertUnshared) != 0;
    entry->token = KvRxObjectImpl<KvTrVecRasterImageToken>::createObject();
    device.rasterImageCache().textures().push_back(entry);
  }
  result.id = entry->id();
  KvSmartPtr<KvTrVecRasterImageTextureResolver> resolver =
      KvRxObjectImpl<KvTrVecRasterImageTextureResolver>::createObject();
  resolver->init(&device, entry->id());
  result.texture.resolver = resolver;
  // Found and new entries alike gain this use; without it, the first release would remove a
  // texture that others still draw with.
  ++entry->uses;
  return entry;
}

}  // namespace

uint32_t kvTrVecImageColor(const KvTrVecDevice& device, const KvCmEntityColor& color) {
  // The mask belongs to the palette branch alone and clears the top byte there: 0xFF336699 becomes
  // 0x00336699.
  return color.isByColor() ? color.hostColor() : device.getColor(color.colorIndex()) & 0x00FFFFFFu;
}

KvSmartPtr<RasterTextureEntry> convertRasterImageToTexture(const RasterTextureEntry& key, KvTrVecDevice& device,
                                                           const KvSmartPtr<RasterTextureEntry>& found,
                                                           KvTrVecRasterTextureResult& result, uint32_t flags) {
  // Nothing is converted for an entry that exists already, so the result carries an identifier and
  // a resolver but gets no texture here.
  if (found && !(flags & kKvTrVecConvertAgain)) {
    result.newEntry = false;
    return finishTexture(key, device, found, result, flags);
  }
  const Limits limits = renditionLimits(device);
  const KvGiRasterImage& image = *key.image;
  const bool ownPolicy = (limits.options & kKvTrVecOwnPalettePolicy) != 0;
  const uint32_t depth = image.colorDepth();
  // With options 0xA0 the rendition's own policy applies: an 8-bit image takes the indexed path
  // and a one-bit bitonal image the true-colour path, whatever the device would answer.
  const bool indexedPalette =
      (depth == 4 || depth == 8) &&
      (ownPolicy ? (limits.options & kKvTrVecIndexedAsPalette) != 0 : device.indexedAsPaletteTexture());
  const bool bitonalPalette =
      key.bitonal && (ownPolicy ? (limits.options & kKvTrVecBitonalAsPalette) != 0 : device.bitonalAsPaletteTexture());
  KvTrVisTexturePtr texture;
  if (bitonalPalette)
    texture = bitonalPaletteTexture(key, device, limits);
  else if (indexedPalette)
    texture = indexedPaletteTexture(key, limits);
  else
    texture = trueColorTexture(key, device, limits);
  if (texture)
    texture = fitTextureToLimits((limits.options & kKvTrVecAnyTextureSize) == 0, texture.get(), limits.maxSize);
  // A first conversion reports a new entry even when no texture came out of it, while a repeated
  // one does so just when it has a texture.
  result.newEntry = !(flags & kKvTrVecConvertAgain) || texture;
  result.texture.texture = texture;
  bool smooth = smoothSampling(device, image, key.bitonal);
  // Smooth sampling would blend neighbouring palette indices or soften an alpha that is either 0
  // or 255, so it is switched off for both.
  if (!key.bitonal && (indexedPalette || (key.transparency && image.transparencyMode() != Mode::kAlpha8Bit)))
    smooth = false;
  result.texture.flags = smooth ? kSmoothSampling : 0;
  return finishTexture(key, device, found, result, flags);
}

KvSmartPtr<RasterTextureEntry> textureFromInternalData(const RasterTextureEntry& key, KvTrVecDevice& device,
                                                       const KvSmartPtr<RasterTextureEntry>& found,
                                                       KvTrVecRasterTextureResult& result, uint32_t flags) {
  if (found && !(flags & kKvTrVecConvertAgain)) {
    result.newEntry = false;
    return finishTexture(key, device, found, result, flags);
  }
  const KvGiRasterImage& image = *key.image;
  KvGiRasterImageInternalData* data = image.processedData();
  KvTrVisTexturePtr texture;
  // The processed copy must cover the whole image. If it does not, the texture stays null, yet a
  // first conversion still gets its entry.
  if (data && data->availableWidth() >= image.pixelWidth() && data->availableHeight() >= image.pixelHeight()) {
    // The same rectangle serves as source and target, so the image is processed at its own size
    // without scaling.
    const int32_t whole[4] = {0, 0, int32_t(image.pixelWidth()), int32_t(image.pixelHeight())};
    const double adjust[3] = {key.adjust[0], key.adjust[1], key.adjust[2]};
    if (data->processRegion(whole, whole, key.foreground, key.background, adjust, kOpaque, key.transparency, true) &&
        data->pixels()) {
      const Format format = data->bitsPerPixel() == 24 ? Format::kBGR8 : Format::kBGRA8;
      texture = createTextureForFormat(formatId(format), data->width(), data->height(), nullptr, 4);
      // The smaller size bounds the copy, so neither buffer is overrun. As one block is copied,
      // the rows line up just where both sides have the same stride.
      std::memcpy(texture->data(), data->pixels(), std::min(texture->dataSize(), data->byteSize()));
    }
  }
  result.newEntry = !(flags & kKvTrVecConvertAgain) || texture;
  result.texture.texture = texture;
  result.texture.flags = smoothSampling(device, image, image.colorDepth() == 1) ? kSmoothSampling : 0;
  return finishTexture(key, device, found, result, flags);
}

void releaseRasterTextureEntry(KvTrVecDevice& device, KvTrVisId id) {
  // Held until the function returns, so that counting down, removing the texture and erasing the
  // entry are one step for other holders of this lock.
  const auto lock = device.lockDevice(KvTrDeviceMutex::kRasterImages);
  auto& textures = device.rasterImageCache().textures();
  auto it = std::find_if(textures.begin(), textures.end(), [id](const auto& entry) { return entry->id() == id; });
  // A count of 0 is caught before the decrement, which keeps it from going below zero. Going from
  // 2 to 1 ends here; going from 1 to 0 continues with the clean-up.
  if (it == textures.end() || (*it)->uses == 0 || --(*it)->uses != 0)
    return;
  if (KvGiRasterImageInternalData* data = (*it)->image ? (*it)->image->processedData() : nullptr)
    if (data->hasPixels())
      data->dropPixels();
  if (KvTrVisRendition* rendition = device.rendition())
    rendition->removeTexture(id);
  // Comes last, because the erase invalidates the iterator through which the image was reached
  // above.
  textures.erase(it);
}

void processInternalDataRegion(KvGiRasterImageInternalData& data, const RasterImageEntry& entry, bool highQuality) {
  const auto& visible = entry.visibleRect;
  // A negative third or fourth value turns into a huge number in the cast and is refused by the
  // same comparison. With an available width of 100, a third value of 100 passes and 101 leaves
  // the processed pixels as they were.
  if (visible[0] < 0 || visible[1] < 0 || uint32_t(visible[2]) > data.availableWidth() ||
      uint32_t(visible[3]) > data.availableHeight())
    return;
  const double adjust[3] = {entry.adjust[0], entry.adjust[1], entry.adjust[2]};
  data.processRegion(visible.data(), entry.targetRect.data(), entry.foreground, entry.background, adjust, kOpaque,
                     entry.transparency, highQuality);
}
