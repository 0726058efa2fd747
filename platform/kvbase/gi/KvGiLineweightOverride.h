// A drawable's override of how the lineweights of part of its geometry draw: pushed on the geometry around that
// part (KvGiGeometry::pushLineweightOverride), the innermost one applying.
#pragma once

#include "kvbase/gi/traits/KvPsPlotStyleData.h"

struct KvGiLineweightOverride {
  // Multiplies the lineweights when they become pixel widths.
  double scale = 1.0;
  // Lineweights draw as pixel widths, pixelsPerMillimetre a millimetre, whatever the zoom.
  bool toPixels = false;
  double pixelsPerMillimetre = 96.0 / 25.4;
  // The ends and joins of the wide lines drawn under the override.
  KvPsPlotStyleData::EndStyle endStyle = KvPsPlotStyleData::EndStyle::kRound;
  KvPsPlotStyleData::JoinStyle joinStyle = KvPsPlotStyleData::JoinStyle::kRound;
};
