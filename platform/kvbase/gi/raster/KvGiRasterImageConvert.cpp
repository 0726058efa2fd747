// Pixel conversion of raster images: reading any of the common formats into colours, adjusting them, and writing
// them into a target format.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kvbase/gi/raster/KvGiRasterImage.h"

// Resamples a raster image into the size and pixel format of a target, adjusting brightness,
// contrast and fade on the way, and supplies the in-memory images that this needs. The conversion
// reads the source through its virtual scanLines into one buffer, then takes each output pixel
// through readPixel, adjust and either nearestEntry with writeIndex or writePixel. Row strides on
// both sides come from rowBytes, so reader and writer must use the same width, bit count and
// alignment. The 32-bit copy is that same conversion with neutral settings, while the bitonal
// transformer stands apart and expands one-bit rows to BGRA when they are asked for.
KVRX_DEFINE_MEMBERS(KvGiRasterImageDesc, KvGiRasterImage, nullptr)
KVRX_DEFINE_MEMBERS(KvGiRasterImagePixels, KvGiRasterImageDesc, nullptr)
KVRX_DEFINE_MEMBERS(KvGiRasterImageBGRA32, KvGiRasterImage, nullptr)

namespace {

// Working colour between reading and writing: eight bits per channel, whatever the formats on
// either side.
struct Rgba {
  uint8_t r, g, b, a;
};

// Depths that readPixel can decode. Four bits is absent here although convert can write it, so a
// four-bit image can be a target but not a source.
bool readable(const KvGiRasterImage::tagPixelFormatInfo& f) {
  return f.bitsPerPixel == 1 || f.bitsPerPixel == 8 || f.bitsPerPixel == 24 || f.bitsPerPixel == 32;
}

// Bytes from one row to the next: bits rounded up to whole bytes, then up to the alignment, with 0
// treated as 1. Ten one-bit pixels need 2 bytes, or 4 at an alignment of 4. The sum is done in 64
// bits so that width times bits does not wrap.
uint32_t rowBytes(uint32_t width, uint32_t bits, uint32_t alignment) {
  const uint64_t bytes = (uint64_t(width) * bits + 7) / 8;
  alignment = alignment ? alignment : 1;
  return uint32_t((bytes + alignment - 1) / alignment * alignment);
}

// Extracts one channel and stretches it to 0..255: a five-bit 16 becomes 16 * 255 / 31 = 131. A
// channel of no bits reads as 255.
uint8_t channel(uint32_t value, uint8_t offset, uint8_t bits) {
  if (bits == 0)
    return 255;
  const uint32_t raw = (value >> offset) & ((1u << bits) - 1);
  return uint8_t(bits == 8 ? raw : raw * 255 / ((1u << bits) - 1));
}

// The colour of pixel x of a row in the image's format; palette entries are 0x00RRGGBB.
Rgba readPixel(const KvGiRasterImage& image, const KvGiRasterImage::tagPixelFormatInfo& f, const uint8_t* row,
               uint32_t x) {
  if (f.bitsPerPixel <= 8) {
    // One-bit pixels start at the top bit of the byte: x = 10 is bit 5 of byte 1.
    const uint32_t index = f.bitsPerPixel == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
    const uint32_t color = image.color(index);
    return {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), 255};
  }
  const uint32_t bytes = f.bitsPerPixel / 8;
  // Bytes are gathered lowest first, so channel offsets count from the first byte in memory
  // whatever the host's byte order; writePixel stores them in the same order.
  uint32_t value = 0;
  for (uint32_t i = 0; i < bytes; ++i)
    value |= uint32_t(row[x * bytes + i]) << (8 * i);
  return {channel(value, f.redOffset, f.numRedBits), channel(value, f.greenOffset, f.numGreenBits),
          channel(value, f.blueOffset, f.numBlueBits),
          f.numAlphaBits ? channel(value, f.alphaOffset, f.numAlphaBits) : uint8_t(255)};
}

