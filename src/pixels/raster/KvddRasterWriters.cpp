// The pixel, span and line writers of the raster surface and the selection that installs them by raster mode.
#include "pixels/raster/KvddRasterSurface.h"

#include <algorithm>

#include "pixels/raster/KvddFillPixels.h"
#include "pixels/raster/KvddLineWalk.h"
#include "pixels/raster/KvddRasterLines.h"

KvddLineWriter kvddCopyModeLine = kvddLineCopy;

namespace {

// Blends the three colour bytes of `source` into `pixel` with a weight of 0..256; the fourth byte becomes 0.
// Plainly, per channel: d + (((s - d) * weight) >> 8) with an arithmetic shift, which equals
// (d * (256 - weight) + s * weight) >> 8; red and blue share one multiply, their products cannot meet.
inline void blendPixel(uint32_t& pixel, uint32_t source, int32_t weight) {
  const uint32_t w = uint32_t(weight);
  const uint32_t keep = 256 - w;
  const uint32_t d = pixel;
  const uint32_t redBlue = (((d & 0xFF00FF) * keep + (source & 0xFF00FF) * w) >> 8) & 0xFF00FF;
  const uint32_t green = (((d & 0x00FF00) * keep + (source & 0x00FF00) * w) >> 8) & 0x00FF00;
  pixel = redBlue | green;
}

// An alpha of 0..255 becomes a weight of 0..256, so that 255 replaces the pixel.
inline int32_t weightOf(uint32_t alpha) { return int32_t(alpha + (alpha >> 7)); }

}  // namespace

KvddRasterSurface::KvddRasterSurface() {
  // A new device starts with Bresenham lines, whatever another device switched on before.
  kvddCopyModeLine = kvddLineCopy;
  pixelWriter = kvddPutPixelCopy;
  lineWriter = kvddLineCopy;
  spanWriter = kvddSpanCopy;
}

void kvddBindSurface(KvddRasterSurface& surface, uint32_t* pixels, int32_t width, int32_t height) {
  surface.pixels = reinterpret_cast<uint8_t*>(pixels);
  surface.bytesPerPixel = 4;
  surface.width = width;
  surface.height = height;
  surface.rowPitch = width * 4;
  kvddSetClipRect(surface, nullptr);
  surface.backgroundPixel = 0;
  if (surface.rop != KvddRop::kCopy) {
    surface.rop = KvddRop::kCopy;
    kvddSelectWriters(surface);
  }
}

void kvddPutPixelCopy(uint32_t* pixel, uint32_t color) { *pixel = color; }

void kvddPutPixelXor(uint32_t* pixel, uint32_t color) { *pixel ^= color; }

void kvddPutPixelBlend(uint32_t* pixel, uint32_t color) { blendPixel(*pixel, color, weightOf(color >> 24)); }

void kvddSpanCopy(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t color) {
  if (xLeft <= xRight)
    kvddFillPixels(surface.at(xLeft, y), size_t(xRight - xLeft) + 1, color);
}

void kvddSpanXor(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t color) {
  // A plain loop over the row: the compiler turns it into wide vector XORs.
  uint32_t* p = surface.at(0, y);
  for (int32_t x = xLeft; x < xRight; ++x)
    p[x] ^= color;
}

void kvddSpanPattern(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t) {
  uint32_t* p = surface.at(0, y);
  const uint32_t* pattern = surface.fillPattern[y & 3];
  for (int32_t x = xLeft; x <= xRight; ++x)
    p[x] = pattern[x & 7];
}

void kvddSpanBlend(KvddRasterSurface& surface, int32_t xLeft, int32_t xRight, int32_t y, uint32_t color) {
  // In both exclusive-or modes the geometry hands over the colour combined with the background; the blend wants
  // the plain colour back.
  const bool xorColor = surface.rop == KvddRop::kXor || surface.rop == KvddRop::kHighlightXor;
  const uint32_t source = xorColor ? color ^ surface.backgroundPixel : color;
  const int32_t weight = weightOf(surface.alpha);
  uint32_t* p = surface.at(0, y);
  for (int32_t x = xLeft; x < xRight; ++x)
    blendPixel(p[x], source, weight);
}

void kvddLineCopy(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  kvddWalkLine(surface, x0, y0, x1, y1, [color](uint32_t& pixel) { pixel = color; });
}

void kvddLineXor(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  kvddWalkLine(surface, x0, y0, x1, y1, [color](uint32_t& pixel) { pixel ^= color; });
  // The end pixel is flipped twice, so that a polyline flips each shared vertex exactly once.
  *surface.at(x1, y1) ^= color;
}

