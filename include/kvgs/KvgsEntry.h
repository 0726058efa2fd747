// The library's front door as a host that loads it at run time sees it: the entry point's messages and the types
// of the two exports that the host finds by name (their declarations are in KvgsExports.h).
#pragma once

#include <cstdint>

// The messages of the entry point. Every other value is ignored and answered with 0.
enum class KvgsEntryMessage : uint32_t {
  kLoad = 1,    // register the runtime classes and the services, hand the host its graphics service
  kUnload = 2,  // take the service back and remove everything that the load registered
};

// The entry point's type, for hosts that find it by name in the loaded library.
using KvgsEntryPointFn = uint64_t (*)(uint32_t message);
using KvgsApiVersionFn = uint32_t (*)();
