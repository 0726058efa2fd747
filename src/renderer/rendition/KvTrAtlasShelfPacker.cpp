// The shelf packer's fit test, turning rule and shelf choice.
#include "renderer/rendition/KvTrAtlasShelfPacker.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

bool isLast(const KvTrAtlasShelfPacker& packer, const KvTrAtlasShelf& shelf) {
  return &shelf == &packer.shelves[packer.shelves.size() - 1];
}

bool fits(const KvTrAtlasShelfPacker& packer, const KvTrAtlasShelf& shelf, int32_t w, int32_t h, bool mayGrow) {
  const int64_t available = mayGrow ? packer.binHeight - shelf.startY : shelf.height;
  const bool upright = int64_t(shelf.x) + w <= packer.binWidth && h <= available;
  if (!packer.allowTurns)
    return upright;
  const bool turned = int64_t(shelf.x) + h <= packer.binWidth && w <= available;
  return upright || turned;
}

// Lays a long rectangle flat when it is too long for the rest of the shelf or can stand within it, and a tall one
// flat when it is taller than the shelf and the rest of the shelf takes it lying down.
void applyTurningRule(const KvTrAtlasShelfPacker& packer, const KvTrAtlasShelf& shelf, int32_t& w, int32_t& h) {
  if (!packer.allowTurns)
    return;
  const int64_t room = int64_t(packer.binWidth) - shelf.x;
  const bool turn = (w > h && (w > room || w < shelf.height)) || (w < h && h > shelf.height && h <= room);
  if (turn)
    std::swap(w, h);
}

// The measure of a shelf under a rule; a smaller one is better.
int64_t measure(const KvTrAtlasShelfPacker& packer, const KvTrAtlasShelf& shelf, int32_t w, int32_t h,
                KvTrAtlasShelfRule rule) {
  const int64_t room = int64_t(packer.binWidth) - shelf.x;
  switch (rule) {
    case KvTrAtlasShelfRule::kSmallestArea:
      return static_cast<uint32_t>(room * shelf.height);
    case KvTrAtlasShelfRule::kLargestArea:
      return -static_cast<int64_t>(static_cast<int32_t>(room * shelf.height));
    case KvTrAtlasShelfRule::kBestHeightFit:
      return std::max<int64_t>(shelf.height - h, 0);
    case KvTrAtlasShelfRule::kBestWidthFit:
      return room - w;
    default:
      return -(room - w);
  }
}

// The measure before any shelf: a shelf must beat it to be chosen.
int64_t startMeasure(KvTrAtlasShelfRule rule) {
  switch (rule) {
    case KvTrAtlasShelfRule::kLargestArea:
    case KvTrAtlasShelfRule::kMostRoomRight:
      return 1;  // the largest value starts from -1
    case KvTrAtlasShelfRule::kBestHeightFit:
      return 0x7FFFFFFF;
    default:
      return INT64_MAX;
  }
}

KvTrAtlasShelf* chooseShelf(KvTrAtlasShelfPacker& packer, int32_t& w, int32_t& h, KvTrAtlasShelfRule rule) {
  const int32_t count = packer.shelves.size();
  switch (rule) {
    case KvTrAtlasShelfRule::kLastShelf: {
      KvTrAtlasShelf& last = packer.shelves[count - 1];
      return fits(packer, last, w, h, true) ? &last : nullptr;
    }
    case KvTrAtlasShelfRule::kFirstFit:
      for (KvTrAtlasShelf& shelf : packer.shelves) {
        if (fits(packer, shelf, w, h, isLast(packer, shelf)))
          return &shelf;
      }
      return nullptr;
    case KvTrAtlasShelfRule::kSmallestArea:
    case KvTrAtlasShelfRule::kLargestArea:
    case KvTrAtlasShelfRule::kBestHeightFit:
    case KvTrAtlasShelfRule::kBestWidthFit:
    case KvTrAtlasShelfRule::kMostRoomRight: {
      KvTrAtlasShelf* best = nullptr;
      int64_t bestMeasure = startMeasure(rule);
      // The turn made against one shelf carries on to the next, as the walk has always done.
      for (KvTrAtlasShelf& shelf : packer.shelves) {
        applyTurningRule(packer, shelf, w, h);
        if (!fits(packer, shelf, w, h, isLast(packer, shelf)))
          continue;
        const int64_t m = measure(packer, shelf, w, h, rule);
        if (m < bestMeasure) {
          bestMeasure = m;
          best = &shelf;
        }
      }
      return best;
    }
    default:
      return nullptr;
  }
}

}  // namespace

void initAtlasShelfPacker(KvTrAtlasShelfPacker& packer, int32_t width, int32_t height) {
  packer.binWidth = width;
  packer.binHeight = height;
  packer.currentY = 0;
  packer.shelves.clear();
  openAtlasShelf(packer, 0);
}

void openAtlasShelf(KvTrAtlasShelfPacker& packer, int32_t height) {
  if (!packer.shelves.isEmpty())
    packer.currentY += packer.shelves[packer.shelves.size() - 1].height;
  packer.shelves.append({0, packer.currentY, height});
}

KvTrAtlasRect placeOnAtlasShelf(KvTrAtlasShelfPacker& packer, KvTrAtlasShelf& shelf, int32_t width, int32_t height) {
  if (!fits(packer, shelf, width, height, true))
    return {};
  applyTurningRule(packer, shelf, width, height);
  shelf.x += width;
  shelf.height = std::max(shelf.height, height);
  return {shelf.x, shelf.startY, width, height};
}

KvTrAtlasRect insertAtlasRect(KvTrAtlasShelfPacker& packer, int32_t width, int32_t height, KvTrAtlasShelfRule rule) {
  if (width < 0 || height < 0 || packer.shelves.isEmpty())
    return {};
  int32_t w = width;
  int32_t h = height;
  if (KvTrAtlasShelf* shelf = chooseShelf(packer, w, h, rule))
    return placeOnAtlasShelf(packer, *shelf, w, h);
  // A new shelf, with the long side horizontal when that fits the bin's width.
  if (packer.allowTurns && w < h && h <= packer.binWidth)
    std::swap(w, h);
  const KvTrAtlasShelf& last = packer.shelves[packer.shelves.size() - 1];
  if (int64_t(last.startY) + last.height + h > packer.binHeight || w > packer.binWidth)
    return {};
  openAtlasShelf(packer, h);
  return placeOnAtlasShelf(packer, packer.shelves[packer.shelves.size() - 1], w, h);
}
