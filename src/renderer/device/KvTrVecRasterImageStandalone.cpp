// Images over their caller's memory (image source 11) must be copied before the cache keeps them: the host raster
// module reads the copy from a 32-bit BMP file in memory, and where it cannot the base library copies the pixels.
#include <cstring>
#include <exception>

#include "kvbase/rx/basics/KvMemoryStream.h"
#include "kvdb/entities/images/KvRasterServices.h"
#include "renderer/device/KvTrVecRasterImageCache.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr uint16_t kBitsPerPixel = 32;
// The stream the file is written into starts with room for this many bytes.
constexpr size_t kInitialStreamSize = 2048;

}  // namespace

void writeRasterImageBmp32(const KvGiRasterImage& image, KvMemoryStream& out) {
  const uint32_t width = image.pixelWidth();
  const uint32_t height = image.pixelHeight();
  const size_t pixelBytes = size_t(width) * height * 4;
  out.putByte('B');
  out.putByte('M');
  out.putUInt32(static_cast<uint32_t>(pixelBytes + kPixelOffset));
  out.putUInt32(0);
  out.putUInt32(kPixelOffset);
  out.putUInt32(kInfoHeaderSize);
  out.putUInt32(width);
  out.putUInt32(height);
  out.putUInt16(1);
  out.putUInt16(kBitsPerPixel);
  for (int i = 0; i < 6; ++i)  // compression, image size, two resolutions, colours used, important colours
    out.putUInt32(0);
  if (const uint8_t* block = image.scanLines()) {
    out.putBytes(std::span<const uint8_t>(block, pixelBytes));
    return;
  }
  const uint32_t stride = image.scanLineSize();
  std::vector<uint8_t> row(stride);
  for (uint32_t y = 0; y < height; ++y) {
    image.scanLines(row.data(), y, 1);
    out.putBytes(row);
  }
}

KvSmartPtr<KvGiRasterImage> makeStandaloneRasterImage(const KvGiRasterImage& image) {
  try {
    if (const KvRasterServices* services = kvRasterServices()) {
      KvMemoryStream stream(kInitialStreamSize);
      writeRasterImageBmp32(image, stream);
      stream.rewind();
      std::vector<uint8_t> file(static_cast<size_t>(stream.length()));
      stream.getBytes(file);
      if (KvGiRasterImagePtr loaded = services->loadRasterImage(file.data(), file.size()))
        return loaded;
    }
  } catch (const std::exception&) {
    // The module failed on this image; the base library's copy follows.
  }
  return KvGiRasterImageBGRA32Copy::createObject(&image);
}
