// Places rectangles into a fixed bin by stacking horizontal shelves from the top down: a shelf is a band as high
// as its highest rectangle, filled from left to right; a rectangle that fits no shelf opens a new one below the
// last. Rectangles may be turned by a quarter when that fits a shelf better, unless the packer is told never to.
//
// Convention of a placement result: x is the rectangle's right edge (the shelf's fill position after it), so the
// rectangle covers columns x - width to x - 1 and rows y to y + height - 1. The empty result is all zeros.
#pragma once

#include <cstdint>

#include "util/KvVector.h"

struct KvTrAtlasShelf {
  int32_t x;       // fill position: the right end of the last rectangle placed
  int32_t startY;  // the shelf's top
  int32_t height;  // the highest rectangle placed so far, or the height it was opened with
};

struct KvTrAtlasRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;

  bool isEmpty() const { return x == 0 && y == 0 && width == 0 && height == 0; }
  int32_t left() const { return x - width; }
};

// How insertAtlasRect picks an existing shelf for a rectangle w x h, of those it fits.
enum class KvTrAtlasShelfRule : int32_t {
  kLastShelf = 0,
  kFirstFit = 1,
  kSmallestArea = 2,  // least free area (bin width - x) x shelf height
  kLargestArea = 3,
  kBestHeightFit = 4,  // least shelf height above h
  kBestWidthFit = 5,   // least room left to the right after the rectangle
  kMostRoomRight = 6,
  kNewShelf = 7,  // any other value as well: no existing shelf
};

struct KvTrAtlasShelfPacker {
  int32_t binWidth = 0;
  int32_t binHeight = 0;
  int32_t currentY = 0;
  KvVector<KvTrAtlasShelf> shelves;
  // False keeps every rectangle upright (width along x), for contents that must not be turned.
  bool allowTurns = true;
};

// Sets the bin, drops every shelf and opens a first shelf of height 0 at the top.
void initAtlasShelfPacker(KvTrAtlasShelfPacker& packer, int32_t width, int32_t height);
void openAtlasShelf(KvTrAtlasShelfPacker& packer, int32_t height);
// Puts the rectangle at the end of the shelf (which may grow); empty when it fits in neither orientation.
KvTrAtlasRect placeOnAtlasShelf(KvTrAtlasShelfPacker& packer, KvTrAtlasShelf& shelf, int32_t width, int32_t height);
// Places the rectangle by the rule, or answers the empty result and leaves the packer unchanged when the bin has
// no room.
KvTrAtlasRect insertAtlasRect(KvTrAtlasShelfPacker& packer, int32_t width, int32_t height, KvTrAtlasShelfRule rule);
