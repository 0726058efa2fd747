/*
 * Keeps a picture as one block of padded rows, copies rows out of it, pastes other raster images
 * into it, and supplies two fixed palettes. Each row offset comes from rowBytes(), which depends
 * on width, depth and alignment, so the alignment has to be set before init() sizes the buffer and
 * left alone afterwards. placeImage() then fills the zeroed buffer and scanLines() reads it back.
 * The palettes are independent of image objects and are compile-time constants.
 */
#include "renderer/device/KvGiSnapshotImageImpl.h"

#include <algorithm>
#include <cstring>

KvSmartPtr<KvGiSnapshotImageImpl> KvGiSnapshotImageImpl::createObject() {
  return KvSmartPtr<KvGiSnapshotImageImpl>(new KvRxObjectImpl<KvGiSnapshotImageImpl>(), kKvRxObjAttach);
}

uint32_t KvGiSnapshotImageImpl::rowBytes() const {
  // Bits are rounded up to bytes, then bytes to the alignment: 5 pixels of 24 bits are 120 bits,
  // 15 bytes, and 16 with an alignment of 4. The setter turns an alignment of 0 into 1, so the
  // division is defined.
  const uint32_t bits = m_width * m_depth;
  const uint32_t bytes = (bits + 7) / 8;
  return (bytes + m_alignment - 1) / m_alignment * m_alignment;
}

void KvGiSnapshotImageImpl::init(uint32_t width, uint32_t height, uint32_t depth) {
  m_width = width;
  m_height = height;
  m_depth = depth;
  // Old pixels are dropped even when the new size is empty. The three size fields must be stored
  // before rowBytes() is called below.
  m_pixels = {};
  if (width && height)
    m_pixels.assign(static_cast<size_t>(rowBytes()) * height, 0);
}

void KvGiSnapshotImageImpl::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  const size_t row = rowBytes();
  // Both limits are clamped, so with 10 rows a request for 5 from row 8 copies 2, and one starting
  // past the end copies none. The buffer needs room for the padding of each copied row too.
  const size_t first = std::min<size_t>(firstRow, m_height);
  const size_t count = std::min<size_t>(rowCount, m_height - first);
  std::memcpy(buffer, m_pixels.data() + first * row, count * row);
}

void KvGiSnapshotImageImpl::placeImage(const KvGiRasterImage& source, uint32_t x, uint32_t y) {
  const uint32_t sourceWidth = source.pixelWidth();
  const uint32_t sourceHeight = source.pixelHeight();
  const uint32_t sourceRowBytes = source.scanLineSize();
  if (!sourceWidth || !sourceHeight || !sourceRowBytes)
    return;
  // Holds one source row with the source's own padding, so the two images may differ in alignment.
  std::vector<uint8_t> sourceRow(sourceRowBytes);
  const size_t destinationRowBytes = rowBytes();
  // Only what lies inside this image is written; the clip makes the read-back fit, this keeps a wrong caller safe.
  const uint32_t columns = x < m_width ? std::min(sourceWidth, m_width - x) : 0;
  for (uint32_t i = 0; i < sourceHeight && y + i < m_height; ++i) {
    source.scanLines(sourceRow.data(), i, 1);
    uint8_t* destination = m_pixels.data() + (y + i) * destinationRowBytes;
    switch (m_depth) {
      case 1:
        for (uint32_t c = 0; c < columns; ++c) {
          // The leftmost pixel is the highest bit. With x = 3, source pixel 10 is bit 5 of byte 1,
          // and it goes to pixel 13, mask 0x04 of byte 1; the other bits of that byte are kept.
          const bool bit = (sourceRow[c / 8] >> (7 - c % 8)) & 1;
          const uint32_t to = x + c;
          const uint8_t mask = uint8_t(0x80 >> (to % 8));
          destination[to / 8] = bit ? (destination[to / 8] | mask) : (destination[to / 8] & ~mask);
        }
        break;
      case 4:
        for (uint32_t c = 0; c < columns; ++c) {
          // An even pixel sits in the high half of its byte. An odd x therefore swaps halves, and
          // the neighbouring pixel's half has to survive the write.
          const uint8_t nibble = (c % 2 == 0) ? (sourceRow[c / 2] >> 4) : (sourceRow[c / 2] & 0x0F);
          const uint32_t to = x + c;
          uint8_t& byte = destination[to / 2];
          byte = (to % 2 == 0) ? uint8_t((byte & 0x0F) | (nibble << 4)) : uint8_t((byte & 0xF0) | nibble);
        }
        break;
      case 8:
      case 16:
      case 24:
      case 32: {
        const uint32_t bytesPerPixel = m_depth / 8;
        // The second limit stops the copy at the end of sourceRow when the source's rows are
        // shorter than this depth would need.
        const size_t count = std::min<size_t>(size_t(columns) * bytesPerPixel, sourceRowBytes);
        std::memcpy(destination + size_t(x) * bytesPerPixel, sourceRow.data(), count);
        break;
      }
      default:
        break;
    }
  }
}

