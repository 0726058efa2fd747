/*
 * Hands an owner-drawn object with its placement to the output, and decides whether a pick may
 * reach it.
 */
#include "metafile/record2d/KvMfOwnerDrawRecord2d.h"

#include "pixels/render/KvddPixelOutput2d.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/select/KvMfGeoRecordSelector.h"

void KvMfeOwnerDrawRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  KvddPixelOutput2d* output = player.output();
  if (!output || output->refusesRaster() || !object)
    return;
  // Without transforms the placement goes out as stored, even when it is not marked as device
  // space.
  if (deviceSpace || !player.transforms()) {
    output->drawOwnerDraw(object, origin, widthEdge, heightEdge, deviceAligned);
    return;
  }
  const KvGeMatrix3d& block = player.transforms()->firstLevelModelMatrix;
  output->drawOwnerDraw(object, block * origin, block * widthEdge, block * heightEdge, deviceAligned);
}

int32_t KvMfeOwnerDrawRecord2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  const bool area = (selector.selectionOptions() & uint32_t(KvGsSelectOption::kAreaSelection)) != 0;
  // With OLEFRAME at 0 this never applies; otherwise a pick with a processor and no area selection
  // still goes on to the base class.
  if ((!selector.processor() || area) && selector.oleFrame() != 0)
    return KvMfGeoRecordSelectorOpt2d::kNotGeometry;
  return KvMfGeoRecord2d::select(selector);
}
