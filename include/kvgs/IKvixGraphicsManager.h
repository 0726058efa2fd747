// The graphics manager of one host view window, as the host reaches it: the service (CGsService.h) makes one for
// each view window and hands out this face of it. Through it the host finds the window's drawing surface, the
// graphics kernels for off-window devices (and for the self-draw family's window device), and switches the window
// between the classic pipeline and the shader renderer.
#pragma once

#include <cstdint>

class IKvixDrawingSurface;
class KvGiDrawable;
class KvGsDevice;
class KvGsGraphicsKernel;
class KvGsModel;
class KvGsView;
class KvRxObject;

class IKvixGraphicsManager {
 public:
  // The kernels that graphicsKernel answers by kind; every other kind is the base kernel.
  enum KernelKind : int32_t { kBaseKernel = 0, kOpenGLKernel = 1, kSelfDrawKernel = 2 };

  // A new graphics model of the classic base kernel, with one reference for the caller.
  virtual KvGsModel* createModel() = 0;
  // A new view of the classic base kernel with the view of a host object that shows one (a viewport, another view)
  // copied in, with one reference for the caller; throws KvError_NotThatKindOfClass when the view cannot take it.
  virtual KvGsView* createGsView(KvRxObject* source) = 0;
  // A new view of the classic base kernel that shows the drawable (when given) without a model.
  virtual KvGsView* createView(KvGiDrawable* drawable) = 0;
  // The drawing surface's current model and the device of its current layout; null without them.
  virtual KvGsModel* currentModel() const = 0;
  virtual KvGsDevice* currentDevice() const = 0;
  // The window's drawing surface; the manager owns it.
  virtual IKvixDrawingSurface* drawingSurface() const = 0;
  // Always a kernel of the classic module, whichever module serves the window.
  virtual KvGsGraphicsKernel* graphicsKernel(int32_t kind) const = 0;
  // 0 the classic pipeline, positive the shader renderer, negative what the host setting says; the surface keeps
  // its window and makes its device and layouts again. False without a surface.
  virtual bool switchModule(int32_t mode) = 0;

 protected:
  // The manager goes with its last reference (CGsService::releaseGsManager), never through this face.
  ~IKvixGraphicsManager() = default;
};
