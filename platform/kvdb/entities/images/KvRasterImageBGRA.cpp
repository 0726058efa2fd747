/*
 * Keeps an image as rows of four-byte pixels, bottom row first, and resamples regions of it on
 * request. Each constructor enters the image in a process-wide set and the destructor takes it
 * out, so kvRasterNativeImage can tell whether a pointer from internalData() still names a living
 * image. The resampled copy belongs to the image and is reused from one request to the next.
 */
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

// The pointer is only compared with the set, never read, before the cast. The lock ends on return,
// so the caller has to keep the image alive while using the result. The match relies on addLive
// and internalData() giving out the same address.
const KvRasterImageBGRA* kvRasterNativeImage(const void* data) {
  LiveImages& live = liveImages();
  std::lock_guard<std::mutex> lock(live.mutex);
  return data && live.images.count(data) ? static_cast<const KvRasterImageBGRA*>(data) : nullptr;
}

class KvRasterImageBGRA::Processed : public KvGiRasterImageInternalData {
 public:
  explicit Processed(const KvRasterImageBGRA& image) : m_image(image) {}

  // Rectangles are {left, top, right, bottom}; source rows count from the image's top.
  bool processRegion(const int32_t source[4], const int32_t target[4], uint32_t, uint32_t, const double[3],
                     uint8_t alpha, bool transparency, bool) override {
    const int32_t sw = source[2] - source[0], sh = source[3] - source[1];
    const int32_t tw = target[2] - target[0], th = target[3] - target[1];
    // Source edges have to lie inside the image since the loops below index without further
    // checks. Of the target only the size matters, and a rejected region leaves the previous
    // result in place.
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || source[0] < 0 || source[1] < 0 ||
        uint32_t(source[2]) > m_image.m_width || uint32_t(source[3]) > m_image.m_height)
      return false;
    m_width = uint32_t(tw);
    m_height = uint32_t(th);
    m_pixels.assign(size_t(m_width) * m_height * 4, 0);
    for (uint32_t y = 0; y < m_height; ++y) {
      // Output rows are bottom first, as the image's are.
      const uint32_t fromTop = uint32_t(source[1]) + uint32_t(uint64_t(m_height - 1 - y) * uint32_t(sh) / m_height);
      const uint32_t sourceRow = m_image.m_height - 1 - fromTop;
      for (uint32_t x = 0; x < m_width; ++x) {
        const uint32_t sourceColumn = uint32_t(source[0]) + uint32_t(uint64_t(x) * uint32_t(sw) / m_width);
        const uint8_t* in = m_image.m_pixels.data() + (size_t(sourceRow) * m_image.m_width + sourceColumn) * 4;
        uint8_t* out = m_pixels.data() + (size_t(y) * m_width + x) * 4;
        std::memcpy(out, in, 3);
        // With transparency the two alphas multiply: 128 and 128 give 64. Without it the pixel's
        // own alpha is ignored.
        out[3] = transparency ? uint8_t(in[3] * alpha / 255) : alpha;
      }
    }
    return true;
  }
  uint32_t bitsPerPixel() const override { return 32; }
  uint32_t width() const override { return m_width; }
  uint32_t height() const override { return m_height; }
  size_t byteSize() const override { return m_pixels.size(); }
  const uint8_t* pixels() const override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  // The size of the last region stays readable, while pixels() returns null until the next
  // processRegion.
  void dropPixels() override {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
  }
  uint32_t availableWidth() const override { return m_image.m_width; }
  uint32_t availableHeight() const override { return m_image.m_height; }

 private:
  const KvRasterImageBGRA& m_image;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  std::vector<uint8_t> m_pixels;
};

KvRasterImageBGRA::KvRasterImageBGRA() { addLive(this); }

// The readers index the pixels by width and height, so the vector has to hold width * height * 4
// bytes.
KvRasterImageBGRA::KvRasterImageBGRA(uint32_t width, uint32_t height, std::vector<uint8_t> pixels)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)) {
  addLive(this);
}

// Runs before the members are destroyed, so a lookup cannot find an image whose pixels are already
// gone.
KvRasterImageBGRA::~KvRasterImageBGRA() { removeLive(this); }

KvGiRasterImageInternalData* KvRasterImageBGRA::processedData() const {
  // Created on first request and kept, so a later region overwrites the pixels an earlier one
  // returned.
  if (!m_processed)
    m_processed = std::make_unique<Processed>(*this);
  return m_processed.get();
}

void* KvRasterImageBGRA::internalData() const { return const_cast<KvRasterImageBGRA*>(this); }

void KvRasterImageBGRA::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  if (!buffer || firstRow >= m_height)
    return;
  // The test above keeps the subtraction from wrapping: with 10 rows, asking for 5 from row 8
  // copies 2.
  const uint32_t rows = std::min(rowCount, m_height - firstRow);
  const size_t rowBytes = size_t(m_width) * 4;
  std::memcpy(buffer, m_pixels.data() + firstRow * rowBytes, rows * rowBytes);
}

// The copy gets its own pixels and its own entry in the live set; the processed data is not
// carried over. detach() passes the reference on to the caller.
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
  // Bytes 1, 2, 3, 4 in memory give 0x04030201, alpha on top. The casts keep the shift by 24 out
  // of a signed int's sign bit.
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
