/*
 * Keeps raster images in GDI DIB sections, copies pixel rows in and out of them, and packs them
 * into one self-contained DIB block. createDib comes first for a KvGiDibRasterImage, since
 * setPixels, quantizeToPalette and createBitmapRaw work on the section it leaves in m_pair; the
 * last two also read the palette, which must be filled before them. createDibBitmap builds the
 * GDI_BMP that GDI draws into, and clone turns that into plain memory. Rows are padded to 4 bytes,
 * and GdiFlush precedes the copies to and from a section.
 */
#include "pixels/win32/KvGiDibRasterImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes. The 64-bit parameters keep the product from overflowing for wide images.
uint32_t strideOf(int64_t width, int64_t bitsPerPixel) { return uint32_t((width * bitsPerPixel + 31) / 32 * 4); }

// Copies `rowCount` rows from `firstRow` of a bottom-up pixel block, clamped to the rows that exist.
void copyRows(const uint8_t* bits, uint32_t stride, uint32_t height, uint8_t* buffer, uint32_t firstRow,
              uint32_t rowCount) {
  if (!bits || !buffer || firstRow >= height)
    return;
  // The subtraction cannot wrap, because firstRow is below height here. With 10 rows, firstRow 8
  // and rowCount 5, two rows are copied and the rest of the buffer stays untouched.
  const uint32_t rows = std::min(rowCount, height - firstRow);
  std::memcpy(buffer, bits + size_t(firstRow) * stride, size_t(rows) * stride);
}

// Sums the absolute differences of the three channels, from 0 for equal colours to 765 for black
// against white.
int channelDistance(uint32_t entry, const uint8_t* pixel) {
  // Palette entries are 0x00BBGGRR; source pixels come in R, G, B byte order.
  return std::abs(int(entry >> 16 & 0xFF) - pixel[2]) + std::abs(int(entry >> 8 & 0xFF) - pixel[1]) +
         std::abs(int(entry & 0xFF) - pixel[0]);
}

}  // namespace

KvGiBitmapRaw::~KvGiBitmapRaw() { std::free(m_block); }

// Ownership of the block passes to this object, which frees the one it held; the same block must
// therefore not be passed twice. A null block also zeroes size and offset, so the object reads as
// empty.
void KvGiBitmapRaw::adopt(uint8_t* block, uint32_t size, uint32_t bitsOffset) {
  std::free(m_block);
  m_block = block;
  m_size = block ? size : 0;
  m_bitsOffset = block ? bitsOffset : 0;
}

KVGS_DEFINE_MEMBERS(KvGiDibRasterImage)

KvRxObject* KvGiDibRasterImage::pseudoConstructor() { return new KvRxObjectImpl<KvGiDibRasterImage>(); }

KvGiDibRasterImage::~KvGiDibRasterImage() { release(); }

// The palette and the pixel format survive, so a palette filled before createDib is still there
// afterwards.
void KvGiDibRasterImage::release() {
  ::releaseMemoryDib(m_pair);
  m_raw.reset();
}

void KvGiDibRasterImage::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  // GDI may batch drawing calls; flushing makes their result visible in the section's memory
  // before it is read.
  GdiFlush();
  copyRows(static_cast<const uint8_t*>(m_pair.dib.bits), scanLineSize(), pixelHeight(), buffer, firstRow, rowCount);
}

void KvGiDibRasterImage::paletteData(uint32_t* out) const {
  if (out)
    std::copy(m_palette.begin(), m_palette.end(), out);
}

// The two results are of different kinds: a KvGiBitmapRaw object or an HBITMAP. A packed copy that
// createBitmapRaw left empty still counts as made and is returned.
void* KvGiDibRasterImage::internalData() const {
  if (m_raw)
    return m_raw.get();
  return m_pair.dib.bitmap.get();
}

