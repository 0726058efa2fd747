// The clip stack of the software render. A rectangle clip only narrows the surface's clip rectangle. A polygon clip
// narrows it to the bounding box of the region (the polygons' inside by the even-odd rule, within the current clip);
// when the region is not that box itself, the pixels under the box are saved at the push, drawing goes on unclipped
// inside the box, and the pop puts the saved pixels back wherever the region's mask is clear. Each pushed polygon
// clip keeps its own saved pixels, so nested clips are undone at their own level.
#include "pixels/raster/KvddSelfDrawRender.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "pixels/raster/KvddRasterFill.h"

namespace {

// The region of a set of polygons within a clip rectangle, one byte per pixel of the rectangle; a pixel belongs to
// it when its centre lies inside by the even-odd rule.
struct Region {
  KvddRect area;
  std::vector<uint8_t> inside;
  KvddRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  int64_t count = 0;

  bool empty() const { return count == 0; }
  bool isBox() const { return count == (int64_t(box.right) - box.left + 1) * (int64_t(box.bottom) - box.top + 1); }
  uint8_t at(int32_t x, int32_t y) const {
    const int64_t w = int64_t(area.right) - area.left + 1;
    return inside[size_t((int64_t(y) - area.top) * w + (int64_t(x) - area.left))];
  }
};

Region buildRegion(const KvddRect& area, std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  Region region;
  region.area = area;
  const int64_t w = int64_t(area.right) - area.left + 1;
  const int64_t h = int64_t(area.bottom) - area.top + 1;
  region.inside.assign(size_t(w * h), 0);
  std::vector<double> crossings;
  for (int64_t row = 0; row < h; ++row) {
    const double yc = double(area.top + row) + 0.5;
    crossings.clear();
    size_t start = 0;
    for (int32_t count : counts) {
      if (count < 0 || size_t(count) > points.size() - start)
        break;
      for (int32_t i = 0; i < count; ++i) {
        const KvddPoint a = points[start + size_t(i)];
        const KvddPoint b = points[start + size_t(i + 1 < count ? i + 1 : 0)];
        if ((a.y <= yc) != (b.y <= yc))
          crossings.push_back(a.x + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
      }
      start += size_t(count);
    }
    std::sort(crossings.begin(), crossings.end());
    uint8_t* line = region.inside.data() + row * w;
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Pixels whose centre x + 0.5 lies in [from, to).
      const double from = std::max(crossings[i] - 0.5, double(area.left));
      const double to = std::min(crossings[i + 1] - 0.5, double(area.right) + 1);
      const int64_t first = int64_t(std::ceil(from));
      const int64_t last = int64_t(std::ceil(to)) - 1;
      for (int64_t x = first; x <= last; ++x) {
        line[x - area.left] = 1;
        ++region.count;
      }
      if (first <= last) {
        region.box.left = std::min(region.box.left, int32_t(first));
        region.box.right = std::max(region.box.right, int32_t(last));
        region.box.top = std::min(region.box.top, int32_t(area.top + row));
        region.box.bottom = std::max(region.box.bottom, int32_t(area.top + row));
      }
    }
  }
  return region;
}

KvddRect currentClip(const KvddRasterSurface& s) { return {s.clipLeft, s.clipTop, s.clipRight, s.clipBottom}; }

}  // namespace

void KvddSelfDrawRender::pushClipRect(double left, double top, double right, double bottom) {
  if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) {
    pushNothing();
    return;
  }
  // Far edges only need to stay beyond the surface; rounding them unclamped would wrap them onto it.
  auto edge = [](double v) { return kvddRound(std::clamp(v, -kKvddIntegerReach, kKvddIntegerReach)); };
  pushClipRect(edge(left), edge(top), edge(right), edge(bottom));
}

void KvddSelfDrawRender::pushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  KvddRasterSurface& s = *surface_;
  const KvddRect narrowed{std::max(s.clipLeft, left), std::max(s.clipTop, top), std::min(s.clipRight, right),
                          std::min(s.clipBottom, bottom)};
  if (narrowed.left > narrowed.right || narrowed.top > narrowed.bottom) {
    // A rectangle that misses the current clip lets nothing through (the surface's own rule would open the whole
    // surface instead).
    pushNothing();
    return;
  }
  clipStack_.push_back({currentClip(s), {}, {}, {}, false});
  kvddSetClipRect(s, narrowed);
}

