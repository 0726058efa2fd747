// The two module objects, as function-local statics built on first use.
#include "module/entry/KvModuleObjects.h"

#include "module/entry/GLES2Module.h"
#include "module/entry/KvEntryState.h"
#include "layouts/KvGsServingModule.h"
#include "module/kernels/KvixGsGraphicsKernel.h"

// Keeps one module object of each kind for the process and picks between them; later calls return
// the same object.
KvGsModuleEx* classicModule() {
  static KvGsModuleEx module(kvgsRecordedLoadingModule());
  return &module;
}

GLES2Module* gles2Module() {
  static GLES2Module module(kvgsRecordedLoadingModule());
  return &module;
}

KvGsBaseModule* kvgsServingModule(bool shaderRenderer) {
  // The cast gives both branches one pointer type; only the chosen module is built.
  return shaderRenderer ? static_cast<KvGsModuleEx*>(gles2Module()) : classicModule();
}

KvixGsClassicKernels kvgsClassicKernels() {
  KvGsModuleEx* classic = classicModule();
  return {classic->baseKernel(), classic->openGLKernel(), classic->selfDrawKernel()};
}