void KvGiDibRasterImage::createDib(int32_t width, int32_t height, int32_t bitsPerPixel, HDC dc) {
  release();
  if (width < 1 || height < 1)
    return;
  // Set only when the screen's context is borrowed here, so that a context passed in by the caller
  // is never released.
  HDC screen = nullptr;
  if (!dc)
    dc = screen = GetDC(nullptr);
  m_pair.referenceDC = dc;
  if (createDibSectionOfDepth(m_pair.dib, dc, width, height, std::max(bitsPerPixel, 0))) {
    // If no memory context can be made, the section remains and hasDib is still true, while
    // memoryDC() is null.
    m_pair.memoryDC.reset(CreateCompatibleDC(dc));
    if (m_pair.memoryDC)
      m_pair.previousObject = SelectObject(m_pair.memoryDC.get(), m_pair.dib.bitmap.get());
  }
  if (screen) {
    ReleaseDC(nullptr, screen);
    // The borrowed context is no longer valid after ReleaseDC, so the pair must not keep it.
    m_pair.referenceDC = nullptr;
  }
}

void KvGiDibRasterImage::releaseMemoryDC() {
  if (!m_pair.memoryDC)
    return;
  // The section has to leave the context before the context is deleted, because the bitmap lives
  // on and may be selected elsewhere.
  if (m_pair.previousObject)
    SelectObject(m_pair.memoryDC.get(), m_pair.previousObject);
  m_pair.previousObject = nullptr;
  m_pair.memoryDC.reset();
}

void KvGiDibRasterImage::setPixels(const uint8_t* pixels, int32_t bitsPerPixel) {
  // Rows of another depth would not fit the section's rows: nothing is copied.
  if (!pixels || !m_pair.dib.bits || bitsPerPixel != m_pair.dib.bitsPerPixel)
    return;
  const uint32_t stride = strideOf(m_pair.dib.width, bitsPerPixel);
  auto* bits = static_cast<uint8_t*>(m_pair.dib.bits);
  GdiFlush();
  // The source must hold all rows including their padding, in the section's own row order; nothing
  // is flipped.
  std::memcpy(bits, pixels, size_t(stride) * m_pair.dib.height);
  // Only whole pixels of three or four bytes carry red and blue in bytes 0 and 2; smaller pixels are indices or
  // packed words, whose bytes must stay as they are.
  const int bytesPerPixel = bitsPerPixel / 8;
  if (bytesPerPixel < 3)
    return;
  // The swap works on the section's copy, so the caller's pixels stay unchanged. The padding at
  // the end of each row is not touched.
  for (int32_t row = 0; row < m_pair.dib.height; ++row) {
    uint8_t* line = bits + size_t(row) * stride;
    for (int32_t x = 0; x < m_pair.dib.width; ++x)
      std::swap(line[x * bytesPerPixel], line[x * bytesPerPixel + 2]);
  }
}

void KvGiDibRasterImage::quantizeToPalette(const uint8_t* pixels) {
  // The indices are written as 8-bit pixels: an image of another depth has rows of another size.
  if (!pixels || !m_pair.dib.bits || m_pair.dib.bitsPerPixel != 8)
    return;
  // Source and target rows are padded separately: at width 5 a 24-bit source row takes 16 bytes
  // and an 8-bit row takes 8.
  const uint32_t sourceStride = strideOf(m_pair.dib.width, 24);
  const uint32_t stride8 = strideOf(m_pair.dib.width, 8);
  auto* bits = static_cast<uint8_t*>(m_pair.dib.bits);
  GdiFlush();
  for (int32_t y = 0; y < m_pair.dib.height; ++y)
    for (int32_t x = 0; x < m_pair.dib.width; ++x) {
      const uint8_t* pixel = pixels + size_t(y) * sourceStride + size_t(x) * 3;
      // With an empty palette the search finds nothing and index 0 is written.
      size_t best = 0;
      int bestDistance = INT32_MAX;
      for (size_t i = 0; i < m_palette.size(); ++i) {
        const int distance = channelDistance(m_palette[i], pixel);
        // The strict comparison keeps the first of several equally near entries, so duplicates in
        // the palette resolve to the lowest index.
        if (distance < bestDistance) {
          bestDistance = distance;
          best = i;
        }
      }
      bits[size_t(y) * stride8 + x] = uint8_t(best);
    }
}