void kvddLineBlend(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  const int32_t weight = weightOf(surface.alpha);
  const uint32_t source = color & 0xFFFFFF;
  kvddWalkLine(surface, x0, y0, x1, y1, [source, weight](uint32_t& pixel) { blendPixel(pixel, source, weight); });
}

namespace {

// Dashes run on from segment to segment: pixel i of a segment (counted from its first given end) has the phase
// dashPhase + i, whichever end the walk starts at, and the next segment starts with the phase of the shared vertex.
template <class Store>
void lineDashed(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Store store) {
  const int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const int32_t endPhase = int32_t((int64_t(surface.dashPhase) + n) % 6);
  const bool upward = y1 < y0;
  int32_t phase = upward ? endPhase : surface.dashPhase;
  const int32_t step = upward ? 5 : 1;
  const uint32_t* colors = surface.dashColors;
  kvddWalkLine(surface, x0, y0, x1, y1, [&](uint32_t& pixel) {
    store(pixel, colors[phase]);
    phase += step;
    if (phase >= 6)
      phase -= 6;
  });
  surface.dashPhase = endPhase;
}

void xorWalk(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  kvddWalkLine(surface, x0, y0, x1, y1, [color](uint32_t& pixel) { pixel ^= color; });
}

// Draws a side line of a triple line, clipping it only where the shift may have taken it past a clip edge.
void sideLine(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool mayLeaveClip,
              KvddLineWriter writer, uint32_t color) {
  if (mayLeaveClip && kvddClipSegmentCoded(surface, x0, y0, x1, y1) == KvddClipResult::kOutside)
    return;
  writer(surface, x0, y0, x1, y1, color);
}

// Three parallel lines: the centre in the highlight look, one line either side. In the exclusive-or mode every
// line is drawn with exclusive-or too, so that drawing the same line again erases it.
void lineTriple(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color,
                bool xorMode) {
  const bool steep = std::abs(x1 - x0) < std::abs(y1 - y0);
  const int32_t sx = steep ? 1 : 0;
  const int32_t sy = steep ? 0 : 1;
  const KvddLineWriter side = xorMode ? xorWalk : kvddLineCopy;
  const bool lowBeyond = steep ? std::min(x0, x1) - 1 < surface.clipLeft : std::min(y0, y1) - 1 < surface.clipTop;
  sideLine(surface, x0 - sx, y0 - sy, x1 - sx, y1 - sy, lowBeyond, side, color);
  if (surface.highlightStyle == KvddHighlightStyle::kTripleSolid)
    (xorMode ? xorWalk : kvddLineCopy)(surface, x0, y0, x1, y1, color);
  else
    (xorMode ? kvddLineDashedXor : kvddLineDashed)(surface, x0, y0, x1, y1, color);
  const bool highBeyond = steep ? std::max(x0, x1) + 1 > surface.clipRight : std::max(y0, y1) + 1 > surface.clipBottom;
  sideLine(surface, x0 + sx, y0 + sy, x1 + sx, y1 + sy, highBeyond, side, color);
}

}  // namespace

void kvddLineDashed(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t) {
  lineDashed(surface, x0, y0, x1, y1, [](uint32_t& pixel, uint32_t c) { pixel = c; });
}

void kvddLineDashedXor(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t) {
  lineDashed(surface, x0, y0, x1, y1, [](uint32_t& pixel, uint32_t c) { pixel ^= c; });
}

void kvddLineTriple(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  lineTriple(surface, x0, y0, x1, y1, color, false);
}

void kvddLineTripleXor(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  lineTriple(surface, x0, y0, x1, y1, color, true);
}

void kvddLineAntialiased(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int32_t dx = x1 - x0;
  const int32_t sx = dx < 0 ? -1 : 1;
  const int32_t adx = std::abs(dx);
  const int32_t dy = y1 - y0;
  if (dy == 0 || adx == 0 || adx == dy) {
    kvddLineCopy(surface, x0, y0, x1, y1, color);
    return;
  }
  const ptrdiff_t stride = surface.rowPitch / 4;
  uint32_t* p = surface.at(x0, y0);
  *p = color;
  // The minor-axis position is a 16-bit fraction; its high byte is the weight of the far neighbour.
  uint16_t acc = 0;
  if (dy > adx) {
    const uint16_t inc = uint16_t((uint32_t(adx) << 16) / uint32_t(dy));
    for (int32_t i = 1; i < dy; ++i) {
      const uint16_t old = acc;
      acc = uint16_t(acc + inc);
      if (acc <= old)
        p += sx;
      p += stride;
      const int32_t w = acc >> 8;
      blendPixel(p[0], color, weightOf(uint32_t(255 - w)));
      blendPixel(p[sx], color, weightOf(uint32_t(w)));
    }
  } else {
    const uint16_t inc = uint16_t((uint32_t(dy) << 16) / uint32_t(adx));
    for (int32_t i = 1; i < adx; ++i) {
      const uint16_t old = acc;
      acc = uint16_t(acc + inc);
      if (acc <= old)
        p += stride;
      p += sx;
      const int32_t w = acc >> 8;
      blendPixel(p[0], color, weightOf(uint32_t(255 - w)));
      blendPixel(p[stride], color, weightOf(uint32_t(w)));
    }
  }
  *surface.at(x1, y1) = color;
}

