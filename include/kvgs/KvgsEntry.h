// The library's front door: the entry point that the host's dynamic linker calls at load and at unload, and the
// interface-version question that it passes on to the drawing-database library.
#pragma once

#include <cstdint>

#include "kvgs/KvgsExport.h"

// The messages of the entry point. Every other value is ignored and answered with 0.
enum class KvgsEntryMessage : uint32_t {
  kLoad = 1,    // register the runtime classes and the services, hand the host its graphics service
  kUnload = 2,  // take the service back and remove everything that the load registered
};

// The entry point's type, for hosts that find it by name in the loaded library.
using KvgsEntryPointFn = uint64_t (*)(uint32_t message);
using KvgsApiVersionFn = uint32_t (*)();

extern "C" {
// Always answers 0. A second load without an unload in between, and an unload without a load, change nothing.
KVGS_API uint64_t kvrxEntryPoint(uint32_t message);
// The drawing-database library's interface version.
KVGS_API uint32_t kvrxGetApiVersion();
}
