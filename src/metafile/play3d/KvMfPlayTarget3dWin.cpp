/*
 * Forwards the player's target calls to the classic output geometry when a dynamic cast, made anew
 * in each call, finds one. For another target or null, the trait setters do nothing and the state
 * keeps its defaults. The draw context can also come from a simplifier, and polylines can also go
 * to a plain conveyor geometry.
 */
#include "metafile/play3d/KvMfPlayTarget3d.h"

#include "output/base/KvGiBaseGeometry.h"

namespace {

// The cast gives null for a null target as well as for another type, so callers need just one
// test. The const_cast lets the const queries and the setters share this helper.
KvGiBaseGeometry* outputOf(const KvGiConveyorGeometry* target) {
  return dynamic_cast<KvGiBaseGeometry*>(const_cast<KvGiConveyorGeometry*>(target));
}

}  // namespace

KvMfTargetState kvmfTargetState(const KvGiConveyorGeometry* target) {
  KvMfTargetState state;
  if (const KvGiBaseGeometry* output = outputOf(target)) {
    state.realtimeDisplay = output->isRealtimeDisplay();
    state.fastDisplay = output->isDragging();
    state.fastDraw = output->isFastDraw();
    state.highlighted = output->isHighlighted();
    state.penWidth = output->penWidth();
  }
  return state;
}

KvGiConveyorContext* kvmfTargetDrawContext(const KvGiConveyorGeometry* target) {
  // A classic output's answer is final, even when it is null; the simplifier is tried only for
  // other targets.
  if (const KvGiBaseGeometry* output = outputOf(target))
    return output->drawContext();
  if (const auto* simplifier = dynamic_cast<const KvGiGeometrySimplifier*>(target))
    return simplifier->drawContext();
  return nullptr;
}

void kvmfTargetSetEntityColor(KvGiConveyorGeometry* target, const KvCmEntityColor& color) {
  if (KvGiBaseGeometry* output = outputOf(target))
    output->setEntityColor(color);
}

void kvmfTargetSetLineWeight(KvGiConveyorGeometry* target, KvGiLineWeight lineWeight) {
  if (KvGiBaseGeometry* output = outputOf(target))
    output->setPenWidthIfLineweights(output->lineweightToPixels(lineWeight));
}

void kvmfTargetSetTransparency(KvGiConveyorGeometry* target, const KvCmTransparency& transparency) {
  if (KvGiBaseGeometry* output = outputOf(target))
    output->setTransparency(transparency);
}

void kvmfTargetDrawPolyline(KvGiConveyorGeometry* target, const KvGePoint3d* points, uint32_t count,
                            const KvCmEntityColor& color, KvGiLineWeight lineWeight) {
  // Only the classic output takes the colour and lineweight; the other branch sends bare points.
  if (KvGiBaseGeometry* output = outputOf(target))
    output->drawPolylineWithTraits(points, count, color, lineWeight);
  else if (target)
    target->polylineProc(count, points, nullptr, nullptr, kKvGiNoMarker);
}
