/*
 * Serializes a raster image into an in-memory bitmap file and, for 32-bit sources, loads that file
 * through the raster services to get a second image object. A missing service, an empty file or a
 * failed load falls through to the plain BGRA copy. The writer does not check the depth itself;
 * the copying function admits only 32-bit sources to it.
 */
#include "metafile/opt2d/KvMfRasterImageCopy.h"

#include <cstring>

#include "kvdb/entities/images/KvRasterServices.h"

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kV4InfoHeaderBytes = 108;
constexpr uint16_t kBitsPerPixel = 32;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kRedMask = 0x00FF0000;
constexpr uint32_t kGreenMask = 0x0000FF00;
constexpr uint32_t kBlueMask = 0x000000FF;
constexpr uint32_t kAlphaMask = 0xFF000000;
// "Win " : the colour space of the screen.
constexpr uint32_t kWindowsColorSpace = 0x57696E20;

template <class T>
void put(std::vector<uint8_t>& out, size_t at, T value) {
  // Copied bytewise because offsets such as 2 and 10 are not aligned for a 32-bit store.
  std::memcpy(out.data() + at, &value, sizeof value);
}

}  // namespace

std::vector<uint8_t> kvMfWriteRasterImageBmp(const KvGiRasterImage& image) {
  const uint32_t width = image.pixelWidth();
  const uint32_t height = image.pixelHeight();
  if (width == 0 || height == 0)
    return {};
  const uint32_t offset = kFileHeaderBytes + kV4InfoHeaderBytes;
  // Widened before multiplying, so that the product is formed in size_t. Four bytes per pixel keep
  // rows on BMP's four-byte boundary without padding: 2 x 3 pixels take 24 bytes, and the file 122
  // + 24 = 146.
  const size_t pixelBytes = size_t(width) * height * 4;
  // The zero fill supplies the header fields that are not written below.
  std::vector<uint8_t> out(offset + pixelBytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  put<uint32_t>(out, 2, uint32_t(out.size()));
  put<uint32_t>(out, 10, offset);
  put<uint32_t>(out, 14, kV4InfoHeaderBytes);
  put<int32_t>(out, 18, int32_t(width));
  put<int32_t>(out, 22, int32_t(height));  // positive: rows bottom first
  put<uint16_t>(out, 26, 1);
  put<uint16_t>(out, 28, kBitsPerPixel);
  put<uint32_t>(out, 30, kBitFields);
  put<uint32_t>(out, 34, uint32_t(pixelBytes));
  put<uint32_t>(out, 54, kRedMask);
  put<uint32_t>(out, 58, kGreenMask);
  put<uint32_t>(out, 62, kBlueMask);
  put<uint32_t>(out, 66, kAlphaMask);
  put<uint32_t>(out, 70, kWindowsColorSpace);
  image.scanLines(out.data() + offset, 0, height);
  return out;
}

KvSmartPtr<KvGiRasterImage> kvMfMakeRasterImageCopy(const KvGiRasterImage& image) {
  if (image.colorDepth() == 32) {
    if (const KvRasterServices* services = kvRasterServices()) {
      const std::vector<uint8_t> bmp = kvMfWriteRasterImageBmp(image);
      if (!bmp.empty())
        if (KvSmartPtr<KvGiRasterImage> loaded = services->loadRasterImage(bmp.data(), bmp.size()))
          return loaded;
    }
  }
  return KvGiRasterImageBGRA32Copy::createObject(&image);
}
