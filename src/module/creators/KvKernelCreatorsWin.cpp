// The class creators of the OpenGL and self-draw device families, whose devices draw on Windows.
#include "module/kernels/KvixGsGraphicsKernel.h"

#include "devices/classic/KvGsClassCreator.h"

#include "devices/opengl/KvGsOpenGLVectorizeDevices.h"
#include "devices/selfdraw/KvGsSelfDrawVectorizeDevices.h"
#include "views/KvGsVectorizeView.h"
#include "views/KvGsVisualView.h"

namespace {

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

}  // namespace

KvGsClassCreator* kvgsSelfDrawCreator() {
  static KvGsSelfDrawCreator creator;
  return &creator;
}

KvGsClassCreator* kvgsOpenGLCreator() {
  static KvGsCreatorForOpenGL creator;
  return &creator;
}
