// The traits of one layer as a graphics model caches them per viewport, so that a change of the layer can be told
// apart from what was drawn with it: its state flags (KvGiLayerTraitsTaker::LayerFlag), colour, plot style, line
// weight, line type, material and transparency.
#pragma once

#include <cstdint>

#include "kvbase/cm/KvCmTransparency.h"

struct KvGiLayerTraits {
  uint32_t flags = 0;             // the layer's state flags, as its setAttributes answers them
  uint32_t color = 0;             // the entity colour word (KvCmEntityColor::color)
  int32_t plotStyleNameType = 0;  // how the plot style is named; the id below counts only when named by id
  int32_t lineWeight = 0;         // KvGiLineWeight
  uintptr_t lineType = 0;         // the line type's id: its dashes are part of the recorded geometry
  uintptr_t plotStyle = 0;        // the plot style's id
  uintptr_t material = 0;         // the material's id
  KvCmTransparency transparency;

  bool operator==(const KvGiLayerTraits& other) const = default;
};
