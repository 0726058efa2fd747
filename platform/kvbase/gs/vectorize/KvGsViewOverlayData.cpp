/*
 * Applies one change to the per-overlay records a mask selects, emptying their invalid rectangles
 * or setting their invalid flags, each independently.
 */
#include "kvbase/gs/vectorize/KvGsViewOverlayData.h"

void KvGsViewOverlayDataContainer::clearInvalidRects(uint32_t overlayMask) {
  forEach(overlayMask, [](int, KvGsViewOverlayData& data) { data.invalidRect.setNull(); });
}

void KvGsViewOverlayDataContainer::setOverlaysInvalid(uint32_t overlayMask, bool invalid) {
  forEach(overlayMask, [invalid](int, KvGsViewOverlayData& data) { data.invalid = invalid; });
}
