// The maker of the classic module's devices: the window device "Default(OPT2d+OGL3d)". Process-wide, built on
// first use.
#pragma once

#include "module/entry/KvGsClassCreator.h"

class KvGsInnerCreator : public KvGsClassCreator {
 public:
  KvGsBaseDevice* device() override;
  // The classic views and the bitmap device are made by their own creators once they exist; null until then.
  KvGsBaseVectorizeView* view() override { return nullptr; }
  KvGsBaseDevice* bitmapDevice() override { return nullptr; }
  KvGsBaseVectorizeView* secondView() override { return nullptr; }
};

KvGsInnerCreator* kvgsInnerCreator();
