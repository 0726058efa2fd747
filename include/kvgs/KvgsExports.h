// The library's two exported functions of its front door. A host that links the drawing-database library does not
// include this header: that library answers kvrxGetApiVersion under the same name with C++ linkage.
#pragma once

#include <cstdint>

#include "kvgs/KvgsEntry.h"
#include "kvgs/KvgsExport.h"

extern "C" {
// Always answers 0. A second load without an unload in between, and an unload without a load, change nothing.
KVGS_API uint64_t kvrxEntryPoint(uint32_t message);
// The drawing-database library's interface version.
KVGS_API uint32_t kvrxGetApiVersion();
}
