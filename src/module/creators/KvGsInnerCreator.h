// The maker of the classic module's devices and views: the window device "Default(OPT2d+OGL3d)", the visual view
// (the creator's view) and the vectorize view (its second view). Process-wide, built on first use.
#pragma once

#include "devices/classic/KvGsClassCreator.h"

class KvGsInnerCreator : public KvGsClassCreator {
 public:
  KvGsBaseDevice* device() override;
  KvGsBaseVectorizeView* view() override;
  // The bitmap device "Preview(GDI)" pairs the GDI bitmap device with the GDI geometry.
  KvGsBaseDevice* bitmapDevice() override;
  KvGsBaseVectorizeView* secondView() override;
  // The preview view of blocks and drawings.
  KvGsBaseVectorizeView* previewView() override;
};

KvGsInnerCreator* kvgsInnerCreator();
