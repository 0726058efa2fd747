// The shader-renderer module: a classic module that also registers the shader renderer's own classes.
#pragma once

#include "module/entry/KvGsModuleEx.h"

class GLES2Module : public KvGsModuleEx {
 public:
  using KvGsModuleEx::KvGsModuleEx;

  // Registers only the shader renderer's classes; the entry point starts the classic module itself.
  void initApp() override;
  void uninitApp() override;
};
