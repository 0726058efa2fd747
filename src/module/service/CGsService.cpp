// The host's graphics-service object.
#include "kvgs/CGsService.h"

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "module/service/KvixGraphicsManager.h"

CGsService::~CGsService() = default;

// Drawing surfaces live on windows: without a window system there is no manager to make.
IKvixGraphicsManager* CGsService::createGsManager(CJnView* hostView, void* window) const {
#ifdef _WIN32
  return KvixGraphicsManager::create(hostView, window);
#else
  (void)hostView;
  (void)window;
  return nullptr;
#endif
}

void CGsService::releaseGsManager(IKvixGraphicsManager* manager) const {
#ifdef _WIN32
  if (manager != nullptr) kvrxRelease(KvixGraphicsManager::of(manager));
#else
  (void)manager;
#endif
}