void KvGiDibRasterImage::createBitmapRaw() {
  // Made before the checks, so that each early return leaves an empty object and drops any earlier
  // copy.
  m_raw = std::make_unique<KvGiBitmapRaw>();
  if (!m_pair.dib.bits)
    return;
  const int32_t depth = m_pair.dib.bitsPerPixel;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
    return;
  // Indexed depths need a full palette: 4 bits require exactly 16 entries, 8 bits 256. Deeper
  // pixels carry their colour themselves, so a palette is neither required nor stored.
  const uint32_t colors = depth <= 8 ? 1u << depth : 0;
  if (colors && m_palette.size() != colors)
    return;
  const uint32_t stride = strideOf(m_pair.dib.width, depth);
  const uint32_t imageSize = stride * uint32_t(m_pair.dib.height);
  // For 8 bits the rows start at 40 + 4 * 256 = 1064; for 24 bits they follow the header at 40.
  const uint32_t bitsOffset = sizeof(BITMAPINFOHEADER) + 4 * colors;
  auto* block = static_cast<uint8_t*>(std::malloc(bitsOffset + imageSize));
  if (!block)
    return;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = m_pair.dib.width;
  header.biHeight = m_pair.dib.height;
  header.biPlanes = 1;
  header.biBitCount = WORD(depth);
  header.biCompression = BI_RGB;
  header.biSizeImage = imageSize;
  std::memcpy(block, &header, sizeof header);
  // RGBQUAD stores blue first, and blue is in bits 16 to 23 of a palette entry.
  auto* quads = reinterpret_cast<RGBQUAD*>(block + sizeof header);
  for (uint32_t i = 0; i < colors; ++i)
    quads[i] = {BYTE(m_palette[i] >> 16), BYTE(m_palette[i] >> 8), BYTE(m_palette[i]), 0};
  GdiFlush();
  std::memcpy(block + bitsOffset, m_pair.dib.bits, imageSize);
  m_raw->adopt(block, bitsOffset + imageSize, bitsOffset);
}

GDI_BMP::GDI_BMP() { m_header.biSize = sizeof(BITMAPINFOHEADER); }

// The section is deselected here; its owner and the context's delete them afterwards.
GDI_BMP::~GDI_BMP() {
  if (m_memoryDC && m_previousBitmap)
    SelectObject(m_memoryDC.get(), m_previousBitmap);
}

void GDI_BMP::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  // A clone has no context and no section, so there is no pending drawing to wait for.
  if (m_memoryDC)
    GdiFlush();
  copyRows(m_bits, scanLineSize(), pixelHeight(), buffer, firstRow, rowCount);
}

KvRxObject* GDI_BMP::clone() const {
  auto* copy = new KvRxObjectImpl<GDI_BMP>();
  copy->m_header = m_header;
  // The array gets its final size before m_bits is pointed into it; resizing it later would leave
  // m_bits dangling.
  copy->m_pixels.resize(size_t(scanLineSize()) * pixelHeight());
  scanLines(copy->m_pixels.data(), 0, pixelHeight());
  copy->m_bits = copy->m_pixels.data();
  return copy;
}

KvSmartPtr<GDI_BMP> createDibBitmap(int32_t width, int32_t height) {
  KvSmartPtr<GDI_BMP> image(new KvRxObjectImpl<GDI_BMP>(), kKvRxObjAttach);
  if (width < 1 || height < 1)
    return nullptr;
  image->m_memoryDC.reset(CreateCompatibleDC(nullptr));
  if (!image->m_memoryDC)
    return nullptr;
  image->m_header.biWidth = width;
  image->m_header.biHeight = height;
  image->m_header.biPlanes = 1;
  image->m_header.biBitCount = 24;
  image->m_header.biCompression = BI_RGB;
  void* bits = nullptr;
  // A 24-bit BI_RGB bitmap has no colour table, so the header alone can serve as the BITMAPINFO.
  // The positive height makes the rows bottom-up, and the memory behind bits belongs to the
  // bitmap.
  image->m_bitmap.reset(CreateDIBSection(image->m_memoryDC.get(), reinterpret_cast<BITMAPINFO*>(&image->m_header),
                                         DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!image->m_bitmap)
    return nullptr;
  image->m_bits = static_cast<const uint8_t*>(bits);
  // The memory DC's own one-pixel bitmap is kept and selected back before the DC is deleted.
  image->m_previousBitmap = SelectObject(image->m_memoryDC.get(), image->m_bitmap.get());
  return image;
}
