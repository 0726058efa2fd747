// How a drawing surface decides which graphics of layouts that are not current stay in memory when another layout
// becomes current. The host's layout-cache mode chooses:
//   kNone         no layout stays cached;
//   kOnePaper     at most one paper-space layout (the one left) stays cached besides the model-space layout;
//   kWhileMemory  paper-space layouts stay cached while the free physical memory covers the estimated need of the
//                 layout that becomes current, and are dropped from the oldest on when it does not.
// The rules work on any array of layouts through an accessor, so that they are checked on plain records in tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

enum class KvLayoutCacheMode : int16_t { kNone = 0, kOnePaper = 1, kWhileMemory = 2 };

// Free physical memory in MiB; negative when it cannot be read.
using KvFreeMemoryReader = std::function<int64_t()>;
// The system's own reading (the available physical memory of the machine).
int64_t kvReadFreePhysicalMemoryMiB();

// A model links more nodes than this before the surface counts whether cached layouts are worth keeping.
constexpr int32_t kLayoutCacheLinkThreshold = 1000;
// ... and drops them when it links more than this share of its nodes.
constexpr double kLayoutCacheLinkShare = 0.7;

// The weight of a layout in the memory estimate: its views (less the sheet view of a paper-space layout), where
// views beyond the first count 0.4 each.
inline double kvLayoutWeight(int32_t numViews, bool paperSpace) {
  double w = numViews - (paperSpace ? 1 : 0);
  if (w > 1.0)
    w = (w - 1.0) * 0.4 + 1.0;
  return w;
}

// Whether the current model links so many of its nodes that cached layouts are dropped.
inline bool kvLinksCrowdOutCache(int32_t linkCount, int32_t nodeCount) {
  return linkCount > kLayoutCacheLinkThreshold && linkCount > kLayoutCacheLinkShare * nodeCount;
}

// What the policy reads of a layout. L is the layout type; the accessor answers for a non-null layout.
template <class L>
struct KvLayoutCacheAccess {
  std::function<bool(const L*)> isPaperSpace;
  // The views of the layout's helper; 0 without a helper.
  std::function<int32_t(const L*)> numViews;
  // Whether the layout has a helper whose model keeps the cache figures below.
  std::function<bool(const L*)> hasCacheModel;
  std::function<int32_t(const L*)> memoryUsedMiB;
  std::function<bool(const L*)> isSuspended;
  std::function<void(L*)> clearKeepWhenInactive;
  // Takes the entry out of the array (the array owns what it holds).
  std::function<void(std::vector<L*>&, size_t)> remove;
};

// The memory (MiB) that showing `layout` needs, estimated from the largest model among the cached layouts scaled by
// the two layouts' weights.
template <class L>
int64_t kvEstimateLayoutMemory(const std::vector<L*>& layouts, const L* layout, const KvLayoutCacheAccess<L>& a) {
  auto weight = [&](const L* l) { return l ? kvLayoutWeight(a.numViews(l), a.isPaperSpace(l)) : 0.0; };
  const double target = weight(layout);
  int64_t largest = 0;
  for (const L* cached : layouts) {
    if (!cached || !a.hasCacheModel(cached))
      continue;
    int64_t m = a.memoryUsedMiB(cached);
    const double own = weight(cached);
    if (target > 0 && cached != layout && own > 0 && own != target)
      m = static_cast<int64_t>(std::trunc(m * target / own));
    largest = std::max(largest, m);
  }
  return largest;
}

// Whether `previous` may stay cached when `next` becomes current. forbidden: the host's current document forbids
// cached layouts. Trims paper-space layouts from the array as the mode says.
template <class L>
bool kvTrimLayoutCache(std::vector<L*>& layouts, L* previous, const L* next, bool forbidden, KvLayoutCacheMode mode,
                       const KvFreeMemoryReader& freeMemory, const KvLayoutCacheAccess<L>& a) {
  if (forbidden || mode == KvLayoutCacheMode::kNone)
    return false;
  auto removeOtherPaperLayouts = [&](const std::function<bool()>& enough) {
    for (size_t i = layouts.size(); i-- > 0;) {
      L* l = layouts[i];
      if (!l || l == previous || !a.isPaperSpace(l))
        continue;
      a.remove(layouts, i);
      if (enough && enough())
        return true;
    }
    return false;
  };
  if (mode == KvLayoutCacheMode::kOnePaper && previous && a.isPaperSpace(previous))
    removeOtherPaperLayouts(nullptr);
  if (next && a.hasCacheModel(next) && a.isSuspended(next))
    return true;
  int64_t available = freeMemory ? freeMemory() : -1;
  if (available < 0)
    return false;
  const int64_t need = kvEstimateLayoutMemory(layouts, next, a);
  if (available >= need)
    return true;
  if (mode == KvLayoutCacheMode::kWhileMemory) {
    const bool covered = removeOtherPaperLayouts([&] {
      available = freeMemory();
      return available >= need;
    });
    if (covered)
      return true;
  }
  if (previous && a.hasCacheModel(previous) && a.memoryUsedMiB(previous) + available > need) {
    a.clearKeepWhenInactive(previous);
    return true;
  }
  return false;
}
