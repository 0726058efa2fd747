// The entry point: load and unload of the library's module objects and of the host's graphics service.
#include "kvgs/KvgsExports.h"

#include <atomic>
#include <memory>

#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/CGsService.h"
#include "module/entry/GLES2Module.h"
#include "module/entry/KvEntryState.h"
#include "module/entry/KvModuleObjects.h"

namespace {

// The host sends its messages on its user-interface thread; the flag is atomic only because exports may ask for
// it from other threads.
std::atomic<bool> gLoaded{false};
KvRxModule* gLoadingModule = nullptr;
// The service this library put into the host's slot; only that one is deleted at the unload.
CGsService* gInstalledService = nullptr;

void load() {
  gLoadingModule = kvrxLoadingModule();
  KvGsModuleEx* classic = classicModule();
  classic->setLoadingModule(gLoadingModule);
  classic->initApp();
  GLES2Module* shader = gles2Module();
  shader->setLoadingModule(gLoadingModule);
  shader->initApp();
  // The host holds the service until the unload; the module remembers only which one it made.
  gInstalledService = std::make_unique<CGsService>().release();
  CJnSystem::instance()->setGraphicsService(gInstalledService);
  gLoaded = true;
}

void unload() {
  gLoaded = false;
  CJnSystem* host = CJnSystem::instance();
  // A service that somebody else put into the slot is theirs: it stays, and is not deleted.
  if (gInstalledService && host->graphicsService() == gInstalledService) {
    std::unique_ptr<CGsService> service(gInstalledService);
    host->setGraphicsService(nullptr);
  }
  gInstalledService = nullptr;
  gles2Module()->uninitApp();
  classicModule()->uninitApp();
  gles2Module()->setLoadingModule(nullptr);
  classicModule()->setLoadingModule(nullptr);
  gLoadingModule = nullptr;
}

}  // namespace

KvRxModule* kvgsRecordedLoadingModule() { return gLoadingModule; }

bool kvgsIsLoaded() { return gLoaded; }

uint64_t kvrxEntryPoint(uint32_t message) {
  switch (static_cast<KvRxAppMessage>(message)) {
    case KvRxAppMessage::kLoad:
      if (!gLoaded)
        load();
      break;
    case KvRxAppMessage::kUnload:
      if (gLoaded)
        unload();
      break;
  }
  return 0;
}
