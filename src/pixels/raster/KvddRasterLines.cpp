// Thin lines and polylines: outcodes, the integer and double segment clippers, and the entries that feed the
// surface's line writer with segments inside the clip rectangle.
#include "pixels/raster/KvddRasterLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pixels/raster/KvddLineBand.h"

namespace {

// The line writer, or the band that keeps the segment for later.
inline void writeSegment(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  if (surface.lineBand)
    surface.lineBand->add(surface, x0, y0, x1, y1, color);
  else
    surface.lineWriter(surface, x0, y0, x1, y1, color);
}

// The pixel writer at (x, y), inside the clip, or the band.
inline void writePixel(KvddRasterSurface& surface, int32_t x, int32_t y, uint32_t color) {
  if (surface.lineBand)
    surface.lineBand->add(surface, x, y, x, y, color);
  else
    surface.pixelWriter(surface.at(x, y), color);
}

inline bool isFinite(double x0, double y0, double x1, double y1) {
  return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

// Floating arithmetic on huge segments can land a clipped end a little off the rectangle; the writers must never
// leave it, so every rounded end is kept inside.
inline int32_t clampTo(int32_t value, int32_t low, int32_t high) { return std::min(std::max(value, low), high); }

void writeClippedD(KvddRasterSurface& surface, double x0, double y0, double x1, double y1, uint32_t color) {
  writeSegment(surface, clampTo(kvddRound(x0), surface.clipLeft, surface.clipRight),
               clampTo(kvddRound(y0), surface.clipTop, surface.clipBottom),
               clampTo(kvddRound(x1), surface.clipLeft, surface.clipRight),
               clampTo(kvddRound(y1), surface.clipTop, surface.clipBottom), color);
}

inline bool insideD(const KvddRasterSurface& surface, double x, double y) {
  return x >= surface.clipLeft && x <= surface.clipRight && y >= surface.clipTop && y <= surface.clipBottom;
}

}  // namespace

uint32_t kvddOutcode(const KvddRasterSurface& surface, int32_t x, int32_t y) {
  uint32_t code = x < surface.clipLeft ? kOutLeft : x > surface.clipRight ? kOutRight : 0;
  code |= y < surface.clipTop ? kOutTop : y > surface.clipBottom ? kOutBottom : 0;
  return code;
}

uint32_t kvddOutcodeD(const KvddRasterSurface& surface, double x, double y) {
  // Written so that a NaN coordinate counts as outside.
  uint32_t code = !(x >= surface.clipLeftD) ? kOutLeft : !(x <= surface.clipRightD) ? kOutRight : 0;
  code |= !(y >= surface.clipTopD) ? kOutTop : !(y <= surface.clipBottomD) ? kOutBottom : 0;
  return code;
}

namespace {

// Exact parametric clipping of a segment that is neither upright nor level: a parameter t runs from 0 to D x E along
// the segment, so that t / E steps x and t / D steps y. `Wide` holds products of two coordinate differences.
template <class Wide>
KvddClipResult clipExactly(const KvddRasterSurface& surface, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  const int64_t X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
  const int64_t D = std::llabs(X1 - X0);
  const int64_t E = std::llabs(Y1 - Y0);
  int64_t enterX, exitX;
  if (X0 < X1) {
    enterX = X0 < surface.clipLeft ? surface.clipLeft - X0 : 0;
    exitX = X1 > surface.clipRight ? surface.clipRight - X0 : D;
  } else {
    enterX = X0 > surface.clipRight ? X0 - surface.clipRight : 0;
    exitX = X1 < surface.clipLeft ? X0 - surface.clipLeft : D;
  }
  Wide a, b;
  if (Y0 < Y1) {
    a = Wide(surface.clipTop - Y0) * D;
    b = Wide(surface.clipBottom - Y0) * D;
  } else {
    a = Wide(Y0 - surface.clipBottom) * D;
    b = Wide(Y0 - surface.clipTop) * D;
  }
  const Wide exitT = Wide(exitX) * E;
  if (a > exitT)
    return KvddClipResult::kOutside;
  const Wide enter = std::max(a, Wide(enterX) * E);
  if (b < enter)
    return KvddClipResult::kOutside;
  const Wide exit = std::min(exitT, b);
  const int64_t sx = X0 < X1 ? 1 : -1;
  const int64_t sy = Y0 < Y1 ? 1 : -1;
  x0 = int32_t(X0 + sx * int64_t(enter / E));
  y0 = int32_t(Y0 + sy * int64_t(enter / D));
  x1 = int32_t(X0 + sx * int64_t(exit / E));
  y1 = int32_t(Y0 + sy * int64_t(exit / D));
  return KvddClipResult::kClipped;
}

// Coordinates within this bound (the clip edges always are) keep every difference below 2^31 and every product of
// two below 2^62.
constexpr int32_t kNarrowClipBound = 1 << 30;

inline bool withinNarrowBound(int32_t v) { return v >= -kNarrowClipBound && v <= kNarrowClipBound; }

// The products need 128 bits only for segments that reach far beyond any screen; 64 bits divide several times
// faster and give the same quotients wherever they cannot overflow. `AlwaysWide` keeps 128 bits for every segment.
template <bool AlwaysWide>
KvddClipResult clipSegment(const KvddRasterSurface& surface, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  if (x0 == x1) {
    y0 = clampTo(y0, surface.clipTop, surface.clipBottom);
    y1 = clampTo(y1, surface.clipTop, surface.clipBottom);
    return KvddClipResult::kClipped;
  }
  if (y0 == y1) {
    x0 = clampTo(x0, surface.clipLeft, surface.clipRight);
    x1 = clampTo(x1, surface.clipLeft, surface.clipRight);
    return KvddClipResult::kClipped;
  }
  if (!AlwaysWide && withinNarrowBound(x0) && withinNarrowBound(y0) && withinNarrowBound(x1) && withinNarrowBound(y1))
    return clipExactly<int64_t>(surface, x0, y0, x1, y1);
  return clipExactly<__int128>(surface, x0, y0, x1, y1);
}

}  // namespace

KvddClipResult kvddClipSegment(const KvddRasterSurface& surface, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  return clipSegment<false>(surface, x0, y0, x1, y1);
}

KvddClipResult kvddClipSegmentWide(const KvddRasterSurface& surface, int32_t& x0, int32_t& y0, int32_t& x1,
                                   int32_t& y1) {
  return clipSegment<true>(surface, x0, y0, x1, y1);
}

KvddClipResult kvddClipSegmentCoded(const KvddRasterSurface& surface, int32_t& x0, int32_t& y0, int32_t& x1,
                                    int32_t& y1) {
  const uint32_t c0 = kvddOutcode(surface, x0, y0);
  const uint32_t c1 = kvddOutcode(surface, x1, y1);
  if ((c0 | c1) == 0)
    return KvddClipResult::kInside;
  if (c0 & c1)
    return KvddClipResult::kOutside;
  return kvddClipSegment(surface, x0, y0, x1, y1);
}

KvddClipResult kvddClipSegmentD(const KvddRasterSurface& surface, double& x0, double& y0, double& x1, double& y1) {
  if (!isFinite(x0, y0, x1, y1) || surface.clipRight < surface.clipLeft || surface.clipBottom < surface.clipTop)
    return KvddClipResult::kOutside;
  // An upright or level segment is clamped along its length; across it, its ends lie so close together that both
  // are put on the one column or row they round to, which must lie inside the clip.
  auto across = [](double& a, double& b, double low, double high) {
    const double middle = (a + b) * 0.5;
    if (!(middle >= low - 0.5 && middle < high + 0.5))
      return false;
    a = b = std::clamp(middle, low, high);
    return true;
  };
  if (std::fabs(x0 - x1) < 1e-6) {
    if (!across(x0, x1, surface.clipLeftD, surface.clipRightD))
      return KvddClipResult::kOutside;
    y0 = std::clamp(y0, surface.clipTopD, surface.clipBottomD);
    y1 = std::clamp(y1, surface.clipTopD, surface.clipBottomD);
    return KvddClipResult::kClipped;
  }
  if (std::fabs(y0 - y1) < 1e-6) {
    if (!across(y0, y1, surface.clipTopD, surface.clipBottomD))
      return KvddClipResult::kOutside;
    x0 = std::clamp(x0, surface.clipLeftD, surface.clipRightD);
    x1 = std::clamp(x1, surface.clipLeftD, surface.clipRightD);
    return KvddClipResult::kClipped;
  }
  double m = 0.0;
  double k = 0.0;
  // Each pass moves one end onto a clip edge; four passes reach the rectangle, more can only come from rounding.
  for (int pass = 0; pass < 8; ++pass) {
    const uint32_t c0 = kvddOutcodeD(surface, x0, y0);
    const uint32_t c1 = kvddOutcodeD(surface, x1, y1);
    if (c0 & c1)
      return KvddClipResult::kOutside;
    if ((c0 | c1) == 0)
      return KvddClipResult::kClipped;
    if (pass == 0) {
      m = (y1 - y0) / (x1 - x0);
      k = (c0 == 0 || std::fabs(y1) > 1e9 || std::fabs(x1) > 1e9) ? y0 - x0 * m : y1 - x1 * m;
    }
    const bool moveEnd = c0 == 0;
    const uint32_t c = moveEnd ? c1 : c0;
    double x, y;
    if (c & kOutBottom) {
      y = surface.clipBottomD;
      x = (y - k) / m;
    } else if (c & kOutTop) {
      y = surface.clipTopD;
      x = (y - k) / m;
    } else if (c & kOutRight) {
      x = surface.clipRightD;
      y = x * m + k;
    } else {
      x = surface.clipLeftD;
      y = x * m + k;
    }
    (moveEnd ? x1 : x0) = x;
    (moveEnd ? y1 : y0) = y;
  }
  return KvddClipResult::kOutside;
}

void kvddDrawLine(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  // Tessellated curves are mostly one-pixel steps: they skip outcodes and clipping.
  if (std::llabs(int64_t(x1) - x0) <= 1 && std::llabs(int64_t(y1) - y0) <= 1) {
    const uint32_t merged = surface.mergedColor(color);
    if (surface.insideClip(x0, y0))
      writePixel(surface, x0, y0, merged);
    if (!surface.isTranslucent() && (x1 != x0 || y1 != y0) && surface.insideClip(x1, y1))
      writePixel(surface, x1, y1, merged);
    return;
  }
  if (kvddClipSegmentCoded(surface, x0, y0, x1, y1) == KvddClipResult::kOutside)
    return;
  kvddResetDash(surface, color);
  writeSegment(surface, x0, y0, x1, y1, color);
}

void kvddDrawLineD(KvddRasterSurface& surface, double x0, double y0, double x1, double y1, uint32_t color) {
  if (x1 >= x0 - 1 && x1 <= x0 + 1 && y1 >= y0 - 1 && y1 <= y0 + 1) {
    const uint32_t merged = surface.mergedColor(color);
    if (insideD(surface, x0, y0))
      writePixel(surface, kvddRound(x0), kvddRound(y0), merged);
    if (!surface.isTranslucent() && (x1 != x0 || y1 != y0) && insideD(surface, x1, y1)) {
      const int32_t px = kvddRound(x1), py = kvddRound(y1);
      if (px != kvddRound(x0) || py != kvddRound(y0) || !insideD(surface, x0, y0))
        writePixel(surface, px, py, merged);
    }
    return;
  }
  const uint32_t c0 = kvddOutcodeD(surface, x0, y0);
  const uint32_t c1 = kvddOutcodeD(surface, x1, y1);
  if (c0 & c1)
    return;
  if ((c0 | c1) != 0 && kvddClipSegmentD(surface, x0, y0, x1, y1) == KvddClipResult::kOutside)
    return;
  kvddResetDash(surface, color);
  writeClippedD(surface, x0, y0, x1, y1, color);
}

void kvddDrawPolyline(KvddRasterSurface& surface, std::span<const KvddPoint> points, uint32_t color) {
  const size_t n = points.size();
  if (n == 0)
    return;
  if (n == 1) {
    if (surface.insideClip(points[0].x, points[0].y))
      writePixel(surface, points[0].x, points[0].y, surface.mergedColor(color));
    return;
  }
  if (n == 2) {
    kvddDrawLine(surface, points[0].x, points[0].y, points[1].x, points[1].y, color);
    return;
  }
  // The dash pattern runs on across the vertices.
  kvddResetDash(surface, color);
  uint32_t c = kvddOutcode(surface, points[0].x, points[0].y);
  // A polyline whose segments all have zero length still shows its point.
  if (surface.rop == KvddRop::kCopy && c == 0)
    writePixel(surface, points[0].x, points[0].y, color);
  for (size_t i = 0; i + 1 < n; ++i) {
    const KvddPoint a = points[i];
    const KvddPoint b = points[i + 1];
    if (a == b)
      continue;
    const uint32_t next = kvddOutcode(surface, b.x, b.y);
    if ((c | next) == 0) {
      writeSegment(surface, a.x, a.y, b.x, b.y, color);
    } else if ((c & next) == 0) {
      int32_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
      if (kvddClipSegment(surface, x0, y0, x1, y1) == KvddClipResult::kClipped)
        writeSegment(surface, x0, y0, x1, y1, color);
    }
    c = next;
  }
}

void kvddDrawPolylineD(KvddRasterSurface& surface, std::span<const KvddPointD> points, uint32_t color) {
  const size_t n = points.size();
  if (n == 0)
    return;
  if (n == 1) {
    // Tested before rounding, which would wrap a far point onto the surface.
    if (insideD(surface, kvddRound(std::clamp(points[0].x, -1e9, 1e9)),
                kvddRound(std::clamp(points[0].y, -1e9, 1e9))) &&
        std::isfinite(points[0].x) && std::isfinite(points[0].y))
      writePixel(surface, kvddRound(points[0].x), kvddRound(points[0].y), surface.mergedColor(color));
    return;
  }
  if (n == 2) {
    kvddDrawLineD(surface, points[0].x, points[0].y, points[1].x, points[1].y, color);
    return;
  }
  kvddResetDash(surface, color);
  uint32_t c = kvddOutcodeD(surface, points[0].x, points[0].y);
  if (surface.rop == KvddRop::kCopy && c == 0)
    writePixel(surface, kvddRound(points[0].x), kvddRound(points[0].y), color);
  for (size_t i = 0; i + 1 < n; ++i) {
    const KvddPointD a = points[i];
    const KvddPointD b = points[i + 1];
    if (a.x == b.x && a.y == b.y)
      continue;
    const uint32_t next = kvddOutcodeD(surface, b.x, b.y);
    if ((c | next) == 0) {
      writeClippedD(surface, a.x, a.y, b.x, b.y, color);
    } else if ((c & next) == 0) {
      double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
      if (kvddClipSegmentD(surface, x0, y0, x1, y1) == KvddClipResult::kClipped)
        writeClippedD(surface, x0, y0, x1, y1, color);
    }
    c = next;
  }
}
