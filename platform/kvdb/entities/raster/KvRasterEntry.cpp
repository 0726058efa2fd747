// The entry point of the raster module: the load message registers its service object, the unload message takes
// it back out.
#include <cstdint>

#include "KvRasterDecoder.h"

namespace {

enum class KvRasterEntryMessage : uint32_t { kLoad = 1, kUnload = 2 };

}  // namespace

extern "C" __declspec(dllexport) uint64_t kvrxEntryPoint(uint32_t message) {
  switch (static_cast<KvRasterEntryMessage>(message)) {
    case KvRasterEntryMessage::kLoad:
      kvRasterRegisterServices();
      break;
    case KvRasterEntryMessage::kUnload:
      kvRasterUnregisterServices();
      break;
  }
  return 0;
}
