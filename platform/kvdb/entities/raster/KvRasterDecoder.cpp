/*
 * Turns PNG and BMP data into bottom-up BGRA images, and puts the decoder into the system registry
 * or takes it out. The path overload reads the whole file and passes its bytes to the memory
 * overload, which checks the dimensions, decodes through stb_image and reorders the pixels.
 */
#include "KvRasterDecoder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "kvdb/entities/images/KvRasterImageBGRA.h"
#include "kvbase/rx/KvRxRegistry.h"

namespace {

// The largest file read into memory for decoding, and the largest image decoded (pixels), so that a damaged or
// hostile file cannot exhaust memory.
constexpr std::streamoff kMaxFileBytes = 256ll << 20;
constexpr uint64_t kMaxPixels = 64ull << 20;

// An empty result covers a file that does not open, is empty or too large, or reads short.
std::vector<uint8_t> readFile(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary | std::ios::ate);
  if (!file)
    return {};
  const std::streamoff size = file.tellg();
  if (size <= 0 || size > kMaxFileBytes)
    return {};
  std::vector<uint8_t> data(static_cast<size_t>(size));
  // std::ios::ate opened the stream at its end to learn the size, so it must go back to the start
  // before reading.
  file.seekg(0);
  file.read(reinterpret_cast<char*>(data.data()), size);
  return file ? data : std::vector<uint8_t>{};
}

}  // namespace

KvGiRasterImagePtr KvRasterDecoder::loadRasterImage(const std::wstring& path) const {
  const std::vector<uint8_t> data = readFile(path);
  return data.empty() ? nullptr : loadRasterImage(data.data(), data.size());
}

KvGiRasterImagePtr KvRasterDecoder::loadRasterImage(const uint8_t* data, size_t size) const {
  if (!data || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max()))
    return nullptr;
  int width = 0, height = 0, channels = 0;
  // stbi_info reads the dimensions without decoding the pixels, so the limit applies before the
  // large allocation: 8192 x 8192 just passes, one more row does not. The 64-bit product cannot
  // overflow for two ints.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) || width <= 0 || height <= 0 ||
      uint64_t(width) * uint64_t(height) > kMaxPixels)
    return nullptr;
  stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
  if (!rgba)
    return nullptr;
  // stb_image gives rows top first in red, green, blue, alpha; the image keeps them bottom first in blue, green,
  // red, alpha.
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // With height 3, y = 0 copies source row 2 and y = 2 copies row 0.
    const stbi_uc* src = rgba + size_t(height - 1 - y) * width * 4;
    uint8_t* dst = pixels.data() + size_t(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      dst[4 * x + 0] = src[4 * x + 2];
      dst[4 * x + 1] = src[4 * x + 1];
      dst[4 * x + 2] = src[4 * x + 0];
      dst[4 * x + 3] = src[4 * x + 3];
    }
  }
  stbi_image_free(rgba);
  return kvRasterNewImageBGRA(uint32_t(width), uint32_t(height), std::move(pixels));
}

void kvRasterRegisterServices() {
  KvRxObject* previous = kvrxSysRegistry()->putAt(kKvRasterServicesKey, new KvRxObjectImpl<KvRasterDecoder>());
  kvrxRelease(previous);
}

void kvRasterUnregisterServices() { kvrxRelease(kvrxSysRegistry()->remove(kKvRasterServicesKey)); }
