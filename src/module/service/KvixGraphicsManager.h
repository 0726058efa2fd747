// The graphics manager of one host view window: it owns the window's drawing surface, knows which module (classic
// or shader renderer) serves the window and can switch between them. Reference counted; the surface goes with the
// last reference.
#pragma once

#include <cstdint>

#include "kvbase/gs/KvGsManager.h"
#include "kvbase/rx/KvRxObject.h"
#include "module/registration/KvGsClassCache.h"

class CJnView;
class KvGiDrawable;
class KvGsDevice;
class KvGsDrawingSurface;
class KvGsGraphicsKernel;
class KvGsModel;
class KvGsModuleEx;
class KvGsView;

class KvixGraphicsManager : public KvGsManager, public KvRxObject {
 public:
  KVGS_DECLARE_MEMBERS(KvixGraphicsManager);

  // The kernels graphicsKernel answers by kind; every other kind is the base kernel.
  enum KernelKind : int32_t { kBaseKernel = 0, kOpenGLKernel = 1, kSelfDrawKernel = 2 };

  KvixGraphicsManager() = default;
  ~KvixGraphicsManager() override;

  // Makes the manager of a host view's window with one reference for the caller, its module chosen by the host
  // setting and its surface attached to the window; null for a null view.
  static KvixGraphicsManager* create(CJnView* hostView, void* window);

  virtual KvGsModel* createModel();
  virtual KvGsView* createView(KvGiDrawable* drawable);
  virtual KvGsModel* currentModel() const;
  virtual KvGsDevice* currentDevice() const;
  KvGsDrawingSurface* drawingSurface() const { return m_surface; }
  // Always a kernel of the classic module, whichever module serves the window.
  virtual KvGsGraphicsKernel* graphicsKernel(int32_t kind) const;
  // 0 the classic pipeline, positive the shader renderer, negative what the host setting says. False without a
  // surface.
  virtual bool switchModule(int32_t mode);

  KvGsModuleEx* module() const { return m_module; }
  bool usesShaderRenderer() const { return m_shaderRenderer; }
  CJnView* hostView() const { return m_hostView; }

 private:
  void useModule(bool shader);

  KvGsModuleEx* m_module = nullptr;
  CJnView* m_hostView = nullptr;
  KvGsDrawingSurface* m_surface = nullptr;
  bool m_shaderRenderer = false;
};
