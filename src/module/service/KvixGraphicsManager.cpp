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
#include "kvbase/gs/KvGsBaseModule.h"
#include "layouts/KvGsServingModule.h"
#include "module/kernels/KvixGsGraphicsKernel.h"
#include "layouts/KvGsLayout.h"

// Ties a host view's window to a drawing surface and to one of two renderer modules, and hands the
// host its models, views, kernels and current device. create chooses the module before it builds
// the surface, and switchModule repeats that order on the living surface. Models and views come
// from the classic base kernel whichever module serves the window. Queries about the current state
// go through the surface and answer null while there is none.
KVGS_DEFINE_MEMBERS(KvixGraphicsManager)

namespace {

bool hostWantsShaderRenderer() {
  CJnSystem* host = CJnSystem::instance();
  CJnSettings* settings = host != nullptr ? host->settings() : nullptr;
  return settings != nullptr && settings->shaderRenderer() != 0;
}

}  // namespace

KvixGraphicsManager* KvixGraphicsManager::create(CJnView* hostView, void* window) {
  if (hostView == nullptr)
    return nullptr;
  auto* manager = new KvRxObjectImpl<KvixGraphicsManager>();
  manager->useModule(hostWantsShaderRenderer());
  // The surface is built with the renderer flag, so useModule has to run first.
  manager->m_surface = new KvGsDrawingSurface(manager, manager->m_shaderRenderer);
  manager->m_hostView = hostView;
  manager->m_surface->attachWindow(window, hostView->database());
  return manager;
}

KvixGraphicsManager::~KvixGraphicsManager() {
  if (m_surface == nullptr)
    return;
  // The surface is detached while the manager's reference still keeps it alive.
  m_surface->detach();
  m_surface->release();
  m_surface = nullptr;
}

void KvixGraphicsManager::useModule(bool shader) {
  m_shaderRenderer = shader;
  m_module = kvgsServingModule(shader);
}

KvGsModel* KvixGraphicsManager::createModel() { return kvgsClassicKernels().base.createModel(0, true); }

KvGsView* KvixGraphicsManager::createGsView(KvRxObject* source) {
  // Held until it is handed out, so that a view that cannot take the source's view goes again.
  KvSmartPtr<KvGsView> view(kvgsClassicKernels().base.createView(nullptr, false, false), kKvRxObjAttach);
  if (view && source) {
    if (!KvAbstractViewPE::of(view.get()))
      throw KvError(Kvix::eNotThatKindOfClass);
    KvAbstractViewPE::copyView(view.get(), source);
  }
  // Gives the reference to the caller; without detach the smart pointer would release the view on
  // return.
  return view.detach();
}

KvGsView* KvixGraphicsManager::createView(KvGiDrawable* drawable) {
  KvGsView* view = kvgsClassicKernels().base.createView(nullptr, false, false);
  // A view that is not a KvGsViewImpl is returned without the drawable.
  if (drawable != nullptr)
    if (auto* impl = dynamic_cast<KvGsViewImpl*>(view))
      impl->add(drawable, nullptr);
  return view;
}

KvGsModel* KvixGraphicsManager::currentModel() const {
  return m_surface != nullptr ? m_surface->currentModel() : nullptr;
}

IKvixDrawingSurface* KvixGraphicsManager::drawingSurface() const { return m_surface; }

KvGsDevice* KvixGraphicsManager::currentDevice() const {
  KvGsLayout* layout = m_surface != nullptr ? m_surface->currentLayout() : nullptr;
  // A surface without a current layout counts as having no current device.
  return layout != nullptr ? m_surface->device() : nullptr;
}

KvGsGraphicsKernel* KvixGraphicsManager::graphicsKernel(int32_t kind) const {
  const KvixGsClassicKernels kernels = kvgsClassicKernels();
  switch (kind) {
    case kOpenGLKernel:
      return &kernels.openGL;
    case kSelfDrawKernel:
      return &kernels.selfDraw;
    default:
      return &kernels.base;
  }
}

bool KvixGraphicsManager::switchModule(int32_t mode) {
  if (m_surface == nullptr)
    return false;
  // A positive mode asks for the shader renderer, 0 for the classic one, and a negative mode
  // follows the host setting: -1 with a non-zero setting gives shader.
  const bool shader = mode > 0 || (mode < 0 && hostWantsShaderRenderer());
  if (shader == m_shaderRenderer)
    return true;
  useModule(shader);
  m_surface->recreateDevice(shader);
  return true;
}