void kvddSetAntialiasing(KvddRasterSurface& surface, bool on) {
  kvddCopyModeLine = on ? kvddLineAntialiased : kvddLineCopy;
  surface.lineWriter = kvddCopyModeLine;
}

void kvddSelectWriters(KvddRasterSurface& surface) {
  if (surface.isTranslucent()) {
    surface.pixelWriter = kvddPutPixelBlend;
    surface.lineWriter = kvddLineBlend;
    surface.spanWriter = kvddSpanBlend;
    surface.spanExcludesRight = true;
    return;
  }
  using Style = KvddHighlightStyle;
  const Style style = surface.highlightStyle;
  const bool solid = style == Style::kSolid || style == Style::kSolidThin;
  const bool triple = style == Style::kTripleDashed || style == Style::kTripleSolid;
  switch (surface.rop) {
    case KvddRop::kXor:
      surface.pixelWriter = kvddPutPixelXor;
      surface.lineWriter = kvddLineXor;
      surface.spanWriter = kvddSpanXor;
      break;
    case KvddRop::kHighlight:
      surface.pixelWriter = kvddPutPixelCopy;
      surface.lineWriter = solid ? kvddLineCopy : triple ? kvddLineTriple : kvddLineDashed;
      surface.spanWriter = kvddSpanPattern;
      break;
    case KvddRop::kHighlightXor:
      surface.pixelWriter = kvddPutPixelXor;
      surface.lineWriter = solid ? kvddLineCopy : triple ? kvddLineTripleXor : kvddLineDashedXor;
      surface.spanWriter = kvddSpanBlend;
      break;
    case KvddRop::kCopy:
    default:
      surface.pixelWriter = kvddPutPixelCopy;
      surface.lineWriter = kvddCopyModeLine;
      surface.spanWriter = kvddSpanCopy;
      break;
  }
  surface.spanExcludesRight = surface.spanWriter == kvddSpanXor || surface.spanWriter == kvddSpanBlend;
}

void kvddSetClipRect(KvddRasterSurface& surface, const KvddRect* rect) {
  KvddRect clip{0, 0, surface.width - 1, surface.height - 1};
  if (rect && rect->left <= rect->right && rect->top <= rect->bottom && rect->left < surface.width &&
      rect->right >= 0 && rect->top < surface.height && rect->bottom >= 0)
    clip = {std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, surface.width - 1),
            std::min(rect->bottom, surface.height - 1)};
  surface.clipLeft = clip.left;
  surface.clipTop = clip.top;
  surface.clipRight = clip.right;
  surface.clipBottom = clip.bottom;
  surface.clipLeftD = clip.left;
  surface.clipTopD = clip.top;
  surface.clipRightD = clip.right;
  surface.clipBottomD = clip.bottom;
}

void kvddResetDash(KvddRasterSurface& surface, uint32_t color) {
  if (surface.rop != KvddRop::kHighlight && surface.rop != KvddRop::kHighlightXor)
    return;
  const uint32_t second = surface.rop == KvddRop::kHighlight ? surface.backgroundPixel : 0;
  for (int i = 0; i < 3; ++i) {
    surface.dashColors[i] = color;
    surface.dashColors[i + 3] = second;
  }
  surface.dashPhase = 0;
}

void kvddBuildFillPattern(KvddRasterSurface& surface, uint32_t color) {
  if (surface.rop != KvddRop::kHighlight && surface.rop != KvddRop::kHighlightXor)
    return;
  // F marks the colour, B the background.
  static constexpr const char* kPattern[4] = {"FBFBFBFB", "BFBBBFBB", "FBFBFBFB", "BBBFBBBF"};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      surface.fillPattern[y][x] = kPattern[y][x] == 'F' ? color : surface.backgroundPixel;
}
