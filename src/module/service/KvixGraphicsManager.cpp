// The graphics manager of a host view window.
#include "module/service/KvixGraphicsManager.h"

#include "surface/KvGsDrawingSurface.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "module/entry/GLES2Module.h"
#include "module/entry/KvGsModuleEx.h"
#include "module/entry/KvModuleObjects.h"
#include "layouts/KvGsLayout.h"

KVGS_DEFINE_MEMBERS(KvixGraphicsManager)

namespace {

bool hostWantsShaderRenderer() {
  CJnSystem* host = CJnSystem::instance();
  CJnSettings* settings = host != nullptr ? host->settings() : nullptr;
  return settings != nullptr && settings->shaderRenderer() != 0;
}

}  // namespace

KvixGraphicsManager* KvixGraphicsManager::create(CJnView* hostView, void* window) {
  if (hostView == nullptr) return nullptr;
  auto* manager = new KvRxObjectImpl<KvixGraphicsManager>();
  manager->useModule(hostWantsShaderRenderer());
  manager->m_surface = new KvGsDrawingSurface(manager, manager->m_shaderRenderer);
  manager->m_hostView = hostView;
  manager->m_surface->attachWindow(window, hostView->database());
  return manager;
}

KvixGraphicsManager::~KvixGraphicsManager() {
  if (m_surface == nullptr) return;
  m_surface->detach();
  m_surface->release();
  m_surface = nullptr;
}

void KvixGraphicsManager::useModule(bool shader) {
  m_shaderRenderer = shader;
  m_module = shader ? static_cast<KvGsModuleEx*>(gles2Module()) : classicModule();
}

KvGsModel* KvixGraphicsManager::createModel() { return classicModule()->baseKernel().createModel(0, true); }

KvGsView* KvixGraphicsManager::createGsView(KvRxObject* source) {
  // Held until it is handed out, so that a view that cannot take the source's view goes again.
  KvSmartPtr<KvGsView> view(classicModule()->baseKernel().createView(nullptr, false, false), kKvRxObjAttach);
  if (view && source) {
    if (!KvAbstractViewPE::of(view.get()))
      throw KvError(Kvix::eNotThatKindOfClass);
    KvAbstractViewPE::copyView(view.get(), source);
  }
  return view.detach();
}

KvGsView* KvixGraphicsManager::createView(KvGiDrawable* drawable) {
  KvGsView* view = classicModule()->baseKernel().createView(nullptr, false, false);
  if (drawable != nullptr)
    if (auto* impl = dynamic_cast<KvGsViewImpl*>(view)) impl->add(drawable, nullptr);
  return view;
}

KvGsModel* KvixGraphicsManager::currentModel() const {
  return m_surface != nullptr ? m_surface->currentModel() : nullptr;
}

IKvixDrawingSurface* KvixGraphicsManager::drawingSurface() const { return m_surface; }

KvGsDevice* KvixGraphicsManager::currentDevice() const {
  KvGsLayout* layout = m_surface != nullptr ? m_surface->currentLayout() : nullptr;
  return layout != nullptr ? m_surface->device() : nullptr;
}

KvGsGraphicsKernel* KvixGraphicsManager::graphicsKernel(int32_t kind) const {
  KvGsModuleEx* classic = classicModule();
  switch (kind) {
    case kOpenGLKernel:
      return &classic->openGLKernel();
    case kSelfDrawKernel:
      return &classic->selfDrawKernel();
    default:
      return &classic->baseKernel();
  }
}

bool KvixGraphicsManager::switchModule(int32_t mode) {
  if (m_surface == nullptr) return false;
  const bool shader = mode > 0 || (mode < 0 && hostWantsShaderRenderer());
  if (shader == m_shaderRenderer) return true;
  useModule(shader);
  m_surface->recreateDevice(shader);
  return true;
}