// The index of the palette entry nearest to the colour (squared distance; the lowest index on a tie).
uint32_t nearestEntry(const KvGiRasterImage& target, const Rgba& c) {
  // Stays 0 for an empty palette, which convert rules out before calling. Alpha takes no part in
  // the distance.
  uint32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (uint32_t i = 0; i < target.numColors(); ++i) {
    const uint32_t entry = target.color(i);
    const int64_t dr = int64_t(c.r) - uint8_t(entry >> 16), dg = int64_t(c.g) - uint8_t(entry >> 8),
                  db = int64_t(c.b) - uint8_t(entry);
    const int64_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Writes a palette index of 1, 4 or 8 bits, most significant bits first in each byte.
void writeIndex(uint32_t bits, uint8_t* row, uint32_t x, uint32_t index) {
  if (bits == 8) {
    row[x] = uint8_t(index);
    return;
  }
  const uint32_t perByte = 8 / bits;
  // With four bits, x = 0 gives shift 4 and x = 1 gives shift 0; the mask leaves the neighbouring
  // pixels in the byte as they were.
  const uint32_t shift = 8 - bits * (x % perByte + 1);
  const uint8_t mask = uint8_t(((1u << bits) - 1) << shift);
  row[x / perByte] = uint8_t((row[x / perByte] & ~mask) | ((index << shift) & mask));
}

void writePixel(const KvGiRasterImage::tagPixelFormatInfo& f, uint8_t* row, uint32_t x, const Rgba& c) {
  const uint32_t bytes = f.bitsPerPixel / 8;
  uint32_t value = uint32_t(c.r) << f.redOffset | uint32_t(c.g) << f.greenOffset | uint32_t(c.b) << f.blueOffset;
  if (f.numAlphaBits)
    value |= uint32_t(c.a) << f.alphaOffset;
  for (uint32_t i = 0; i < bytes; ++i)
    row[x * bytes + i] = uint8_t(value >> (8 * i));
}

// Brightness and contrast are percentages around 50; fade blends towards the background by its percentage.
uint8_t adjust(uint8_t value, double brightness, double contrast, double fade, uint8_t background) {
  // Contrast scales around mid-grey and brightness then shifts: 200 at contrast 100 gives 72.5 * 2
  // + 127.5 = 272.5, clamped to 255. At 50 and 50 the value comes through unchanged.
  double v = (value - 127.5) * (contrast / 50.0) + 127.5 + (brightness - 50.0) * 255.0 / 100.0;
  v = std::clamp(v, 0.0, 255.0);
  // Fade acts on the already clamped value, so overshoot from contrast cannot outweigh the
  // background.
  const double f = std::clamp(fade, 0.0, 100.0) / 100.0;
  v = v * (1.0 - f) + background * f;
  return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

}  // namespace

KvSmartPtr<KvGiRasterImageDesc> KvGiRasterImageDesc::createObject(uint32_t width, uint32_t height,
                                                                  tagPixelFormatInfo format) {
  auto desc = KvRxObjectImpl<KvGiRasterImageDesc>::createObject();
  desc->m_width = width;
  desc->m_height = height;
  desc->m_format = format;
  return desc;
}

KvSmartPtr<KvGiRasterImagePixels> KvGiRasterImagePixels::createObject(uint32_t width, uint32_t height,
                                                                      tagPixelFormatInfo format, uint32_t alignment) {
  auto image = KvRxObjectImpl<KvGiRasterImagePixels>::createObject();
  image->m_width = width;
  image->m_height = height;
  image->m_format = format;
  // The alignment has to be set before the buffer is sized, since scanLines later computes its
  // stride from the same member.
  image->setScanLinesAlignment(alignment);
  image->m_pixels.assign(size_t(rowBytes(width, format.bitsPerPixel, image->m_alignment)) * height, 0);
  return image;
}

void KvGiRasterImagePixels::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  if (!buffer || firstRow >= m_height)
    return;
  const uint32_t bytes = rowBytes(m_width, m_format.bitsPerPixel, m_alignment);
  // Subtracting is sound because firstRow is below the height by now. Rows past the end are not
  // written, so the rest of the buffer keeps its contents.
  rowCount = std::min(rowCount, m_height - firstRow);
  std::memcpy(buffer, m_pixels.data() + size_t(firstRow) * bytes, size_t(rowCount) * bytes);
}

// Rows are asked bottom first; the caller's memory holds them top first.
void KvGiRasterImageBGRA32::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  if (!buffer || !m_pixels || firstRow >= m_height)
    return;
  rowCount = std::min(rowCount, m_height - firstRow);
  for (uint32_t i = 0; i < rowCount; ++i) {
    // With a height of 4, requested row 0 is memory row 3. The source pointer advances in whole
    // pixels and the buffer in bytes, which is why only the latter is multiplied by 4; neither
    // side has row padding.
    const uint32_t sourceRow = m_height - 1 - (firstRow + i);
    std::memcpy(buffer + size_t(i) * m_width * 4, m_pixels + size_t(sourceRow) * m_width, size_t(m_width) * 4);
  }
}

