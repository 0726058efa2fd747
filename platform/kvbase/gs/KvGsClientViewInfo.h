// What the host tells a view about itself when the view is made: its viewport number and window number, the
// database object that holds its viewport, and the host's flags for it.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"

struct KvGsClientViewInfo {
  // Host flags of a view.
  enum ViewportFlags : uint32_t {
    kDependentViewport = 0x1,  // shows a viewport of a paper sheet
    kDependentGeometry = 0x2,  // its geometry depends on another view's
    kHelperView = 0x4,         // a helper view of a layout (the paper sheet's overall view)
  };

  int32_t viewportId = -1;  // the viewport's number in the graphics system; -1 none
  int16_t windowNumber = 0;
  KvGiObjectId viewportObjectId = nullptr;  // the database object of the viewport; null none
  uint32_t viewportFlags = 0;
};
