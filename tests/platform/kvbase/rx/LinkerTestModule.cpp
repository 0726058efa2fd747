// A runtime extension module for the dynamic-linker test. Its entry point leaves the message it received and the
// loading module it saw in the system registry (as variants, whose code lives in the base library and so outlives
// this library), and fails its load when the registry holds "LinkerTestModule.fail".
#include <cstdint>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/KvRxVariant.h"

namespace {

void record(const wchar_t* key, KvRxVariantPtr value) { kvrxRelease(kvrxSysRegistry()->putAt(key, value.detach())); }

}  // namespace

extern "C" __declspec(dllexport) uint64_t kvrxEntryPoint(uint32_t message) {
  record(L"LinkerTestModule.message", makeInt32Variant(int32_t(message)));
  record(L"LinkerTestModule.loading", makeInt64Variant(reinterpret_cast<intptr_t>(kvrxLoadingModule())));
  if (message == 1 && kvrxSysRegistry()->at(L"LinkerTestModule.fail"))
    throw KvError(Kvix::eInvalidContext, "start-up refused");
  return 0;
}
