// The class creators of the OpenGL and self-draw device families.
#include "module/service/KvixGsGraphicsKernel.h"

#include "module/entry/KvGsClassCreator.h"

#ifdef _WIN32
#include "backends/selfdraw/KvGsSelfDrawVectorizeDevices.h"
#include "classic/view/KvGsVectorizeView.h"
#endif

namespace {

#ifdef _WIN32
// The self-draw family: "Wireframe(Optimized2d)" for windows and "Preview(GDI)" off screen, both shown through
// vectorize views.
class KvGsSelfDrawCreator final : public KvGsClassCreator {
 public:
  KvGsBaseDevice* device() override { return new KvRxObjectImpl<KvGsSelfDrawVectorizeDevice>(); }
  KvGsBaseVectorizeView* view() override { return new KvRxObjectImpl<KvGsVectorizeView>(); }
  KvGsBaseDevice* bitmapDevice() override { return new KvRxObjectImpl<KvGsBitmapVectorizeDeviceForSD>(); }
  KvGsBaseVectorizeView* secondView() override { return new KvRxObjectImpl<KvGsVectorizeView>(); }
};
#endif

}  // namespace

KvGsClassCreator* kvgsSelfDrawCreator() {
#ifdef _WIN32
  static KvGsSelfDrawCreator creator;
  return &creator;
#else
  return nullptr;
#endif
}

// The classic pipeline has no OpenGL device family here: its kernel makes no devices or views.
KvGsClassCreator* kvgsOpenGLCreator() { return nullptr; }
