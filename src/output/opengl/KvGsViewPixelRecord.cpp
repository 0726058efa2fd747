/*
 * Keeps a view's background copy in step with its viewport and finds or makes the record in the
 * view's slot; a new size remakes the stores, while a changed screen rectangle or device size only
 * marks them as holding nothing.
 */
#include "output/opengl/KvGsViewPixelRecord.h"

#include "output/base/KvGiOutputQueries.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

void KvGsViewPixelRecord::fit(int32_t left, int32_t bottom, int32_t w, int32_t h, const KvGsDCRect& screenRect,
                              int32_t devW, int32_t devH) {
  // Missing stores count as a changed size, so their creation is tried again at the next viewport
  // even when w and h are equal.
  const bool same = w == width && h == height && hasStores();
  x = left;
  y = bottom;
  if (!same || screenRect != screen || devW != deviceWidth || devH != deviceHeight)
    holds = {};
  screen = screenRect;
  deviceWidth = devW;
  deviceHeight = devH;
  if (same)
    return;
  width = w;
  height = h;
  inUse = kPrimary;
  for (DibSectionRecord& store : stores) {
    if (!createDibSection32(store, w, h, nullptr))
      releaseDibSection(store);
  }
}

KvGsViewPixelRecord* kvgsViewPixelRecord(KvGsViewImpl* view, bool create) {
  auto* queries = dynamic_cast<KvGiOutputProjectionQueries*>(view);
  std::unique_ptr<KvGsViewBackgroundRecord>* slot = queries ? queries->backgroundRecordSlot() : nullptr;
  if (!slot)
    return nullptr;
  if (!*slot && create)
    *slot = std::make_unique<KvGsViewPixelRecord>();
  // A slot that already holds another kind of record gives null and is left as it is.
  return dynamic_cast<KvGsViewPixelRecord*>(slot->get());
}
