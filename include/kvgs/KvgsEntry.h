// The library's front door as a host that loads it at run time sees it: the types of the two exports that the host
// finds by name (their declarations are in KvgsExports.h). The entry point's messages are the dynamic linker's,
// KvRxAppMessage.
#pragma once

#include <cstdint>

using KvgsEntryPointFn = uint64_t (*)(uint32_t message);
using KvgsApiVersionFn = uint32_t (*)();
