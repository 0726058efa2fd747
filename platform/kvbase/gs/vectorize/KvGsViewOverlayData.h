// The per-overlay data of a view: what the view keeps for each of the device's overlays that it shows drawables of
// (always overlay 0). Subclasses of the view keep more per overlay by substituting their own allocator.
#pragma once

#include <cstdint>

#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/gs/vectorize/KvGsOverlayDataContainer.h"

class KvGsViewOverlayData {
 public:
  virtual ~KvGsViewOverlayData() = default;
  // Told the overlay's id when the container makes the data for it.
  virtual void setOverlayId(int overlay) {}

  bool invalid = false;
  KvGsDCRect invalidRect;
};

using KvGsViewOverlayDataAllocator = KvGsOverlayDataAllocator<KvGsViewOverlayData>;

class KvGsViewOverlayDataContainer : public KvGsOverlayDataContainer<KvGsViewOverlayData> {
 public:
  // A view always has the data of overlay 0.
  KvGsViewOverlayDataContainer() { ensure(0); }

  void clearInvalidRects(uint32_t overlayMask);
  void setOverlaysInvalid(uint32_t overlayMask, bool invalid);
};
