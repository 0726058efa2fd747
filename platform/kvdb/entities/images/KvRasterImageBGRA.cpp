#include "kvdb/entities/images/KvRasterImageBGRA.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "kvbase/rx/basics/KvSmartPtr.h"

KVRX_DEFINE_MEMBERS(KvRasterImageBGRA, KvGiRasterImage, nullptr)

namespace {

// The images alive now, so that a native form handed back by a drawing service can be checked before it is read.
struct LiveImages {
  std::mutex mutex;
  std::unordered_set<const void*> images;
};

LiveImages& liveImages() {
  static LiveImages live;
  return live;
}

void addLive(const void* image) {
  LiveImages& live = liveImages();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.images.insert(image);
}

void removeLive(const void* image) {
  LiveImages& live = liveImages();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.images.erase(image);
}

}  // namespace

const KvRasterImageBGRA* kvRasterNativeImage(const void* data) {
  LiveImages& live = liveImages();
  std::lock_guard<std::mutex> lock(live.mutex);
  return data && live.images.count(data) ? static_cast<const KvRasterImageBGRA*>(data) : nullptr;
}

KvRasterImageBGRA::KvRasterImageBGRA() { addLive(this); }

KvRasterImageBGRA::KvRasterImageBGRA(uint32_t width, uint32_t height, std::vector<uint8_t> pixels)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)) {
  addLive(this);
}

KvRasterImageBGRA::~KvRasterImageBGRA() { removeLive(this); }

void* KvRasterImageBGRA::internalData() const { return const_cast<KvRasterImageBGRA*>(this); }

void KvRasterImageBGRA::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  if (!buffer || firstRow >= m_height)
    return;
  const uint32_t rows = std::min(rowCount, m_height - firstRow);
  const size_t rowBytes = size_t(m_width) * 4;
  std::memcpy(buffer, m_pixels.data() + firstRow * rowBytes, rows * rowBytes);
}

KvRxObject* KvRasterImageBGRA::clone() const {
  auto copy = KvRxObjectImpl<KvRasterImageBGRA>::createObject(m_width, m_height, m_pixels);
  static_cast<KvRasterImageBGRA*>(copy.get())->m_source = m_source;
  return copy.detach();
}

KvSmartPtr<KvGiRasterImage> kvRasterNewImageBGRA(uint32_t width, uint32_t height, std::vector<uint8_t> pixels) {
  return KvRxObjectImpl<KvRasterImageBGRA>::createObject(width, height, std::move(pixels));
}

uint32_t KvRasterImageBGRA::pixelAt(uint32_t x, uint32_t y) const {
  if (x >= m_width || y >= m_height)
    return 0;
  const uint8_t* p = m_pixels.data() + (size_t(y) * m_width + x) * 4;
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
