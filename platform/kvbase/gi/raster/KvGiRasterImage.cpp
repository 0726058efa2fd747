// Scan-line sizes of raster images.
#include "kvbase/gi/raster/KvGiRasterImage.h"

uint32_t KvGiRasterImage::calcBMPScanLineSize(uint32_t width, uint32_t bitsPerPixel) {
  const uint64_t bits = uint64_t(width) * bitsPerPixel;
  // Rounds up to whole 32-bit words: 3 pixels of 24 bits make 72 bits, so 3 words, 12 bytes.
  return static_cast<uint32_t>(((bits + 31) / 32) * 4);
}

uint32_t KvGiRasterImage::scanLineSize() const {
  // An alignment of 0 counts as 1, since the rounding below divides by it.
  const uint32_t alignment = scanLinesAlignment() ? scanLinesAlignment() : 1;
  const uint64_t bytes = (uint64_t(pixelWidth()) * colorDepth() + 7) / 8;
  return static_cast<uint32_t>((bytes + alignment - 1) / alignment * alignment);
}
