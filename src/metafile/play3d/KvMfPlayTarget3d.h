// What the three-dimensional player asks of its target, the device's output geometry. The classic output geometries
// live in the Windows leg; elsewhere a target answers as an output that draws nothing special (no fast display
// modes, thinnest pen) and takes no traits.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"

class KvCmEntityColor;
class KvCmTransparency;
class KvGePoint3d;
class KvGiConveyorContext;
class KvGiConveyorGeometry;

struct KvMfTargetState {
  bool realtimeDisplay = false;
  bool fastDisplay = false;  // the device draws a drag
  bool fastDraw = false;
  bool highlighted = false;
  int32_t penWidth = 0;
};

KvMfTargetState kvmfTargetState(const KvGiConveyorGeometry* target);
// The target's draw context (the view whose vectorization plays), null when it has none.
KvGiConveyorContext* kvmfTargetDrawContext(const KvGiConveyorGeometry* target);
void kvmfTargetSetEntityColor(KvGiConveyorGeometry* target, const KvCmEntityColor& color);
// Applied only while the target displays lineweights.
void kvmfTargetSetLineWeight(KvGiConveyorGeometry* target, KvGiLineWeight lineWeight);
void kvmfTargetSetTransparency(KvGiConveyorGeometry* target, const KvCmTransparency& transparency);
// Draws a polyline with its own colour and lineweight, straight into the target.
void kvmfTargetDrawPolyline(KvGiConveyorGeometry* target, const KvGePoint3d* points, uint32_t count,
                            const KvCmEntityColor& color, KvGiLineWeight lineWeight);
