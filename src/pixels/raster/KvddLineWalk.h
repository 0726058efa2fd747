// The Bresenham walk that every thin-line writer shares: it visits the pixels of a segment already inside the clip
// rectangle, both ends included, starting at the end with the smaller y (the first given end when both y are equal).
// The caller's visit is inlined, so the raster mode costs nothing per pixel.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "pixels/raster/KvddRasterSurface.h"

template <class Visit>
inline void kvddWalkLine(const KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         Visit&& visit) {
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int32_t dx = x1 - x0;
  const int32_t sx = dx < 0 ? -1 : 1;
  const int32_t adx = std::abs(dx);
  const int32_t dy = y1 - y0;
  const ptrdiff_t stride = surface.rowPitch / 4;
  uint32_t* p = surface.at(x0, y0);
  visit(*p);
  if (adx == 0) {
    for (int32_t i = 0; i < dy; ++i)
      visit(*(p += stride));
  } else if (dy == 0) {
    for (int32_t i = 0; i < adx; ++i)
      visit(*(p += sx));
  } else if (adx == dy) {
    const ptrdiff_t diagonal = stride + sx;
    for (int32_t i = 0; i < adx; ++i)
      visit(*(p += diagonal));
  } else if (adx > dy) {
    int32_t e = -adx + 2 * dy;
    for (int32_t i = 0; i < adx; ++i) {
      p += sx;
      if (e >= 0) {
        p += stride;
        e -= 2 * adx;
      }
      visit(*p);
      e += 2 * dy;
    }
  } else {
    int32_t e = -dy + 2 * adx;
    for (int32_t i = 0; i < dy; ++i) {
      p += stride;
      if (e >= 0) {
        p += sx;
        e -= 2 * dy;
      }
      visit(*p);
      e += 2 * adx;
    }
  }
}
