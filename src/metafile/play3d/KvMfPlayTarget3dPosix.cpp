/*
 * Answers the player's target calls without the classic output type: the state stays at its
 * defaults, trait calls do nothing, and only a geometry simplifier yields a draw context.
 */
#include "metafile/play3d/KvMfPlayTarget3d.h"

#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"

KvMfTargetState kvmfTargetState(const KvGiConveyorGeometry*) { return {}; }

KvGiConveyorContext* kvmfTargetDrawContext(const KvGiConveyorGeometry* target) {
  const auto* simplifier = dynamic_cast<const KvGiGeometrySimplifier*>(target);
  return simplifier ? simplifier->drawContext() : nullptr;
}

void kvmfTargetSetEntityColor(KvGiConveyorGeometry*, const KvCmEntityColor&) {}
void kvmfTargetSetLineWeight(KvGiConveyorGeometry*, KvGiLineWeight) {}
void kvmfTargetSetTransparency(KvGiConveyorGeometry*, const KvCmTransparency&) {}

// Colour and lineweight are dropped here, and a null target draws nothing.
void kvmfTargetDrawPolyline(KvGiConveyorGeometry* target, const KvGePoint3d* points, uint32_t count,
                            const KvCmEntityColor&, KvGiLineWeight) {
  if (target)
    target->polylineProc(count, points, nullptr, nullptr, kKvGiNoMarker);
}
