// The shader-renderer module's start-up and shut-down.
#include "module/entry/GLES2Module.h"

#include "module/entry/KvGsModuleClassTables.h"

void GLES2Module::initApp() { kvgsRegisterClasses(kvgsShaderClasses()); }

void GLES2Module::uninitApp() { kvgsDeleteClasses(kvgsShaderClasses()); }
