// The background copy that an OpenGL window keeps of one view: the view's pixels as its last full redraw left them,
// before the transients of its after pass were drawn, read back from GL into 32-bit DIB sections. A redraw of the
// transients alone draws the copy back in place of the view's drawables. The OpenGL geometry makes and sizes the
// record at each viewport; the view owns it and frees it with itself.
//
// Two stores: the primary holds the background. While the device's backup bracket is open (a drag), the first
// restore copies it into the secondary, which saves and restores use from then on, so that the picture from before
// the drag stays in the primary; closing the bracket makes the secondary's picture the primary's.
#pragma once

#include <array>
#include <cstdint>

#include "output/base/KvGiOutputQueries.h"
#include "pixels/win32/DibSections.h"
#include "kvbase/gs/KvGsDCRect.h"

class KvGsViewImpl;

struct KvGsViewPixelRecord final : KvGsViewBackgroundRecord {
  enum Store : int32_t { kPrimary = 0, kSecondary = 1 };

  // The GL viewport of the view, pixels from the device's lower left.
  int32_t x = 0, y = 0, width = 0, height = 0;
  // The view's screen rectangle (device pixels, rows from the top) and the device's size when the copy was sized:
  // a view that moved or a device that changed size no longer matches its copy.
  KvGsDCRect screen;
  int32_t deviceWidth = 0, deviceHeight = 0;
  std::array<DibSectionRecord, 2> stores;
  // Whether each store holds a picture of the view.
  std::array<bool, 2> holds{};
  Store inUse = kPrimary;

  bool hasStores() const { return stores[kPrimary].bits && stores[kSecondary].bits; }
  uint32_t* pixels(Store store) const { return static_cast<uint32_t*>(stores[store].bits); }
  size_t byteSize() const { return size_t(width) * size_t(height) * 4; }
  // Sizes both stores to the viewport; a copy of another size is forgotten.
  void fit(int32_t left, int32_t bottom, int32_t w, int32_t h, const KvGsDCRect& screenRect, int32_t devW,
           int32_t devH);
};

// The record the view keeps, or null; with create, one is made for a view that keeps a slot for it.
KvGsViewPixelRecord* kvgsViewPixelRecord(KvGsViewImpl* view, bool create = false);
