// Images over their caller's memory (image source 11) must be copied before the cache keeps them: the host raster
// module reads the copy from a 32-bit BMP file in memory, and where it cannot the base library copies the pixels.
#include <cstring>
#include <exception>

#include "kvdb/entities/images/KvRasterServices.h"
#include "renderer/device/KvTrVecRasterImageCache.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr uint16_t kBitsPerPixel = 32;
// The writer's buffer starts at this size, as a memory stream would.
constexpr size_t kInitialStreamSize = 2048;

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> writeRasterImageBmp32(const KvGiRasterImage& image) {
  const uint32_t width = image.pixelWidth();
  const uint32_t height = image.pixelHeight();
  const size_t pixelBytes = size_t(width) * height * 4;
  std::vector<uint8_t> out;
  out.reserve(std::max(kInitialStreamSize, kPixelOffset + pixelBytes));
  out.push_back('B');
  out.push_back('M');
  put32(out, static_cast<uint32_t>(pixelBytes + kPixelOffset));
  put32(out, 0);
  put32(out, kPixelOffset);
  put32(out, kInfoHeaderSize);
  put32(out, width);
  put32(out, height);
  put16(out, 1);
  put16(out, kBitsPerPixel);
  for (int i = 0; i < 6; ++i)  // compression, image size, two resolutions, colours used, important colours
    put32(out, 0);
  if (const uint8_t* block = image.scanLines()) {
    out.insert(out.end(), block, block + pixelBytes);
    return out;
  }
  const uint32_t stride = image.scanLineSize();
  std::vector<uint8_t> row(stride);
  for (uint32_t y = 0; y < height; ++y) {
    image.scanLines(row.data(), y, 1);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

KvSmartPtr<KvGiRasterImage> makeStandaloneRasterImage(const KvGiRasterImage& image) {
  try {
    if (const KvRasterServices* services = kvRasterServices()) {
      const std::vector<uint8_t> file = writeRasterImageBmp32(image);
      if (KvGiRasterImagePtr loaded = services->loadRasterImage(file.data(), file.size()))
        return loaded;
    }
  } catch (const std::exception&) {
    // The module failed on this image; the base library's copy follows.
  }
  return KvGiRasterImageBGRA32Copy::createObject(&image);
}
