// Copying, converting, resampling, cropping, cloning and fitting textures.
#include "renderer/rendition/KvTrVisTextureUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/rendition/KvTrVisPixelCodes.h"
#include "renderer/rendition/KvTrVisTextureFilters.h"

namespace {

bool isPaletteTexture(const KvTrVisTexture& texture) {
  return texture.format() == static_cast<uint32_t>(KvTrVisFormat::kPalette);
}

// Holds one edit bracket of a texture.
class EditScope {
 public:
  explicit EditScope(KvTrVisTexture& texture) : m_texture(texture) { m_texture.beginEdit(); }
  // Closing the bracket in the destructor covers early returns and exceptions as well as the
  // normal end of a function.
  ~EditScope() { m_texture.endEdit(); }
  EditScope(const EditScope&) = delete;
  EditScope& operator=(const EditScope&) = delete;

 private:
  KvTrVisTexture& m_texture;
};

// A new texture like the source in format and alignment, of the given size, with the source's palette attached.
KvTrVisTexturePtr createLike(const KvTrVisTexture& source, uint32_t width, uint32_t height) {
  KvTrVisTexturePtr texture = createTextureForFormat(source.format(), width, height, nullptr, source.rowAlignment());
  // The new texture is given the source's own palette object, not a duplicate, so indices copied
  // bytewise keep their meaning. cloneTexture is the function that duplicates the palette.
  if (texture && isPaletteTexture(source))
    texture->setPalette(const_cast<KvTrVisTexture*>(source.palette()));
  return texture;
}

uint32_t nextPowerOfTwo(uint32_t side) {
  // Counts in 64 bits because a side above 0x80000000 needs 2^32 to end the loop; in 32 bits the
  // shift would reach 0 and never stop. That case is then capped at 0x80000000. Side 5 gives 8,
  // and side 0 gives 1.
  uint64_t power = 1;
  while (power < side)
    power <<= 1;
  return static_cast<uint32_t>(std::min<uint64_t>(power, 0x80000000u));
}

}  // namespace

KvTrVisTexturePtr createTextureFromData(uint32_t format, uint32_t width, uint32_t height, uint32_t rowAlignment,
                                        uint8_t* callerData, bool keepReference) {
  KvTrVisTexturePtr texture = createTextureForFormat(format, width, height, callerData, rowAlignment);
  // Without keepReference the texture copies the pixels, so the caller may release the buffer
  // afterwards; with it, the buffer must outlive the texture's use of it. Either way the buffer
  // must hold height rows, each padded to rowAlignment.
  if (texture && !keepReference)
    texture->takeOwnershipOfData();
  return texture;
}

void copyTextureColors(KvTrVisTexture& target, const KvTrVisTexture& source) {
  if (target.width() != source.width() || target.height() != source.height())
    throw KvError(Kvix::eInvalidInput, "textures of different sizes");
  // One row of records is reused for the whole copy, so the extra memory grows with the width and
  // not with the height.
  std::vector<TextureColor> row(source.width());
  TextureColorConversion conversion;
  makeColorConversion(conversion, source, target);
  EditScope edit(target);
  for (uint32_t y = 0; y < source.height(); ++y) {
    source.getColors(y, 1, row);
    applyColorConversion(row, conversion);
    target.setColors(y, 1, row);
  }
}

KvTrVisTexturePtr convertTextureFormat(uint32_t format, const KvTrVisTexture* source) {
  if (!source)
    return nullptr;
  // No palette is built here, so only a source that already is a palette texture can be asked for
  // in that format.
  if (format == static_cast<uint32_t>(KvTrVisFormat::kPalette) && !isPaletteTexture(*source))
    return nullptr;
  // The same format returns the source itself with another reference, so writing to the result
  // changes the source too.
  if (format == source->format())
    return KvTrVisTexturePtr(source);
  KvTrVisTexturePtr texture =
      createTextureForFormat(format, source->width(), source->height(), nullptr, source->rowAlignment());
  if (texture)
    copyTextureColors(*texture, *source);
  return texture;
}

bool resampleTextureNearest(const KvTrVisTexture* source, KvTrVisTexture* target) {
  if (!source || !target)
    return false;
  // Raw bytes are copied when both sides code their pixels alike. This also preserves what a
  // colour record does not carry, such as the stencil of kDepth24Stencil8, which a read ignores
  // and a write clears.
  bool bytewise = source->format() == target->format() && source->dataLayout() < KvTrVisTexture::kFirstOpaqueLayout;
  if (bytewise && isPaletteTexture(*source))
    bytewise = source->palette() == target->palette();
  TextureColorConversion conversion;
  makeColorConversion(conversion, *source, *target);
  const uint32_t bytes = source->bytesPerPixel();
  EditScope edit(*target);
  // An empty side counts as success with nothing written. The test must come before the divisions
  // by the target's size and before the source's size minus 1, which would wrap at 0.
  if (!target->height() || !target->width() || !source->width() || !source->height())
    return true;
  const double xs = static_cast<double>(source->width()) / target->width();
  const double ys = static_cast<double>(source->height()) / target->height();
  for (uint32_t y = 0; y < target->height(); ++y) {
    // Takes the source row at or before the scaled position: shrinking 4 rows to 2 reads rows 0
    // and 2, enlarging 2 to 3 reads 0, 0 and 1. The minimum keeps rounding from stepping past the
    // last row.
    const uint32_t sy = std::min(static_cast<uint32_t>(y * ys), source->height() - 1);
    for (uint32_t x = 0; x < target->width(); ++x) {
      const uint32_t sx = std::min(static_cast<uint32_t>(x * xs), source->width() - 1);
      if (bytewise) {
        std::memcpy(target->row(y) + static_cast<size_t>(x) * bytes, source->row(sy) + static_cast<size_t>(sx) * bytes,
                    bytes);
        continue;
      }
      TextureColor color;
      source->getColor(sx, sy, color);
      applyColorConversion({&color, 1}, conversion);
      target->setColor(x, y, color);
    }
  }
  return true;
}

