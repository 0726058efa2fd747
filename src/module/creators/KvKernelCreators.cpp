// The class creators of the OpenGL and self-draw device families.
#include "module/kernels/KvixGsGraphicsKernel.h"

#include "devices/classic/KvGsClassCreator.h"

#ifdef _WIN32
#include "devices/opengl/KvGsOpenGLVectorizeDevices.h"
#include "devices/selfdraw/KvGsSelfDrawVectorizeDevices.h"
#include "views/KvGsVectorizeView.h"
#include "views/KvGsVisualView.h"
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

// The fixed-function OpenGL family: "Shader(OpenGL3d)" for windows and "Preview(OpenGL)" off screen, both with the
// visual view, which keeps the shaded render modes.
class KvGsCreatorForOpenGL final : public KvGsClassCreator {
 public:
  KvGsBaseDevice* device() override { return new KvRxObjectImpl<KvGsVectorizeDeviceOpenGL>(); }
  KvGsBaseVectorizeView* view() override { return new KvRxObjectImpl<KvGsVisualView>(); }
  KvGsBaseDevice* bitmapDevice() override { return new KvRxObjectImpl<KvGsBitmapVectorizeDeviceOpenGL>(); }
  KvGsBaseVectorizeView* secondView() override { return new KvRxObjectImpl<KvGsVisualView>(); }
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

KvGsClassCreator* kvgsOpenGLCreator() {
#ifdef _WIN32
  static KvGsCreatorForOpenGL creator;
  return &creator;
#else
  return nullptr;
#endif
}
