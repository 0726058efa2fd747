// The raster image a snapshot of a shader-rendered picture is handed out in: it owns its pixels (rows bottom first,
// padded to its scan-line alignment) and carries the pixel format and palette of the image it was read from. Also
// the palettes that the bitmap device converts its image with, and the row copy that places a read-back image
// inside a larger snapshot.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "registration/KvGsClassCache.h"

class KvGiSnapshotImageImpl : public KvGiRasterImage {
 public:
  KvGiSnapshotImageImpl() = default;
  // A new, empty snapshot with a reference for the caller.
  static KvSmartPtr<KvGiSnapshotImageImpl> createObject();

  KvRxClass* isA() const override { return KvGiRasterImage::desc(); }
  uint32_t pixelWidth() const override { return m_width; }
  uint32_t pixelHeight() const override { return m_height; }
  uint32_t colorDepth() const override { return m_depth; }
  uint32_t numColors() const override { return static_cast<uint32_t>(m_palette.size()); }
  uint32_t color(uint32_t index) const override { return index < m_palette.size() ? m_palette[index] : 0; }
  tagPixelFormatInfo pixelFormat() const override { return m_format; }
  uint32_t scanLinesAlignment() const override { return m_alignment; }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  const uint8_t* scanLines() const override { return m_pixels.data(); }

  // Stores the size and depth; a non-empty image gets a zero-filled buffer of scanLineSize times height bytes.
  void init(uint32_t width, uint32_t height, uint32_t depth);
  void setPixelFormat(const tagPixelFormatInfo& format) { m_format = format; }
  void setScanLinesAlignment(uint32_t alignment) { m_alignment = alignment ? alignment : 1; }
  void setPalette(std::vector<uint32_t> palette) { m_palette = std::move(palette); }
  void setSourceImage(const KvGiRasterImage* image) { m_source = image; }
  uint8_t* pixels() { return m_pixels.data(); }
  // Bytes of one row at this image's width, depth and alignment.
  uint32_t rowBytes() const;

  // Writes every row of the source into this image at (x, y) pixels from its lower-left corner, by this image's
  // depth: bits, nibbles or whole bytes; no colour conversion. Rows of another depth are skipped.
  void placeImage(const KvGiRasterImage& source, uint32_t x, uint32_t y);

 private:
  std::vector<uint8_t> m_pixels;
  KvSmartPtr<KvGiRasterImage> m_source;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_depth = 24;
  tagPixelFormatInfo m_format{};
  std::vector<uint32_t> m_palette;
  uint32_t m_alignment = 4;
};

// Palettes of a converted device image (colours 0x00RRGGBB): the sixteen system colours of a 4-bit image and the
// 256 colour-index colours of an 8-bit one.
std::span<const uint32_t, 16> kvTrSixteenColorPalette();
std::span<const uint32_t, 256> kvTrColorIndexPalette();
