// Exported functions through which the host changes how the views of a device draw.
#pragma once

#include "kvgs/KvgsExport.h"

class KvGsDevice;

extern "C" {
// Shows line weights in every view of a classic device (on: each view maps line weights through the table of the
// host's line-weight display scale) or draws every line one pixel wide (off). Any other device, a null device and a
// host without settings are left alone.
KVGS_API void kvgsSetLineWeightDisplay(KvGsDevice* device, bool on);
}

// The export's type, for a host that finds it by name in the loaded library.
using KvgsSetLineWeightDisplayFn = void (*)(KvGsDevice* device, bool on);
