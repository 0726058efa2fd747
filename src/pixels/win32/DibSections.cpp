/*
 * Creates, reuses and frees uncompressed DIB sections, alone or selected into a memory device
 * context. The record routines return at once when the wanted section is already there and
 * otherwise replace it, while the pair routine rebuilds each time. Releasing a pair first undoes
 * the selection, because GDI does not delete a bitmap that is still selected into a device
 * context.
 */
#include "pixels/win32/DibSections.h"

namespace {

BITMAPINFOHEADER bottomUpHeader(int32_t width, int32_t height, int32_t bitsPerPixel) {
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bitsPerPixel);
  header.biCompression = BI_RGB;
  return header;
}

bool isDibDepth(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// The header and a colour table of 256 black entries, the largest that any depth here uses.
struct BitmapInfo256 {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// The order matters: the old object goes back into the context, then the context is deleted, then
// the bitmap. The template serves both pair types, so it leaves the depth field, which one of them
// lacks, to releaseMemoryDib.
template <class Pair>
void releasePair(Pair& pair) {
  if (pair.memoryDC && pair.dib.bitmap) {
    SelectObject(pair.memoryDC.get(), pair.previousObject);
    pair.previousObject = nullptr;
  }
  pair.memoryDC.reset();
  pair.referenceDC = nullptr;
  pair.dib.bitmap.reset();
  pair.dib.bits = nullptr;
  pair.dib.width = 0;
  pair.dib.height = 0;
}

}  // namespace

void releaseDibSection(DibSectionRecord& record) { record = DibSectionRecord{}; }

bool createDibSection32(DibSectionRecord& record, int32_t width, int32_t height, HDC dc) {
  if (width < 1 || height < 1)
    return false;
  // A hit keeps the old pixels and ignores dc. The bitmap test is needed because a refused section
  // leaves its size in the record.
  if (record.bitmap && record.width == width && record.height == height)
    return true;
  // A non-null screen marks a context borrowed here, which must be released below; the caller's dc
  // is left alone.
  HDC screen = nullptr;
  if (!dc) {
    screen = GetDC(nullptr);
    if (!screen)
      return false;
    dc = screen;
  }
  releaseDibSection(record);
  record.width = width;
  record.height = height;
  BITMAPINFO info = {};
  info.bmiHeader = bottomUpHeader(width, height, 32);
  record.bitmap.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &record.bits, nullptr, 0));
  if (!record.bitmap)
    record.bits = nullptr;
  if (screen)
    ReleaseDC(nullptr, screen);
  return bool(record.bitmap);
}

// The release empties the record, so even an unchanged size gets a new section. If the memory
// context cannot be made, the bitmap stays in the pair without one.
void createMemoryDib32(MemoryDibPair& pair, int32_t width, int32_t height, HDC dc) {
  releaseMemoryDib32(pair);
  pair.referenceDC = dc;
  createDibSection32(pair.dib, width, height, dc);
  if (pair.dib.bitmap) {
    pair.memoryDC.reset(CreateCompatibleDC(dc));
    if (pair.memoryDC)
      pair.previousObject = SelectObject(pair.memoryDC.get(), pair.dib.bitmap.get());
  }
}

void releaseMemoryDib32(MemoryDibPair& pair) { releasePair(pair); }

bool createDibSectionOfDepth(DibSectionDepthRecord& record, HDC dc, int32_t width, int32_t height,
                             int32_t bitsPerPixel) {
  if (!dc || width < 1 || height < 1 || bitsPerPixel < 0 || bitsPerPixel > 32)
    return false;
  // Depth 0 is resolved before the comparison below, so a repeated call with 0 finds the section
  // made by the first.
  if (bitsPerPixel == 0)
    bitsPerPixel = GetDeviceCaps(dc, BITSPIXEL);
  else if (!isDibDepth(bitsPerPixel))
    return false;
  if (record.bitmap) {
    if (record.width == width && record.height == height && record.bitsPerPixel == bitsPerPixel)
      return true;
    releaseDibSectionOfDepth(record);
  }
  BitmapInfo256 info = {};
  info.header = bottomUpHeader(width, height, bitsPerPixel);
  void* bits = nullptr;
  // BITMAPINFO declares a single colour entry, but an 8-bit section reads up to 256, so a plain
  // BITMAPINFO would be read past its end.
  HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap)
    return false;
  record.bitmap.reset(bitmap);
  record.bits = bits;
  record.width = width;
  record.height = height;
  record.bitsPerPixel = bitsPerPixel;
  return bits != nullptr;
}

void releaseDibSectionOfDepth(DibSectionDepthRecord& record) { record = DibSectionDepthRecord{}; }

void releaseMemoryDib(MemoryDibDepthPair& pair) {
  releasePair(pair);
  pair.dib.bitsPerPixel = 0;
}

HBITMAP createTopDownDib32(HDC dc, int32_t width, int32_t height, void** bits) {
  BITMAPINFO info = {};
  // The negated height passes straight into biHeight, which makes GDI store the top row first: row
  // y starts y * width * 4 bytes after bits.
  info.bmiHeader = bottomUpHeader(width, -height, 32);
  *bits = nullptr;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}
