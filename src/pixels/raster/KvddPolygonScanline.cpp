// The integer scan-line polygon fill: exact Bresenham edge stepping, row lists sorted by the pixels each edge covers,
// and the even-odd and nonzero span emitters, whose spans go to a surface's span writer or to a caller's sink.
#include "pixels/raster/KvddRasterFill.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "pixels/raster/KvddRasterLines.h"
#include "pixels/raster/KvddScratch.h"

namespace {

// Edges longer than this on either axis would overflow the 32-bit error terms of the stepping.
constexpr int64_t kMaxEdgeExtent = (int64_t(1) << 30) - 1;
constexpr size_t kStackEdges = 512;

struct Edge {
  int32_t xTop, yTop;
  int32_t xBottom, yBottom;
  int32_t dx, dy, adx;
  int32_t x, y;
  bool xMajor;
  int32_t spanLeft, spanRight;
  int32_t err;
  int32_t major;
  int32_t xStep;
  int32_t winding;
  int32_t order;  // position in the edge list; among equal keys the later edge comes first on a row

  int64_t key() const { return int64_t(spanLeft) + spanRight; }
};

bool initEdge(Edge& e, KvddPoint a, KvddPoint b, int32_t order) {
  int32_t adjust = 0;
  e.winding = 1;
  if (b.y < a.y) {
    std::swap(a, b);
    e.winding = -1;
    adjust = -1;
  }
  const int64_t dx = int64_t(b.x) - a.x;
  const int64_t dy = int64_t(b.y) - a.y;
  if (dy > kMaxEdgeExtent || std::llabs(dx) > kMaxEdgeExtent)
    return false;
  e.xTop = a.x;
  e.yTop = a.y;
  e.xBottom = b.x;
  e.yBottom = b.y;
  e.dx = int32_t(dx);
  e.dy = int32_t(dy);
  e.adx = std::abs(e.dx);
  e.xMajor = e.dy < e.adx;
  e.major = std::max(e.dy, e.adx);
  e.err = (e.major >> 1) + adjust;
  e.xStep = e.dx < 0 ? -1 : 1;
  e.x = e.xTop;
  e.y = e.yTop;
  e.spanLeft = e.spanRight = e.xTop;
  e.order = order;
  return true;
}

// Steps the edge to row Y (rows increase; some may be skipped at the top of the clip) and records the pixels it
// covers there: the horizontal run of the Bresenham line between its ends.
void advanceEdge(Edge& e, int32_t Y) {
  if (e.dy == 0)
    return;
  if (e.dx == 0) {
    e.spanLeft = e.spanRight = e.x;
    e.y = Y + 1;
    return;
  }
  if (!e.xMajor) {
    const int64_t k = int64_t(Y) - e.y + 1;
    if (k <= 1) {
      // One row on: err < dy and adx <= dy, so the quotient (err + adx) / dy is 0 or 1 and needs no division.
      const int32_t t = e.err + e.adx;
      if (t >= e.major) {
        e.err = t - e.dy;
        e.x += e.xStep;
      } else {
        e.err = t;
      }
    } else {
      const int64_t t = int64_t(e.adx) * k + e.err;
      const int64_t q = t / e.major;
      e.err = int32_t(t - int64_t(e.dy) * q);
      e.x += int32_t(e.xStep * q);
    }
    e.y = Y + 1;
    e.spanLeft = e.spanRight = e.x;
    return;
  }
  const int64_t k = int64_t(Y) - e.y;
  if (k > 0) {
    const int64_t t = int64_t(e.adx) * k - e.err;
    e.y = Y;
    const int64_t q = (t + e.dy - 1) / e.dy;
    e.x += int32_t(q * e.xStep);
    e.err = int32_t(int64_t(e.dy) * q - t);
  }
  const int32_t run = (e.major - e.err - 1) / e.dy;
  if (run == 0) {
    e.spanLeft = e.spanRight = e.x;
  } else {
    e.err += e.dy * run;
    if (e.xStep > 0) {
      e.spanLeft = e.x;
      e.x += run;
      e.spanRight = e.x;
    } else {
      e.spanRight = e.x;
      e.x -= run;
      e.spanLeft = e.x;
    }
  }
  e.err += e.dy - e.adx;
  e.x += e.xStep;
  e.y += 1;
}

// Row lists are ordered by the middle of each edge's run; on equal keys the edge built later comes first.
inline bool before(const Edge* a, const Edge* b) {
  const int64_t ka = a->key(), kb = b->key();
  return ka < kb || (ka == kb && a->order > b->order);
}

template <bool kClamp>
struct SpanEntry {
  KvddRasterSurface& surface;
  uint32_t color;
  void operator()(int32_t left, int32_t right, int32_t y) const {
    if constexpr (kClamp) {
      left = std::max(left, surface.clipLeft);
      right = std::min(right, surface.spanClipRight());
    }
    surface.spanWriter(surface, left, right, y, color);
  }
};

// Inside intervals that overlap the pending one (the runs of two edges that meet or cross on the row) are merged
// before it is written, so that the exclusive-or and blend writers reach each pixel of a row once.
template <class Span>
void emitEvenOdd(Edge* const* list, size_t count, int32_t y, const Span& span) {
  bool pending = false;
  int32_t L = 0, R = 0;
  for (size_t i = 0; i + 1 < count; i += 2) {
    const int32_t left = list[i]->spanLeft;
    const int32_t right = list[i + 1]->spanRight;
    if (left > right)
      continue;
    if (pending && left <= R) {
      L = std::min(L, left);
      R = std::max(R, right);
      continue;
    }
    if (pending)
      span(L, R, y);
    L = left;
    R = right;
    pending = true;
  }
  if (pending)
    span(L, R, y);
}

// Inside intervals that touch or overlap the pending one are merged before it is written, so that the overlapping
// parts of a self-overlapping polygon are written once per row.
template <class Span>
void emitNonZero(Edge* const* list, size_t count, int32_t y, const Span& span) {
  if (count < 2)
    return;
  int32_t w = list[0]->winding + list[1]->winding;
  int32_t L = list[0]->spanLeft;
  int32_t R = list[1]->spanRight;
  for (size_t j = 2; j < count; ++j) {
    const Edge* a = list[j - 1];
    const Edge* b = list[j];
    if (w != 0) {
      const int32_t aL = a->spanLeft;
      const int32_t bR = b->spanRight;
      if (aL >= L && aL <= R) {
        R = std::max(R, bR);
      } else if ((bR >= L && bR <= R) || (L >= aL && L <= bR) || R == bR) {
        L = std::min(L, aL);
        R = std::max(R, bR);
      } else {
        span(L, R, y);
        L = aL;
        R = bR;
      }
    }
    w += b->winding;
  }
  span(L, R, y);
}

template <class Span>
void fillRows(Edge* edges, Edge** list, size_t edgeCount, int32_t firstRow, int32_t lastRow, KvddFillRule rule,
              const Span& span) {
  // Edges by their top row, so that each row only looks at the edges that cross it.
  std::sort(list, list + edgeCount, [](const Edge* a, const Edge* b) { return a->yTop < b->yTop; });
  Edge** pending = list;
  Edge** pendingEnd = list + edgeCount;
  // The active edges live at the front of the same array, ahead of the pending ones.
  size_t active = 0;
  for (int64_t y = firstRow; y <= lastRow; ++y) {
    const int32_t row = int32_t(y);
    size_t kept = 0;
    for (size_t i = 0; i < active; ++i)
      if (row < list[i]->yBottom)
        list[kept++] = list[i];
    active = kept;
    while (pending < pendingEnd && (*pending)->yTop <= row) {
      Edge* e = *pending++;
      if (row < e->yBottom) {
        // The slot freed by the pending pointer lies at or behind `active`, so the write never overtakes.
        list[active++] = e;
      }
    }
    for (size_t i = 0; i < active; ++i)
      advanceEdge(*list[i], row);
    // Insertion sort: the order of the previous row is nearly right.
    for (size_t i = 1; i < active; ++i) {
      Edge* e = list[i];
      size_t j = i;
      while (j > 0 && before(e, list[j - 1])) {
        list[j] = list[j - 1];
        --j;
      }
      list[j] = e;
    }
    if (active == 0)
      continue;
    if (rule == KvddFillRule::kNonZero)
      emitNonZero(list, active, row, span);
    else
      emitEvenOdd(list, active, row, span);
  }
}

// The checked input of a fill: the points its counts use and the box round them.
struct PolygonSet {
  std::span<const KvddPoint> used;
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
};

// kFilled when the set has an area to fill; kOnePoint and kNoArea when its box has no width or height.
KvddFillResult measure(std::span<const KvddPoint> points, std::span<const int32_t> counts, PolygonSet& set) {
  if (points.empty() || counts.empty())
    return KvddFillResult::kNoInput;
  int64_t total = 0;
  for (int32_t count : counts) {
    if (count < 0)
      return KvddFillResult::kNoInput;
    total += count;
  }
  if (total < 2 || size_t(total) > points.size())
    return KvddFillResult::kNoInput;
  set.used = points.first(size_t(total));
  for (const KvddPoint& p : set.used) {
    set.minX = std::min(set.minX, p.x);
    set.maxX = std::max(set.maxX, p.x);
    set.minY = std::min(set.minY, p.y);
    set.maxY = std::max(set.maxY, p.y);
  }
  if (set.minX == set.maxX && set.minY == set.maxY)
    return KvddFillResult::kOnePoint;
  if (set.minX == set.maxX || set.minY == set.maxY)
    return KvddFillResult::kNoArea;
  return KvddFillResult::kFilled;
}

bool outsideOf(const PolygonSet& set, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return set.minX > right || set.maxX < left || set.minY > bottom || set.maxY < top;
}

// Builds the edges of the set and hands the inside of the rows firstRow..lastRow to the span.
template <class Span>
KvddFillResult scanRows(const PolygonSet& set, std::span<const int32_t> counts, KvddFillRule rule, int32_t firstRow,
                        int32_t lastRow, const Span& span) {
  const size_t total = set.used.size();
  KvddScratch<Edge, kStackEdges> edges;
  KvddScratch<Edge*, kStackEdges> list;
  if (!edges.reserve(total) || !list.reserve(total))
    return KvddFillResult::kNoMemory;
  size_t edgeCount = 0;
  size_t start = 0;
  for (int32_t count : counts) {
    for (int32_t i = 0; i < count; ++i) {
      const KvddPoint a = set.used[start + size_t(i)];
      const KvddPoint b = set.used[start + size_t(i + 1 < count ? i + 1 : 0)];
      Edge& e = edges.data()[edgeCount];
      if (!initEdge(e, a, b, int32_t(edgeCount)))
        return KvddFillResult::kTooLarge;
      if (e.dy != 0) {
        list.data()[edgeCount] = &e;
        ++edgeCount;
      }
    }
    start += size_t(count);
  }
  fillRows(edges.data(), list.data(), edgeCount, firstRow, lastRow, rule, span);
  return KvddFillResult::kFilled;
}

// Hands spans cut to the clip columns to a sink; spans wholly beside the clip are dropped.
struct SinkEntry {
  const KvddRect& clip;
  KvddSpanSink& sink;
  void operator()(int32_t left, int32_t right, int32_t y) const {
    left = std::max(left, clip.left);
    right = std::min(right, clip.right);
    if (left <= right)
      sink.span(left, right, y);
  }
};

}  // namespace

