// The parts of a polygon or polyline set that GDI may be given: GDI reads the point list by the counts, so a count
// that is negative or runs past the points ends the set there instead of reading beyond the caller's array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct GdiParts {
  std::span<const int> counts;
  size_t pointCount = 0;  // the points that these parts use
  bool empty() const { return counts.empty(); }
};

inline GdiParts gdiParts(size_t pointCount, std::span<const int32_t> counts) {
  static_assert(sizeof(int) == sizeof(int32_t));
  size_t used = 0;
  size_t parts = 0;
  for (int32_t count : counts) {
    if (count < 0 || size_t(count) > pointCount - used)
      break;
    used += size_t(count);
    ++parts;
  }
  return {{reinterpret_cast<const int*>(counts.data()), parts}, used};
}
