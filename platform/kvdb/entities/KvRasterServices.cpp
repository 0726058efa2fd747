#include "kvdb/entities/KvRasterServices.h"

#include <mutex>

#include "kvbase/rx/KvRxRegistry.h"

KVRX_DEFINE_MEMBERS(KvRasterServices, KvRxObject, nullptr)

namespace {

KvRasterServices* registered() {
  return kvrxCast<KvRasterServices>(kvrxSysRegistry()->at(kKvRasterServicesKey));
}

}  // namespace

KvRasterServices* kvRasterServices() {
  if (KvRasterServices* services = registered())
    return services;
  // One attempt per process: a module that failed to load once is not looked for on every image.
  static std::once_flag attempt;
  std::call_once(attempt, [] { kvrxDynamicLinkerLoadAppEx(kKvRasterModuleName, true, 2); });
  return registered();
}
