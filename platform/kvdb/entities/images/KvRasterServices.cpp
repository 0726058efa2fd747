#include "kvdb/entities/images/KvRasterServices.h"

#include <mutex>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxRegistry.h"
#ifdef _WIN32
#include "kvbase/rx/KvRxDynamicLinker.h"
#endif

KVRX_DEFINE_MEMBERS(KvRasterServices, KvRxObject, nullptr)

namespace {

KvRasterServices* registered() { return kvrxCast<KvRasterServices>(kvrxSysRegistry()->at(kKvRasterServicesKey)); }

// Loads the module, whose load message registers its services. Only the Windows leg has a dynamic linker; native
// programs register the services themselves.
void loadModule() {
#ifdef _WIN32
  try {
    kvrxDynamicLinkerLoadAppEx(kKvRasterModuleName);
  } catch (const KvError&) {
    // A module whose start fails offers no services; images then show their outlines.
  }
#endif
}

}  // namespace

KvRasterServices* kvRasterServices() {
  if (KvRasterServices* services = registered())
    return services;
  // One attempt per process: a module that failed to load once is not looked for again on every image.
  static std::once_flag attempt;
  std::call_once(attempt, loadModule);
  return registered();
}