KvTrVisTexturePtr resizeTexture(uint32_t width, uint32_t height, const KvTrVisTexture* source) {
  if (!source)
    return nullptr;
  // An unchanged size returns the source itself, not a copy.
  if (width == source->width() && height == source->height())
    return KvTrVisTexturePtr(source);
  KvTrVisTexturePtr texture = createLike(*source, width, height);
  if (!texture || !resampleTextureNearest(source, texture.get()))
    return nullptr;
  return texture;
}

KvTrVisTexturePtr copyTextureInto(KvTrVisTexture* target, const KvTrVisTexture* source) {
  if (!target || !source)
    return nullptr;
  // A palette texture without its palette has only indices and no colours to convert from or to.
  if ((isPaletteTexture(*target) && !target->palette()) || (isPaletteTexture(*source) && !source->palette()))
    return nullptr;
  if (!target->width() || !target->height() || !source->width() || !source->height())
    return nullptr;
  // Equal sizes go row by row through the colour conversion, which also satisfies the size check
  // in copyTextureColors; other sizes are resampled to fill the target, whose own size and format
  // stay.
  if (target->width() == source->width() && target->height() == source->height())
    copyTextureColors(*target, *source);
  else
    resampleTextureNearest(source, target);
  return KvTrVisTexturePtr(target);
}

KvTrVisTexturePtr cloneTexture(const KvTrVisTexture& source) {
  KvTrVisTexturePtr texture =
      createTextureForFormat(source.format(), source.width(), source.height(), nullptr, source.rowAlignment());
  // The palette is duplicated as well, so that later changes to the source's palette do not reach
  // the clone. It is attached before the pixels are copied, so the conversion is set up against a
  // target that already has it.
  if (isPaletteTexture(source) && source.palette()) {
    const KvTrVisTexture& palette = *source.palette();
    KvTrVisTexturePtr paletteCopy =
        createTextureForFormat(palette.format(), palette.width(), palette.height(), nullptr, palette.rowAlignment());
    copyTextureColors(*paletteCopy, palette);
    texture->setPalette(paletteCopy.get());
  }
  copyTextureColors(*texture, source);
  return texture;
}

KvTrVisTexturePtr copyTextureRegion(const KvTrVisTexture* source, uint32_t x, uint32_t y, uint32_t width,
                                    uint32_t height) {
  if (!source || !width || !height)
    return nullptr;
  // The sums are 64-bit because x = 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and pass
  // the test.
  if (uint64_t(x) + width > source->width() || uint64_t(y) + height > source->height())
    return nullptr;
  KvTrVisTexturePtr texture = createLike(*source, width, height);
  const size_t bytes = source->bytesPerPixel();
  EditScope edit(*texture);
  // Rows are copied one at a time because the strides differ: at 3 bytes per pixel and alignment
  // 4, a source 100 wide has stride 300 and a region 10 wide has stride 32. Format and palette
  // match, so the bytes need no conversion.
  for (uint32_t i = 0; i < height; ++i)
    std::memcpy(texture->row(i), source->row(y + i) + x * bytes, width * bytes);
  return texture;
}

KvTrVisTexturePtr cubeFacesToPanoramaTexture(const KvTrVisTexture* face0, const KvTrVisTexture* face1,
                                             const KvTrVisTexture* face2, const KvTrVisTexture* face3,
                                             const KvTrVisTexture* face4, const KvTrVisTexture* face5) {
  if (!face0)
    return nullptr;
  // The panorama is four faces wide and two high: 256 x 256 faces give 1024 x 512. A 512 x 768
  // atlas of such faces starts at 2048 x 1536, and the divisions by its two columns and three rows
  // bring it to the same size.
  uint32_t width = 4 * face0->width();
  uint32_t height = 2 * face0->height();
  const bool oneAtlas = face1 == face0 && face2 == face0 && face3 == face0 && face4 == face0 && face5 == face0;
  if (oneAtlas) {
    width /= 2;
    height /= 3;
  }
  KvTrVisTexturePtr panorama = createLike(*face0, width, height);
  fillPanoramaFromCubeFaces(panorama.get(), face1, face0, face2, face3, face4, face5);
  return panorama;
}

bool computeFittedTextureSize(uint32_t& fittedWidth, uint32_t& fittedHeight, uint32_t width, uint32_t height,
                              bool powerOfTwo, uint32_t limit) {
  fittedWidth = powerOfTwo ? nextPowerOfTwo(width) : width;
  fittedHeight = powerOfTwo ? nextPowerOfTwo(height) : height;
  // The limit is applied after the rounding and wins over it: with limit 1000, a width of 600
  // rounds to 1024 and ends at 1000, which is no power of two.
  fittedWidth = std::min(fittedWidth, limit);
  fittedHeight = std::min(fittedHeight, limit);
  return fittedWidth != width || fittedHeight != height;
}

KvTrVisTexturePtr fitTextureToLimits(bool powerOfTwo, const KvTrVisTexture* texture, uint32_t limit) {
  if (!texture)
    return nullptr;
  uint32_t width;
  uint32_t height;
  if (!computeFittedTextureSize(width, height, texture->width(), texture->height(), powerOfTwo, limit))
    return KvTrVisTexturePtr(texture);
  // Each side is fitted on its own, so proportions can change: 300 x 200 with powers of two and
  // limit 256 becomes 256 x 256.
  return resizeTexture(width, height, texture);
}
