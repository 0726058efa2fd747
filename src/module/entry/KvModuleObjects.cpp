// The two module objects, as function-local statics built on first use.
#include "module/entry/KvModuleObjects.h"

#include "module/entry/GLES2Module.h"
#include "module/entry/KvEntryState.h"

KvGsModuleEx* classicModule() {
  static KvGsModuleEx module(kvgsRecordedLoadingModule());
  return &module;
}

GLES2Module* gles2Module() {
  static GLES2Module module(kvgsRecordedLoadingModule());
  return &module;
}
