// The classic graphics module: the module object through which the library registers its runtime classes and its
// graphics-system service at load and removes them at unload. Exactly two instances exist, both process-lifetime
// statics (see KvModuleObjects.h): this classic module and the shader-renderer module derived from it.
#pragma once

#include <string>

#include "kvbase/gs/KvGsBaseModule.h"
#include "registration/KvGsClassCache.h"
#include "module/kernels/KvixGsGraphicsKernel.h"

class KvGsClassCreator;

class KvGsLayoutPaper;

class KvGsModuleEx : public KvGsBaseModule {
 public:
  // The module object that the dynamic linker reported for this library; null when it reported none.
  explicit KvGsModuleEx(KvRxModule* loadingModule);
  ~KvGsModuleEx() override;

  KVGS_DECLARE_MEMBERS(KvGsModuleEx);

  void initApp() override;
  void uninitApp() override;
  // "KVIX_GIGS_MODULE" for both module objects.
  std::wstring moduleName() const override;
  // Passed on to the loading module, which knows the library file; null without one.
  void* moduleHandle() const override;

  KvRxModule* loadingModule() const { return m_loadingModule; }
  // The dynamic linker makes a new loading-module object for every load of the library, so the module objects,
  // which outlive a load, are told each time and forget it at unload.
  void setLoadingModule(KvRxModule* module) { m_loadingModule = module; }

  // The three kernels the module embeds; the self-draw kernel is the one handed to the host.
  KvixGsGraphicsKernel& baseKernel() { return m_baseKernel; }
  KvixGsGraphicsKernelOpenGL& openGLKernel() { return m_openGLKernel; }
  KvixGsGraphicsKernelSelfDraw& selfDrawKernel() { return m_selfDrawKernel; }

 protected:
  // The creation hooks, each a plain forward to the class creator; null while the module has none.
  KvGsBaseDevice* createInnerDevice() override;
  KvGsBaseVectorizeView* createInnerVisualView() override;
  KvGsBaseDevice* createInnerBitmapDevice() override;
  KvGsBaseVectorizeView* createInnerPreviewView() override;
  KvGsBaseVectorizeView* createInnerView() override;

 private:
  KvRxModule* m_loadingModule;
  // Constructed in this order and destroyed in the reverse one.
  KvixGsGraphicsKernel m_baseKernel{this};
  KvixGsGraphicsKernelOpenGL m_openGLKernel{this};
  KvixGsGraphicsKernelSelfDraw m_selfDrawKernel{this};
  // Process-wide and never freed; the classic devices' creator, once it exists, is installed here.
  KvGsClassCreator* m_classCreator = nullptr;
  // The paper protocol extension on the database's layout class, from initApp to uninitApp.
  KvGsLayoutPaper* m_layoutPaper = nullptr;
};