KvddFillResult kvddFillPolygonScanline(KvddRasterSurface& surface, std::span<const KvddPoint> points,
                                       std::span<const int32_t> counts, uint32_t color, KvddFillRule rule) {
  PolygonSet set;
  const KvddFillResult measured = measure(points, counts, set);
  if (measured == KvddFillResult::kOnePoint) {
    if (surface.insideClip(set.minX, set.minY))
      surface.pixelWriter(surface.at(set.minX, set.minY), surface.mergedColor(color));
    return measured;
  }
  if (measured == KvddFillResult::kNoArea) {
    kvddDrawLine(surface, set.minX, set.minY, set.maxX, set.maxY, color);
    return measured;
  }
  if (measured != KvddFillResult::kFilled)
    return measured;
  if (outsideOf(set, surface.clipLeft, surface.clipTop, surface.clipRight, surface.clipBottom))
    return KvddFillResult::kOutside;

  const int32_t firstRow = std::max(set.minY, surface.clipTop);
  const int32_t lastRow = std::min(set.maxY, surface.clipBottom);
  const bool inside = set.minX >= surface.clipLeft && set.maxX <= surface.clipRight && set.minY >= surface.clipTop &&
                      set.maxY <= surface.clipBottom;
  if (inside)
    return scanRows(set, counts, rule, firstRow, lastRow, SpanEntry<false>{surface, color});
  return scanRows(set, counts, rule, firstRow, lastRow, SpanEntry<true>{surface, color});
}

KvddFillResult kvddScanPolygonSpans(std::span<const KvddPoint> points, std::span<const int32_t> counts,
                                    KvddFillRule rule, const KvddRect& clip, KvddSpanSink& sink) {
  PolygonSet set;
  const KvddFillResult measured = measure(points, counts, set);
  if (measured != KvddFillResult::kFilled)
    return measured;
  if (clip.right < clip.left || clip.bottom < clip.top || outsideOf(set, clip.left, clip.top, clip.right, clip.bottom))
    return KvddFillResult::kOutside;
  return scanRows(set, counts, rule, std::max(set.minY, clip.top), std::min(set.maxY, clip.bottom),
                  SinkEntry{clip, sink});
}
