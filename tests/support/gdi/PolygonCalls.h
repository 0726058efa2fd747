// Counts the points that reach GDI's Polygon and PolyPolygon in each call of this program, for the scope.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "gdi/ImportRedirect.h"

// Swaps the program's import slots for both functions with static replacements that note the point
// count and then call the original. GDI's signatures leave no room for an object pointer, so the
// counts and originals are static, and one object at a time may live: a second would take the
// replacement for the original and recurse.
class PolygonCalls {
 public:
  PolygonCalls() {
    // The redirects, being members, are already in place when this body runs.
    s_points.clear();
    s_polygon = m_polygon.original<PolygonFn>();
    s_polyPolygon = m_polyPolygon.original<PolyPolygonFn>();
  }
  bool hooked() const { return m_polygon.hooked() && m_polyPolygon.hooked(); }
  const std::vector<size_t>& pointsPerCall() const { return s_points; }

 private:
  using PolygonFn = BOOL(WINAPI*)(HDC, const POINT*, int);
  using PolyPolygonFn = BOOL(WINAPI*)(HDC, const POINT*, const INT*, int);
  static BOOL WINAPI polygon(HDC dc, const POINT* points, int count) {
    s_points.push_back(size_t(count));
    return s_polygon(dc, points, count);
  }
  static BOOL WINAPI polyPolygon(HDC dc, const POINT* points, const INT* counts, int parts) {
    size_t total = 0;
    for (int i = 0; i < parts; ++i)
      total += size_t(counts[i]);
    // One entry per call, not per part: parts of 4 and 3 points give 7.
    s_points.push_back(total);
    return s_polyPolygon(dc, points, counts, parts);
  }

  static inline PolygonFn s_polygon = nullptr;
  static inline PolyPolygonFn s_polyPolygon = nullptr;
  static inline std::vector<size_t> s_points;
  ImportRedirect m_polygon{"gdi32.dll", "Polygon", reinterpret_cast<const void*>(&polygon)};
  ImportRedirect m_polyPolygon{"gdi32.dll", "PolyPolygon", reinterpret_cast<const void*>(&polyPolygon)};
};
