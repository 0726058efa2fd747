// Members of the base library's graphics-manager and graphics-kernel classes that this library defines and exports
// for the kernels it embeds. The use counting is not kept: the kernels live as long as their module.
#include "kvbase/gs/KvGsGraphicsKernel.h"
#include "kvbase/gs/KvGsManager.h"
#include "kvgs/KvgsExport.h"
#include "module/entry/KvGsModuleEx.h"
#include "module/entry/KvModuleObjects.h"

// The classic module's self-draw kernel, whatever the descriptor asks; null before the library is loaded.
KVGS_API KvGsGraphicsKernel* KvGsManager::acquireGraphicsKernel(const KvGsKernelDescriptor&) {
  return kvgsIsLoaded() ? &classicModule()->selfDrawKernel() : nullptr;
}

KVGS_API void KvGsManager::releaseGraphicsKernel(KvGsGraphicsKernel*) {}

KVGS_API void* KvGsManager::getConfig() { return nullptr; }

KVGS_API void KvGsGraphicsKernel::addRef() {}

KVGS_API bool KvGsGraphicsKernel::delRef() { return false; }
