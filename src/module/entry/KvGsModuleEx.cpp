// The classic module's start-up and shut-down.
#include "module/entry/KvGsModuleEx.h"

#include <utility>

#include "kvbase/rx/KvRxRegistry.h"
#include "kvgs/KvixGraphicSystemService.h"
#include "module/creators/KvGsInnerCreator.h"
#include "devices/classic/KvGsClassCreator.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "layouts/KvGsLayoutPaper.h"
#include "module/service/KvixGraphicSystemServiceImpl.h"
#include "views/select/KvGsVisualSelectors.h"

KVGS_DEFINE_MEMBERS(KvGsModuleEx)

namespace {

// The registry keeps the object; the module keeps no pointer to it.
void publishGraphicSystemService() {
  // The class description comes from the classic table, so this must run after that table is
  // registered. With no class or no object the registry is left as it was.
  KvRxClass* cls = KvixGraphicSystemServiceImpl::desc();
  KvRxObject* service = cls ? cls->create() : nullptr;
  if (!service)
    return;
  // putAt hands back the object that the key held before, which is deleted here so that a replaced
  // service does not leak.
  delete kvrxSysRegistry()->putAt(kKvixGraphicsSystemServiceKey, service);
}

void withdrawGraphicSystemService() { delete kvrxSysRegistry()->remove(kKvixGraphicsSystemServiceKey); }

}  // namespace

// The kernels are built between these two initialisers and receive this module while
// m_classCreator is not yet set, so their constructors must not ask for it. Both module objects
// share the one static creator.
KvGsModuleEx::KvGsModuleEx(KvRxModule* loadingModule)
    : m_loadingModule(loadingModule), m_classCreator(kvgsInnerCreator()) {}

KvGsModuleEx::~KvGsModuleEx() = default;

void KvGsModuleEx::initApp() {
  KvGsBaseModule::initApp();
  // Parents come before children: the metafile and selection tables follow, and the visual
  // selectors are last.
  kvgsRegisterClasses(kvgsClassicClasses());
  m_layoutPaper = kvgsAttachLayoutPaper();
  publishGraphicSystemService();
  kvgsRegisterClasses(kvgsMetafileClasses());
  kvgsRegisterClasses(kvgsSelectionClasses());
  kvGsRegisterVisualSelectors();
}

// Runs initApp backwards, so derived classes are deleted before their parents.
void KvGsModuleEx::uninitApp() {
  kvgsDeleteClasses(kvgsVisualSelectorClasses());
  kvgsDeleteClasses(kvgsSelectionClasses());
  kvgsDeleteClasses(kvgsMetafileClasses());
  // The service must go while its own class, a row of the classic table, still exists.
  withdrawGraphicSystemService();
  kvgsDetachLayoutPaper(std::exchange(m_layoutPaper, nullptr));
  kvgsDeleteClasses(kvgsClassicClasses());
  KvGsBaseModule::uninitApp();
}

std::wstring KvGsModuleEx::moduleName() const {
  static const std::wstring name = L"KVIX_GIGS_MODULE";
  return name;
}

void* KvGsModuleEx::moduleHandle() const { return m_loadingModule ? m_loadingModule->moduleHandle() : nullptr; }

// Null also comes from a creator built without Windows, which makes no device.
KvGsBaseDevice* KvGsModuleEx::createInnerDevice() { return m_classCreator ? m_classCreator->device() : nullptr; }

KvGsBaseVectorizeView* KvGsModuleEx::createInnerVisualView() {
  return m_classCreator ? m_classCreator->view() : nullptr;
}

KvGsBaseDevice* KvGsModuleEx::createInnerBitmapDevice() {
  return m_classCreator ? m_classCreator->bitmapDevice() : nullptr;
}

KvGsBaseVectorizeView* KvGsModuleEx::createInnerPreviewView() {
  return m_classCreator ? m_classCreator->previewView() : nullptr;
}

// The second view is a plain KvGsVectorizeView, while createInnerVisualView gives a
// KvGsVisualView.
KvGsBaseVectorizeView* KvGsModuleEx::createInnerView() {
  return m_classCreator ? m_classCreator->secondView() : nullptr;
}
