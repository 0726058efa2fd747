/*
 * Collects line segments and draws them in bands of rows from the top down. `add` orders the end
 * points and precomputes a fixed-point step; `flush` walks the bands and has drawRows write each
 * segment's share. Segments do not record their surface, so the same one must be passed until they
 * are flushed, and a last flush is needed to make the remaining ones appear.
 */
#include "pixels/raster/KvddLineBand.h"

#include <algorithm>
#include <cstdlib>

#include "pixels/raster/KvddLineWalk.h"

namespace {

constexpr uint64_t kHalf = uint64_t(1) << (kKvddStepBits - 1);

}  // namespace

KvddLineBand::KvddLineBand() : m_segments(kCapacity) {}

void KvddLineBand::add(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  if (y1 < y0 || (y1 == y0 && x1 < x0)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int32_t adx = std::abs(x1 - x0);
  const int32_t dy = y1 - y0;
  const int32_t major = std::max(adx, dy);
  if (major >= kKvddSteppedLimit) {
    // The waiting segments are drawn first, so that this later line still lands on top of them.
    flush(surface);
    kvddLineCopy(surface, x0, y0, x1, y1, color);
    return;
  }
  if (m_count == m_segments.size())
    flush(surface);
  Segment& s = m_segments[m_count];
  s.x = x0;
  s.top = y0;
  s.bottom = y1;
  s.steps = major;
  s.color = color;
  s.sx = x1 < x0 ? -1 : 1;
  s.rowMajor = dy >= adx;
  s.next = 0;
  // The same rounded-up step as the line walk's; for a level, upright or diagonal segment it is exact.
  const uint64_t minor = uint64_t(s.rowMajor ? adx : dy);
  // From (0,0) to (4,2) the step is half a row; with kHalf as the start, columns 0 to 4 land on
  // rows 0, 1, 1, 2, 2. A single point has no major length and gets step 0, which avoids a
  // division by zero.
  s.step = major == 0 ? 0 : ((minor << kKvddStepBits) + uint64_t(major) - 1) / uint64_t(major);
  m_top = m_count == 0 ? y0 : std::min(m_top, y0);
  m_bottom = m_count == 0 ? y1 : std::max(m_bottom, y1);
  ++m_count;
}

void KvddLineBand::flush(KvddRasterSurface& surface) {
  if (m_count == 0)
    return;
  Segment* begin = m_segments.data();
  Segment* end = begin + m_count;
  for (int32_t first = m_top; first <= m_bottom; first += kBandRows) {
    const int32_t last = std::min(first + kBandRows - 1, m_bottom);
    // Taking the segments in the order they were added keeps the later one on top where two cross.
    for (Segment* s = begin; s != end; ++s)
      if (s->top <= last && s->bottom >= first)
        drawRows(surface, *s, std::max(first, s->top), std::min(last, s->bottom));
  }
  m_count = 0;
}

void KvddLineBand::drawRows(const KvddRasterSurface& surface, Segment& s, int32_t firstRow, int32_t lastRow) {
  const ptrdiff_t stride = surface.rowPitch / ptrdiff_t(sizeof(uint32_t));
  const uint32_t color = s.color;
  if (s.rowMajor) {
    uint32_t* row = surface.row(firstRow) + s.x;
    // Computed straight from the row number, so this branch needs no state carried over from the
    // previous band.
    uint64_t sum = kHalf + uint64_t(firstRow - s.top) * s.step;
    for (int32_t y = firstRow; y <= lastRow; ++y) {
      row[s.sx * ptrdiff_t(sum >> kKvddStepBits)] = color;
      row += stride;
      sum += s.step;
    }
    return;
  }
  // Along columns: the bands come from the top down, so the run of this band starts where the last band's ended;
  // the rows of the run only grow.
  uint32_t* top = surface.row(s.top) + s.x;
  const ptrdiff_t rows = lastRow - s.top;
  int32_t i = s.next;
  for (uint64_t sum = kHalf + uint64_t(i) * s.step; i <= s.steps; ++i, sum += s.step) {
    const ptrdiff_t row = ptrdiff_t(sum >> kKvddStepBits);
    // With the segment from (0,0) to (4,2) and a band ending at row 1, columns 0 to 2 are written
    // and s.next becomes 3.
    if (row > rows)
      break;
    top[row * stride + s.sx * ptrdiff_t(i)] = color;
  }
  s.next = i;
}
