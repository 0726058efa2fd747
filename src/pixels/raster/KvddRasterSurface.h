// The record that all software drawing works on: a 32-bit top-down pixel buffer owned by its draw device, its clip
// rectangle, and the three writers (pixel, span, line) that the current raster mode selected. Pixels are 0x00RRGGBB
// words; choosing a writer once per state change keeps the mode out of every pixel loop.
#pragma once

#include <cstdint>

#include "pixels/render/KvddSurfaceRender.h"

struct KvddRasterSurface;
class KvddLineBand;

using KvddPixelWriter = void (*)(uint32_t* pixel, uint32_t color);
// Draws a segment whose ends lie inside the clip rectangle, both ends included unless the writer says otherwise.
using KvddLineWriter = void (*)(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                uint32_t color);
// Fills the pixels xLeft..xRight of row y (the right end is excluded by the XOR and blend writers).
using KvddSpanWriter = void (*)(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t color);

// The raster mode as the surface keeps it, always 1..4 (the render clamps what it is given).
using KvddRop = KvddRasterMode;

struct KvddRasterSurface {
  KvddRasterSurface();

  uint8_t* pixels = nullptr;  // first byte of the top row; not owned
  int32_t bytesPerPixel = 4;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowPitch = 0;  // bytes from one row to the next
  // Clip rectangle, all four edges inclusive, always inside the surface; the doubles mirror the integers.
  int32_t clipLeft = 0;
  int32_t clipTop = 0;
  int32_t clipRight = -1;
  int32_t clipBottom = -1;
  uint32_t backgroundPixel = 0;
  KvddRop rop = KvddRop::kCopy;
  KvddHighlightStyle highlightStyle = KvddHighlightStyle::kDashed;
  double clipLeftD = 0.0;
  double clipTopD = 0.0;
  double clipRightD = -1.0;
  double clipBottomD = -1.0;
  KvddPixelWriter pixelWriter = nullptr;
  KvddLineWriter lineWriter = nullptr;
  KvddSpanWriter spanWriter = nullptr;
  // True when spanWriter leaves out the right end of its interval (XOR and blend).
  bool spanExcludesRight = false;
  uint32_t fillPattern[4][8] = {};  // highlight fill, row y & 3, column x & 7
  uint32_t dashColors[6] = {};      // colour of each dash phase of highlighted lines
  int32_t dashPhase = 0;
  uint16_t alpha = 255;      // translucency alpha 0..255; 255 while translucency is off
  uint16_t translucent = 0;  // 0 off, 255 on
  // While set, the line entries (kvddDrawLine and its kin) keep their segments and single pixels here instead of
  // writing them; only the render that owns it sets it, and only while the writers are the plain copy writers.
  KvddLineBand* lineBand = nullptr;

  uint32_t* row(int32_t y) const { return reinterpret_cast<uint32_t*>(pixels + int64_t(rowPitch) * y); }
  uint32_t* at(int32_t x, int32_t y) const { return row(y) + x; }
  bool insideClip(int32_t x, int32_t y) const {
    return x >= clipLeft && x <= clipRight && y >= clipTop && y <= clipBottom;
  }
  bool isTranslucent() const { return translucent != 0; }
  // Where a span that runs past the clip's right edge is cut: a writer that leaves out its right end is handed the
  // pixel beyond, so that the edge column is still filled.
  int32_t spanClipRight() const { return clipRight + (spanExcludesRight ? 1 : 0); }
  // The colour a single pixel of a line gets: the alpha rides in the top byte while translucency is on.
  uint32_t mergedColor(uint32_t color) const { return (uint32_t(alpha & translucent) << 24) | (color & 0xFFFFFF); }
};

// Converts a 0x00BBGGRR colour word to the 0x00RRGGBB pixel layout.
constexpr uint32_t kvddPixelFromColor(KvddColor color) {
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// Binds the surface to a buffer of width x height pixels, rows width x 4 bytes apart: clip = whole surface,
// background 0, copy mode.
void kvddBindSurface(KvddRasterSurface& surface, uint32_t* pixels, int32_t width, int32_t height);
// Installs the writers that rop, highlightStyle and translucency call for.
void kvddSelectWriters(KvddRasterSurface& surface);
// Sets the clip rectangle (inclusive edges); none, an empty one or one outside the surface clip the whole surface.
void kvddSetClipRect(KvddRasterSurface& surface, const KvddRect* rect);
inline void kvddSetClipRect(KvddRasterSurface& surface, const KvddRect& rect) { kvddSetClipRect(surface, &rect); }
// Restarts the dash pattern of highlighted lines in the given colour (raster modes 3 and 4 only).
void kvddResetDash(KvddRasterSurface& surface, uint32_t color);
// Fills the 4 x 8 highlight pattern from the colour and the background (raster modes 3 and 4 only).
void kvddBuildFillPattern(KvddRasterSurface& surface, uint32_t color);

// The copy-mode line writer shared by every surface: Bresenham or anti-aliased. A surface picks it up at its next
// writer selection in copy mode.
extern KvddLineWriter kvddCopyModeLine;
// The anti-aliasing switch of a draw device: sets the shared entry and this surface's line writer.
void kvddSetAntialiasing(KvddRasterSurface& surface, bool on);

// Pixel writers.
void kvddPutPixelCopy(uint32_t* pixel, uint32_t color);
void kvddPutPixelXor(uint32_t* pixel, uint32_t color);
void kvddPutPixelBlend(uint32_t* pixel, uint32_t color);  // alpha in the colour's top byte

// Span writers.
void kvddSpanCopy(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t color);
void kvddSpanXor(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t color);
void kvddSpanPattern(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t color);
void kvddSpanBlend(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t color);

// Line writers.
void kvddLineCopy(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
void kvddLineXor(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
void kvddLineDashed(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
void kvddLineDashedXor(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
void kvddLineTriple(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
void kvddLineTripleXor(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
void kvddLineBlend(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
void kvddLineAntialiased(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
