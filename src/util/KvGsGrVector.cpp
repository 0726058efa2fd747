// Drawing the temporary vectors.
#include "util/KvGsGrVector.h"

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"

namespace {

// The host's background colour, 0x00BBGGRR; black when the host keeps no display colours.
uint32_t hostBackgroundColor() {
  const CJnDisplayColors* colors = CJnSystem::instance()->displayColors();
  // Without display colours the fallback is 0, which reads as black.
  return colors ? colors->backgroundColor(static_cast<int32_t>(CJnColorElement::kModelSpace)) : 0;
}

}  // namespace

bool KvGsGrVector::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (!worldDraw)
    return false;
  KvGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  // The colour is set once, ahead of the loop, because traits apply to the geometry drawn after
  // them. The host's background is asked for at every draw, so a changed one shows at the next
  // draw.
  if (m_colorIndex != kHostColor)
    traits.setColor(m_colorIndex);
  else
    traits.setTrueColor(KvCmEntityColor::fromHostColor(hostBackgroundColor()));
  KvGiWorldGeometry& geometry = worldDraw->geometry();
  for (const KvGsGrVectorSegment& segment : m_segments) {
    const KvGePoint3d points[2] = {segment.start, segment.end};
    // Each segment is its own polyline, so loose segments are never joined; an empty list draws
    // nothing and still answers true.
    geometry.polyline(2, points, nullptr, kKvGiNoMarker);
  }
  return true;
}
