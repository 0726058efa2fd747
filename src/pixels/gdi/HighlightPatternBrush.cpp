#include "pixels/gdi/HighlightPatternBrush.h"

#include <cstdint>

namespace {

constexpr int kPatternSize = 8;
constexpr uint8_t kRowMasks[kPatternSize] = {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55};

// A packed DIB: the header, then 8 rows of 8 pixels, bottom row first.
struct PackedPatternDib {
  BITMAPINFOHEADER header;
  uint32_t pixels[kPatternSize * kPatternSize];
};

// COLORREF keeps red in the low byte, a 32-bit DIB pixel keeps blue there.
uint32_t toDibPixel(COLORREF color) { return (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu); }

}  // namespace

HBRUSH createHighlightPatternBrush(COLORREF draw, COLORREF background) {
  PackedPatternDib dib = {};
  dib.header.biSize = sizeof(BITMAPINFOHEADER);
  dib.header.biWidth = kPatternSize;
  dib.header.biHeight = kPatternSize;
  dib.header.biPlanes = 1;
  dib.header.biBitCount = 32;
  dib.header.biCompression = BI_RGB;
  const uint32_t drawPixel = toDibPixel(draw);
  const uint32_t backgroundPixel = toDibPixel(background);
  for (int row = 0; row < kPatternSize; ++row)
    for (int column = 0; column < kPatternSize; ++column)
      dib.pixels[row * kPatternSize + column] = (kRowMasks[row] >> column & 1) ? backgroundPixel : drawPixel;
  return CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
}