void KvddSelfDrawRender::pushNothing() {
  flushLines();
  // The clip shrinks to one pixel whose saved value returns at the pop, so that nothing drawn meanwhile remains.
  KvddRasterSurface& s = *surface_;
  ClipEntry entry{currentClip(s), {s.clipLeft, s.clipTop, s.clipLeft, s.clipTop}, {}, {}, true};
  if (s.width > 0 && s.height > 0) {
    entry.savedPixels.push_back(*s.at(s.clipLeft, s.clipTop));
    entry.mask.push_back(0);
  } else {
    entry.composite = false;
  }
  const KvddRect box = entry.box;
  clipStack_.push_back(std::move(entry));
  kvddSetClipRect(s, box);
}

void KvddSelfDrawRender::pushClipPolygons(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  // Each polygon is cut to a box a little beyond the current clip before it is rounded: that keeps the even-odd
  // inside of every pixel in the clip, and far vertices can neither wrap nor bend the edges that cross the surface.
  // Edges to a NaN or infinite vertex have no crossing and fall out.
  const KvddRasterSurface& s = *surface_;
  const KvddClipBox box{s.clipLeftD - 2, s.clipTopD - 2, s.clipRightD + 2, s.clipBottomD + 2};
  std::vector<KvddPoint> rounded;
  std::vector<int32_t> clippedCounts;
  kvddClipPolygonsToBox(box, points, counts, rounded, clippedCounts);
  pushClipPolygons(std::span<const KvddPoint>(rounded), clippedCounts);
}

void KvddSelfDrawRender::pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  flushLines();
  KvddRasterSurface& s = *surface_;
  ClipEntry entry{currentClip(s), {}, {}, {}, false};
  if (s.width <= 0 || s.height <= 0) {
    clipStack_.push_back(std::move(entry));
    return;
  }
  const Region region = buildRegion(entry.previous, points, counts);
  if (region.empty()) {
    pushNothing();
    return;
  }
  if (region.isBox()) {
    clipStack_.push_back(std::move(entry));
    kvddSetClipRect(s, region.box);
    return;
  }
  entry.box = region.box;
  entry.composite = true;
  const int32_t w = entry.box.right - entry.box.left + 1;
  const int32_t h = entry.box.bottom - entry.box.top + 1;
  entry.savedPixels.resize(size_t(w) * size_t(h));
  entry.mask.resize(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* row = s.at(entry.box.left, entry.box.top + y);
    std::copy(row, row + w, entry.savedPixels.begin() + ptrdiff_t(y) * w);
    for (int32_t x = 0; x < w; ++x)
      entry.mask[size_t(y) * size_t(w) + size_t(x)] = region.at(entry.box.left + x, entry.box.top + y);
  }
  const KvddRect box = entry.box;
  clipStack_.push_back(std::move(entry));
  kvddSetClipRect(s, box);
}

void KvddSelfDrawRender::restoreOutside(const ClipEntry& entry) {
  flushLines();
  const int32_t w = entry.box.right - entry.box.left + 1;
  const int32_t h = entry.box.bottom - entry.box.top + 1;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = surface_->at(entry.box.left, entry.box.top + y);
    const uint32_t* saved = entry.savedPixels.data() + ptrdiff_t(y) * w;
    const uint8_t* mask = entry.mask.data() + ptrdiff_t(y) * w;
    for (int32_t x = 0; x < w; ++x)
      if (!mask[x])
        row[x] = saved[x];
  }
}

void KvddSelfDrawRender::popClip() {
  if (clipStack_.empty())
    return;
  const ClipEntry& top = clipStack_.back();
  if (top.composite)
    restoreOutside(top);
  const KvddRect previous = top.previous;
  clipStack_.pop_back();
  kvddSetClipRect(*surface_, previous);
}

void KvddSelfDrawRender::popClipAll() {
  // Pending polygon clips are finished as their pops would have finished them, innermost first.
  for (auto entry = clipStack_.rbegin(); entry != clipStack_.rend(); ++entry)
    if (entry->composite)
      restoreOutside(*entry);
  clipStack_.clear();
  kvddSetClipRect(*surface_, nullptr);
}
