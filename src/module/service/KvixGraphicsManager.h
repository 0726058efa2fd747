// The graphics manager of one host view window: it owns the window's drawing surface, knows which module (classic
// or shader renderer) serves the window and can switch between them. Reference counted; the surface goes with the
// last reference. The host sees it through IKvixGraphicsManager.
#pragma once

#include <cstdint>

#include "kvbase/gs/KvGsManager.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvgs/IKvixGraphicsManager.h"
#include "registration/KvGsClassCache.h"

class CJnView;
class KvGsDrawingSurface;
class KvGsBaseModule;

class KvixGraphicsManager : public KvGsManager, public KvRxObject, public IKvixGraphicsManager {
 public:
  KVGS_DECLARE_MEMBERS(KvixGraphicsManager);

  KvixGraphicsManager() = default;
  ~KvixGraphicsManager() override;

  // Makes the manager of a host view's window with one reference for the caller, its module chosen by the host
  // setting and its surface attached to the window; null for a null view.
  static KvixGraphicsManager* create(CJnView* hostView, void* window);
  // The manager behind the host's face of it; null for null.
  static KvixGraphicsManager* of(IKvixGraphicsManager* manager) { return static_cast<KvixGraphicsManager*>(manager); }

  KvGsModel* createModel() override;
  KvGsView* createGsView(KvRxObject* source) override;
  KvGsView* createView(KvGiDrawable* drawable) override;
  KvGsModel* currentModel() const override;
  KvGsDevice* currentDevice() const override;
  IKvixDrawingSurface* drawingSurface() const override;
  KvGsGraphicsKernel* graphicsKernel(int32_t kind) const override;
  bool switchModule(int32_t mode) override;

  KvGsDrawingSurface* surface() const { return m_surface; }
  KvGsBaseModule* module() const { return m_module; }
  bool usesShaderRenderer() const { return m_shaderRenderer; }
  CJnView* hostView() const { return m_hostView; }

 private:
  void useModule(bool shader);

  KvGsBaseModule* m_module = nullptr;
  CJnView* m_hostView = nullptr;
  KvGsDrawingSurface* m_surface = nullptr;
  bool m_shaderRenderer = false;
};
