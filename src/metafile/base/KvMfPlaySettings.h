// The host settings that cached records read while they play. The view takes them from the host once per update and
// hands them to its metafilers, so that records playing on a regeneration worker read a value of their own update
// instead of the host's singletons. The defaults are what records use when the host gives nothing.
#pragma once

#include <cstdint>

#include "kvbase/cm/KvCmEntityColor.h"

struct KvMfPlaySettings {
  KvCmEntityColor gripColor = KvCmEntityColor::fromIndex(251);
  KvCmEntityColor highlightFrameColor = KvCmEntityColor::fromIndex(34);
  // Half the side of a grip box, in pixels; grips are drawn as circles of 0.8 times it.
  int32_t gripSize = 5;
  // Highlighted fills and images keep their highlight.
  bool highlightWhileFilling = false;
  // Slanted TrueType text may stay a device font.
  bool obliqueDeviceText = false;
};