// The target supplies size, format, alignment and palette; its pixels are never read. The first
// argument is ignored. An empty pointer comes back for a missing target, a zero dimension, an
// unsupported depth or an indexed target without colours.
KvSmartPtr<KvGiRasterImage> KvGiRasterImage::convert(bool, double brightness, double contrast, double fade,
                                                     uint32_t backgroundColor, bool flipX, bool flipY, bool swapXY,
                                                     const KvGiRasterImage* target, bool keepAlpha) const {
  if (!target)
    return {};
  const tagPixelFormatInfo from = pixelFormat();
  const tagPixelFormatInfo to = target->pixelFormat();
  const uint32_t width = pixelWidth(), height = pixelHeight();
  const uint32_t outWidth = target->pixelWidth(), outHeight = target->pixelHeight();
  const bool indexed = (to.bitsPerPixel == 1 || to.bitsPerPixel == 4 || to.bitsPerPixel == 8) && target->numColors();
  if (!readable(from) || (to.bitsPerPixel != 24 && to.bitsPerPixel != 32 && !indexed) || width == 0 || height == 0 ||
      outWidth == 0 || outHeight == 0)
    return {};
  const uint32_t inBytes = rowBytes(width, from.bitsPerPixel, scanLinesAlignment());
  std::vector<uint8_t> source(size_t(inBytes) * height);
  scanLines(source.data(), 0, height);
  auto result = KvGiRasterImagePixels::createObject(outWidth, outHeight, to, target->scanLinesAlignment());
  if (indexed) {
    std::vector<uint32_t> palette(target->numColors());
    for (uint32_t i = 0; i < palette.size(); ++i)
      palette[i] = target->color(i);
    result->setPalette(std::move(palette));
  }
  const uint32_t outBytes = rowBytes(outWidth, to.bitsPerPixel, result->scanLinesAlignment());
  // The background has red in its low byte, the reverse of palette entries, which have blue there.
  const uint8_t bgR = uint8_t(backgroundColor), bgG = uint8_t(backgroundColor >> 8),
                bgB = uint8_t(backgroundColor >> 16);
  for (uint32_t y = 0; y < outHeight; ++y) {
    for (uint32_t x = 0; x < outWidth; ++x) {
      // The source pixel under the target pixel's centre, after mirroring and swapping the axes.
      double u = (x + 0.5) / outWidth, v = (y + 0.5) / outHeight;
      // Swapping comes before mirroring, so flipX and flipY act on the source's axes, not the
      // target's.
      if (swapXY)
        std::swap(u, v);
      if (flipX)
        u = 1.0 - u;
      if (flipY)
        v = 1.0 - v;
      // Nearest sampling without averaging: from 4 pixels to 2, u is 0.25 and 0.75 and picks
      // columns 1 and 3. The minimum guards against rounding up to the width.
      const uint32_t sx = std::min(width - 1, uint32_t(u * width));
      const uint32_t sy = std::min(height - 1, uint32_t(v * height));
      Rgba c = readPixel(*this, from, source.data() + size_t(sy) * inBytes, sx);
      c.r = adjust(c.r, brightness, contrast, fade, bgR);
      c.g = adjust(c.g, brightness, contrast, fade, bgG);
      c.b = adjust(c.b, brightness, contrast, fade, bgB);
      if (!keepAlpha)
        c.a = 255;
      // The palette match uses the adjusted colour, so brightness, contrast and fade can change
      // which entry is chosen.
      if (indexed)
        writeIndex(to.bitsPerPixel, result->pixels() + size_t(y) * outBytes, x, nearestEntry(*target, c));
      else
        writePixel(to, result->pixels() + size_t(y) * outBytes, x, c);
    }
  }
  return KvSmartPtr<KvGiRasterImage>(result.get());
}

