// A raster image that owns its pixels: 32 bits each (blue, green, red, alpha in memory), rows bottom first with
// no padding beyond the 4-byte alignment that 32-bit rows have anyway. The raster module makes them, but the class
// lives here, so that images outlive the module when it is unloaded before the drawings that show them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvRasterImageBGRA;

// A new counted image over the pixels (width x height BGRA quadruples, bottom row first). Made here, so that the
// counting and deleting code of the image is this library's too, not the module's that decoded it.
KvSmartPtr<KvGiRasterImage> kvRasterNewImageBGRA(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);

// The image whose internalData is `data`, while it lives; null for anything else (another kind of image's native
// form, an image already deleted), so that a drawing service never reads memory it does not know.
const KvRasterImageBGRA* kvRasterNativeImage(const void* data);

class KvRasterImageBGRA : public KvGiRasterImage {
 public:
  KVRX_DECLARE_MEMBERS(KvRasterImageBGRA);
  KvRasterImageBGRA();
  // pixels holds width x height BGRA quadruples, bottom row first.
  KvRasterImageBGRA(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);
  ~KvRasterImageBGRA() override;
  KvRasterImageBGRA(const KvRasterImageBGRA&) = delete;
  KvRasterImageBGRA& operator=(const KvRasterImageBGRA&) = delete;

  uint32_t pixelWidth() const override { return m_width; }
  uint32_t pixelHeight() const override { return m_height; }
  uint32_t colorDepth() const override { return 32; }
  tagPixelFormatInfo pixelFormat() const override { return tagPixelFormatInfo::bgra32(); }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  const uint8_t* scanLines() const override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  ImageSource imageSource() const override { return m_source; }
  void changeImageSource(ImageSource source) override { m_source = source; }
  // The image itself is its native form: the host's raster-image service draws it (kvRasterNativeImage).
  void* internalData() const override;
  KvRxObject* clone() const override;

  // The pixel at column x of row y counted from the bottom, as 0xAARRGGBB.
  uint32_t pixelAt(uint32_t x, uint32_t y) const;

  // The processed copy a renderer draws: a region of the image resampled to a target size (nearest pixel), opaque
  // unless drawn with its transparency. Made on first use.
  KvGiRasterImageInternalData* processedData() const override;

 private:
  class Processed;
  mutable std::unique_ptr<Processed> m_processed;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  std::vector<uint8_t> m_pixels;
  ImageSource m_source = ImageSource::kFromFile;
};
