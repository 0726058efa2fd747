// The Bresenham walk that every thin-line writer shares: it visits the pixels of a segment already inside the clip
// rectangle, both ends included, starting at the end with the smaller y (the first given end when both y are equal).
// The caller's visit is inlined, so the raster mode costs nothing per pixel.
//
// Sections: the plain walk; the stepped walk of long slanted segments; the walk the writers call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "pixels/raster/KvddRasterSurface.h"

// The plain walk: the error term decides at every pixel whether the minor coordinate steps.
template <class Visit>
inline void kvddWalkLinePlain(const KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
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

// The stepped walk. After i steps along the major axis (length major, the other axis's length minor < major) the
// plain walk has moved floor((2 minor i + major) / (2 major)) along the minor one. A 64-bit fixed-point sum with
// kKvddStepBits fraction bits, starting at one half and growing by step = ceil(minor 2^kKvddStepBits / major), floors
// to the same count: it runs ahead of the exact value by less than i / 2^kKvddStepBits <= major / 2^kKvddStepBits,
// which is below 1 / (2 major), the least distance of the exact value (a multiple of 1 / (2 major)) under the next
// integer, while major < 2^20. The sum then stays below 2^63. Without the error term's branch, which a slope picked at
// random leaves the processor unable to predict, a long line is drawn faster; for a short one the division that
// makes the step costs more than it saves.
constexpr int kKvddStepBits = 42;
constexpr int32_t kKvddSteppedMinimum = 64;
constexpr int32_t kKvddSteppedLimit = 1 << 20;

// Steps rows from p (the start pixel, already visited), dy times, the column following the sum in direction Sx.
template <int Sx, class Visit>
inline void kvddStepRows(uint32_t* p, int32_t dy, uint64_t step, ptrdiff_t stride, Visit& visit) {
  uint64_t sum = uint64_t(1) << (kKvddStepBits - 1);
  for (int32_t i = 0; i < dy; ++i) {
    p += stride;
    sum += step;
    visit(p[Sx * ptrdiff_t(sum >> kKvddStepBits)]);
  }
}

// Steps columns from p in direction Sx, adx times, the row following the sum.
template <int Sx, class Visit>
inline void kvddStepColumns(uint32_t* p, int32_t adx, uint64_t step, ptrdiff_t stride, Visit& visit) {
  uint64_t sum = uint64_t(1) << (kKvddStepBits - 1);
  for (int32_t i = 1; i <= adx; ++i) {
    sum += step;
    visit(p[ptrdiff_t(sum >> kKvddStepBits) * stride + Sx * i]);
  }
}

// The walk the writers call: the stepped walk for slanted segments from kKvddSteppedMinimum to kKvddSteppedLimit
// pixels along their major axis, the plain walk for all others. Both visit the same pixels in the same order.
template <class Visit>
inline void kvddWalkLine(const KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         Visit&& visit) {
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int32_t dx = x1 - x0;
  const int32_t adx = std::abs(dx);
  const int32_t dy = y1 - y0;
  const int32_t major = std::max(adx, dy);
  if (adx == 0 || dy == 0 || adx == dy || major < kKvddSteppedMinimum || major >= kKvddSteppedLimit) {
    kvddWalkLinePlain(surface, x0, y0, x1, y1, visit);
    return;
  }
  const ptrdiff_t stride = surface.rowPitch / 4;
  uint32_t* p = surface.at(x0, y0);
  visit(*p);
  if (adx > dy) {
    const uint64_t step = ((uint64_t(dy) << kKvddStepBits) + uint64_t(adx) - 1) / uint64_t(adx);
    if (dx > 0)
      kvddStepColumns<1>(p, adx, step, stride, visit);
    else
      kvddStepColumns<-1>(p, adx, step, stride, visit);
  } else {
    const uint64_t step = ((uint64_t(adx) << kKvddStepBits) + uint64_t(dy) - 1) / uint64_t(dy);
    if (dx > 0)
      kvddStepRows<1>(p, dy, step, stride, visit);
    else
      kvddStepRows<-1>(p, dy, step, stride, visit);
  }
}
