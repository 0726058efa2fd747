// The host's graphics-service object makes and releases the graphics managers of the host's windows.
#include "kvgs/CGsService.h"

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "module/service/KvixGraphicsManager.h"

IKvixGraphicsManager* CGsService::createGsManager(CJnView* hostView, void* window) const {
  return KvixGraphicsManager::create(hostView, window);
}

void CGsService::releaseGsManager(IKvixGraphicsManager* manager) const {
  if (manager != nullptr)
    kvrxRelease(KvixGraphicsManager::of(manager));
}
