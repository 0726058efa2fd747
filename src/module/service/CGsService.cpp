// The host's graphics-service object.
#include "kvgs/CGsService.h"

#include "kvbase/rx/KvSmartPtr.h"
#include "module/service/KvixGraphicsManager.h"

CGsService::~CGsService() = default;

// Drawing surfaces live on windows: without a window system there is no manager to make.
KvixGraphicsManager* CGsService::createGsManager(CJnView* hostView, void* window) const {
#ifdef _WIN32
  return KvixGraphicsManager::create(hostView, window);
#else
  (void)hostView;
  (void)window;
  return nullptr;
#endif
}

void CGsService::releaseGsManager(KvixGraphicsManager* manager) const {
  if (manager != nullptr) kvrxRelease(manager);
}
