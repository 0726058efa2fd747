// Raster images whose pixels live in a GDI DIB section: the snapshot images of layouts and windows (any common
// colour depth, an optional palette and an optional packed-DIB copy), and GDI_BMP, a 24-bit image selected into a
// memory device context of its own so that GDI can draw into it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pixels/win32/DibSections.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "registration/KvGsClassCache.h"
#include "pixels/win32/GdiHandles.h"

// One malloc block holding a packed DIB: the 40-byte header, the palette (RGBQUAD entries) and the pixel rows.
class KvGiBitmapRaw {
 public:
  KvGiBitmapRaw() = default;
  ~KvGiBitmapRaw();
  KvGiBitmapRaw(const KvGiBitmapRaw&) = delete;
  KvGiBitmapRaw& operator=(const KvGiBitmapRaw&) = delete;

  // The total size; `data` receives the block.
  uint32_t size(const uint8_t** data) const {
    if (data)
      *data = m_block;
    return m_size;
  }
  const uint8_t* data() const { return m_block; }
  const uint8_t* bits() const { return m_block ? m_block + m_bitsOffset : nullptr; }

  // Takes a block of `size` bytes allocated with malloc, whose pixel rows start at bitsOffset.
  void adopt(uint8_t* block, uint32_t size, uint32_t bitsOffset);

 private:
  uint8_t* m_block = nullptr;
  uint32_t m_size = 0;
  uint32_t m_bitsOffset = 0;
};

class KvGiDibRasterImage : public KvGiRasterImage {
 public:
  KVGS_DECLARE_MEMBERS(KvGiDibRasterImage);
  // The pseudo-constructor of the runtime class: a new image with a reference count of 1.
  static KvRxObject* pseudoConstructor();

  KvGiDibRasterImage() = default;
  ~KvGiDibRasterImage() override;

  uint32_t pixelWidth() const override { return uint32_t(m_pair.dib.width); }
  uint32_t pixelHeight() const override { return uint32_t(m_pair.dib.height); }
  uint32_t colorDepth() const override { return uint32_t(m_pair.dib.bitsPerPixel); }
  uint32_t numColors() const override { return uint32_t(m_palette.size()); }
  uint32_t color(uint32_t index) const override { return index < m_palette.size() ? m_palette[index] : 0; }
  tagPixelFormatInfo pixelFormat() const override { return m_pixelFormat; }
  uint32_t scanLinesAlignment() const override { return 4; }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  const uint8_t* scanLines() const override { return static_cast<const uint8_t*>(m_pair.dib.bits); }

  uint32_t paletteDataSize() const { return 4 * numColors(); }
  void paletteData(uint32_t* out) const;
  // The packed DIB when one was made, else the DIB section's bitmap handle.
  void* internalData() const override;

  // Makes a bottom-up DIB section of width x height at bitsPerPixel (0 or negative: the depth of dc or, without
  // one, of the screen) in a memory device context of its own; a size below 1 leaves the image empty.
  void createDib(int32_t width, int32_t height, int32_t bitsPerPixel, HDC dc);
  // Copies rows of the image's own depth (padded to 4 bytes) into the section, turning RGB byte order into BGR for
  // 24 and 32-bit pixels. Pixels of another depth than the image's are refused.
  void setPixels(const uint8_t* pixels, int32_t bitsPerPixel);
  // Writes into an 8-bit image, for each 24-bit source pixel (RGB byte order), the index of the nearest palette entry.
  void quantizeToPalette(const uint8_t* pixels);
  // Makes the packed-DIB copy; unsupported depths and palettes of the wrong size leave it empty.
  void createBitmapRaw();
  // Gives the memory device context back (the section stays); a later memoryDC() is null.
  void releaseMemoryDC();
  // Drops the DIB section and its device context, keeping the packed-DIB copy.
  void releaseMemoryDib() { ::releaseMemoryDib(m_pair); }
  void setPixelFormat(const tagPixelFormatInfo& format) { m_pixelFormat = format; }
  // Whether createDib made a section.
  bool hasDib() const { return m_pair.dib.bitmap.get() != nullptr; }

  // Palette entries, 0x00BBGGRR words, filled by the caller.
  std::vector<uint32_t>& palette() { return m_palette; }
  HDC memoryDC() const { return m_pair.memoryDC.get(); }
  HBITMAP bitmap() const { return m_pair.dib.bitmap.get(); }
  const KvGiBitmapRaw* bitmapRaw() const { return m_raw.get(); }

 private:
  void release();

  MemoryDibDepthPair m_pair;
  tagPixelFormatInfo m_pixelFormat = tagPixelFormatInfo::bgra32();
  std::vector<uint32_t> m_palette;
  std::unique_ptr<KvGiBitmapRaw> m_raw;
};

// A 24-bit image over a DIB section selected into its own memory device context; copies (clone) keep their pixels
// in a plain array and have no device context.
class GDI_BMP : public KvGiRasterImage {
 public:
  GDI_BMP();
  ~GDI_BMP() override;

  uint32_t pixelWidth() const override { return uint32_t(m_header.biWidth); }
  uint32_t pixelHeight() const override { return uint32_t(m_header.biHeight); }
  uint32_t colorDepth() const override { return m_header.biBitCount; }
  tagPixelFormatInfo pixelFormat() const override { return tagPixelFormatInfo::bgr24(); }
  uint32_t scanLinesAlignment() const override { return 4; }
  ImageSource imageSource() const override { return ImageSource::kFromFile; }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  const uint8_t* scanLines() const override { return m_bits; }
  KvRxObject* clone() const override;
  bool defaultResolution() const { return false; }

  HDC dc() const { return m_memoryDC.get(); }
  HBITMAP bitmap() const { return m_bitmap.get(); }

 private:
  friend KvSmartPtr<GDI_BMP> createDibBitmap(int32_t width, int32_t height);

  std::vector<uint8_t> m_pixels;
  MemoryDc m_memoryDC;
  HGDIOBJ m_previousBitmap = nullptr;
  BITMAPINFOHEADER m_header = {};
  GdiBitmap m_bitmap;
  const uint8_t* m_bits = nullptr;
};

// A new 24-bit image of width x height that GDI can draw into through its dc; null when no section can be made.
KvSmartPtr<GDI_BMP> createDibBitmap(int32_t width, int32_t height);
