// A loaded runtime extension module. The dynamic linker makes one per loaded library and hands it to the library's
// entry point (through kvrxLoadingModule) while the load message runs.
#pragma once

#include <string>

#include "kvbase/rx/KvRxObject.h"

class KvRxModule : public KvRxObject {
 public:
  KvRxClass* isA() const override;
  static KvRxClass* desc();

  // Start-up and shut-down of the module's own objects.
  virtual void initApp() {}
  virtual void uninitApp() {}
  virtual std::wstring moduleName() const { return {}; }
  // The library file's handle, as an opaque value (0 for modules that are no library).
  virtual void* moduleHandle() const { return nullptr; }
};