KvSmartPtr<KvGiRasterImage> KvGiRasterImageBGRA32Copy::createObject(const KvGiRasterImage* image) {
  if (!image)
    return {};
  const auto desc = KvGiRasterImageDesc::createObject(image->pixelWidth(), image->pixelHeight(),
                                                      KvGiRasterImage::tagPixelFormatInfo::bgra32());
  // 50, 50 and 0 are the neutral settings, and equal sizes map each pixel to itself. The
  // descriptor serves only as a template for size and format. The result is empty when convert
  // refuses the source, for example one with four bits per pixel.
  KvSmartPtr<KvGiRasterImage> copy = image->convert(true, 50.0, 50.0, 0.0, 0, false, false, false, desc.get(), true);
  if (copy)
    copy->changeImageSource(KvGiRasterImage::ImageSource::kFromPixelBuffer);
  return copy;
}

KVRX_DEFINE_MEMBERS(KvGiBitonalRasterTransformer, KvGiRasterImage, nullptr)

namespace {

// Perceived brightness of a palette colour 0x00RRGGBB, in the proportions of the usual luma weights.
uint32_t brightness(uint32_t color) {
  // The weights add up to 1000 and are not divided out, as results are only compared with each
  // other; the largest, 255000, fits easily.
  return 299 * ((color >> 16) & 0xFF) + 587 * ((color >> 8) & 0xFF) + 114 * (color & 0xFF);
}

}  // namespace

void KvGiBitonalRasterTransformer::setInput(const KvGiRasterImage* image, uint32_t foreground, uint32_t background,
                                            bool transparent) {
  m_image = image;
  // Clearing the top byte leaves plain 0x00BBGGRR colours; opacity is decided separately in
  // scanLines.
  m_foreground = foreground & 0x00FFFFFFu;
  m_background = background & 0x00FFFFFFu;
  m_transparent = transparent;
}

uint32_t KvGiBitonalRasterTransformer::colorOfIndex(uint32_t index) const {
  if (!m_image)
    return m_background;
  // The brighter palette entry counts as foreground, and index 1 on a tie. With white at 0 and
  // black at 1, index 0 yields the foreground colour. scanLines repeats this rule, so the two must
  // change together.
  const uint32_t foregroundIndex = brightness(m_image->color(0)) > brightness(m_image->color(1)) ? 0 : 1;
  return (index & 1) == foregroundIndex ? m_foreground : m_background;
}

void KvGiBitonalRasterTransformer::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  if (!m_image)
    return;
  const uint32_t width = m_image->pixelWidth();
  // Input rows advance by the image's own stride, padding included, while output rows are packed
  // at width * 4 bytes.
  const uint32_t sourceSize = m_image->scanLineSize();
  std::vector<uint8_t> source(static_cast<size_t>(sourceSize) * rowCount);
  m_image->scanLines(source.data(), firstRow, rowCount);
  const uint32_t foregroundIndex = brightness(m_image->color(0)) > brightness(m_image->color(1)) ? 0 : 1;
  for (uint32_t y = 0; y < rowCount; ++y) {
    const uint8_t* in = source.data() + static_cast<size_t>(y) * sourceSize;
    uint8_t* out = buffer + static_cast<size_t>(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      const bool foreground = ((in[x / 8] >> (7 - x % 8)) & 1) == foregroundIndex;
      const uint32_t color = foreground ? m_foreground : m_background;
      // BGRA in memory from a host colour 0x00BBGGRR.
      out[4 * x + 0] = uint8_t(color >> 16);
      out[4 * x + 1] = uint8_t(color >> 8);
      out[4 * x + 2] = uint8_t(color);
      // Transparent background pixels still carry the background colour; only their alpha is 0.
      out[4 * x + 3] = (!foreground && m_transparent) ? 0 : 255;
    }
  }
}