std::span<const uint32_t, 16> kvTrSixteenColorPalette() {
  // Static storage is required because the returned span only points at the array.
  static constexpr std::array<uint32_t, 16> kColors = {
      0x000000, 0x000084, 0x008400, 0x008484, 0x840000, 0x840084, 0x848400, 0x848484,
      0xC6C6C6, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
  };
  return kColors;
}

namespace {

constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) { return red << 16 | green << 8 | blue; }

// Indices 10 to 249: 24 hues 15 degrees apart, each in five shades, each shade full and pastel.
constexpr uint32_t colorIndexHue(int index) {
  constexpr uint32_t kShades[] = {255, 204, 153, 127, 76};
  const int k = index - 10;
  // Index 52 gives k = 42: hue 4, shade 204, not pastel, step 0, which ends as 0xCCCC00.
  const int hue = k / 10;
  const uint32_t value = kShades[(k % 10) / 2];
  const bool pastel = k % 2 == 1;
  const uint32_t step = hue % 4;
  // Multiplying before dividing keeps the fraction; the result is truncated, so 255 at step 1
  // rises to 63.
  const uint32_t rising = value * step / 4;
  const uint32_t falling = value * (4 - step) / 4;
  uint32_t channels[3] = {};
  // Six sectors of four hues: one channel stays full, one stays zero and the third ramps. Step 0
  // of a sector continues the ramp of the sector before it.
  switch (hue / 4) {
    case 0:
      channels[0] = value, channels[1] = rising, channels[2] = 0;
      break;
    case 1:
      channels[0] = falling, channels[1] = value, channels[2] = 0;
      break;
    case 2:
      channels[0] = 0, channels[1] = value, channels[2] = rising;
      break;
    case 3:
      channels[0] = 0, channels[1] = falling, channels[2] = value;
      break;
    case 4:
      channels[0] = rising, channels[1] = 0, channels[2] = value;
      break;
    default:
      channels[0] = value, channels[1] = 0, channels[2] = falling;
      break;
  }
  // Halfway towards the shade's own grey: index 21 turns (255, 63, 0) into (255, 159, 127).
  if (pastel)
    for (uint32_t& channel : channels)
      channel = (channel + value) / 2;
  return rgb(channels[0], channels[1], channels[2]);
}

constexpr std::array<uint32_t, 256> makeColorIndexPalette() {
  std::array<uint32_t, 256> colors{};
  constexpr uint32_t kFirstTen[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                    0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  constexpr uint32_t kGreys[] = {0x333333, 0x5B5B5B, 0x848484, 0xADADAD, 0xD6D6D6, 0xFFFFFF};
  for (int i = 0; i < 10; ++i)
    colors[i] = kFirstTen[i];
  // The three loops cover 10, 240 and 6 entries, which fills all 256.
  for (int i = 10; i < 250; ++i)
    colors[i] = colorIndexHue(i);
  for (int i = 0; i < 6; ++i)
    colors[250 + i] = kGreys[i];
  return colors;
}

constexpr std::array<uint32_t, 256> kColorIndexPalette = makeColorIndexPalette();
// Pins the pastel mix, the truncated ramp, a sector change and the last hue, so altered arithmetic
// fails to compile.
static_assert(kColorIndexPalette[11] == 0xFF7F7F && kColorIndexPalette[21] == 0xFF9F7F);
static_assert(kColorIndexPalette[52] == 0xCCCC00 && kColorIndexPalette[249] == 0x4C262F);

}  // namespace

std::span<const uint32_t, 256> kvTrColorIndexPalette() { return kColorIndexPalette; }
