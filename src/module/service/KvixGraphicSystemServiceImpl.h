// The graphics-system service object that the classic module publishes in the system registry.
#pragma once

#include "kvgs/KvixGraphicSystemService.h"
#include "registration/KvGsClassCache.h"

class KvixGraphicSystemServiceImpl : public KvixGraphicSystemService {
 public:
  KVGS_DECLARE_MEMBERS(KvixGraphicSystemServiceImpl);

  KvRxModule* graphicsModule() const override;
};

// The pseudo-constructor of the class: a reference-counted object whose count starts at 1.
KvRxObject* createGraphicSystemService();
