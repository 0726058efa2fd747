// The object that kvgs publishes in the system registry under kKvixGraphicsSystemServiceKey while it is loaded.
// Other modules of the host find it there and ask it for the classic graphics module.
#pragma once

#include "kvbase/rx/KvRxObject.h"

class KvRxModule;

inline constexpr const wchar_t* kKvixGraphicsSystemServiceKey = L"KvixGraphicsSystemService";

class KvixGraphicSystemService : public KvRxObject {
 public:
  // The classic graphics module of kvgs.
  virtual KvRxModule* graphicsModule() const = 0;
};
