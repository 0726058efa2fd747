// Thin lines of plain opaque pixels kept back and drawn out a band of rows at a time. A steep line reaches another
// page of the frame at every row; drawing every kept line's part in 64 rows before the next 64 keeps those rows' pages
// and cache lines at hand for all the lines that cross them. Every pixel lies in one row and so in one band, and in a
// band the lines are drawn in the order they came, so each pixel ends with the colour of the last line that covers
// it, exactly as when each line is drawn at once. Only writes whose later value simply replaces the earlier one may
// be kept back: whoever reads or writes the frame otherwise must draw the band out first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/raster/KvddRasterSurface.h"

class KvddLineBand {
 public:
  static constexpr int32_t kBandRows = 64;
  // Lines kept before the band is drawn out to make room (160 KB, allocated once with the band). Its rows stay at
  // hand for a few thousand lines already, so more would only add memory.
  static constexpr size_t kCapacity = 4096;

  KvddLineBand();

  bool empty() const { return m_count == 0; }
  size_t size() const { return m_count; }
  // Keeps the segment from (x0, y0) to (x1, y1), both ends inside the surface's clip rectangle and included, as the
  // copy-mode line writer would draw it; a full band is drawn out into `surface` first. A segment too long for the
  // exact stepping is drawn at once after what is kept.
  void add(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
  // Draws every kept segment into the surface they were clipped to, band by band, and forgets them.
  void flush(KvddRasterSurface& surface);

 private:
  // A segment from its upper end (the end the line walk starts at): pixel i of its `steps` + 1 lies `i` columns
  // (rowMajor: rows) on from the upper end and floor((2^(kKvddStepBits - 1) + i step) / 2^kKvddStepBits) rows
  // (rowMajor: columns, in direction `sx`) across.
  struct Segment {
    int32_t x;
    int32_t top;
    int32_t bottom;
    int32_t steps;
    int32_t next;  // along columns: the first pixel not yet drawn
    uint64_t step;
    uint32_t color;
    int8_t sx;
    bool rowMajor;
  };

  // Draws the pixels of the segment in rows firstRow..lastRow, which lie below every row it was drawn in before.
  void drawRows(const KvddRasterSurface& surface, Segment& segment, int32_t firstRow, int32_t lastRow);

  std::vector<Segment> m_segments;
  size_t m_count = 0;
  int32_t m_top = 0;     // the least top row kept
  int32_t m_bottom = 0;  // the greatest bottom row kept
};
