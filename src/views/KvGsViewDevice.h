// What a classic view asks of the device that owns it: the view sits below the devices, so it reaches its device
// through this face, which the classic device base implements (KvGsBaseTraditionalView::traditionalDevice()).
#pragma once

#include <cstdint>

class KvGsCompatibleCacheRegistry;
class KvGsView;

class KvGsViewDevice {
 public:
  virtual ~KvGsViewDevice() = default;

  // The update loop: a view that is asked to update outside the device's update hands itself to the device.
  virtual bool isOnUpdate() const = 0;
  virtual void updateView(KvGsView* view) = 0;
  virtual bool isUpdateGeometry() const = 0;
  virtual bool isClearScreen() const = 0;
  virtual bool hasEntityChanged() const = 0;
  // Progress of the regeneration.
  virtual void onTopLevelDrawableDrawn() = 0;
  virtual void onViewVectorized() = 0;
  // The views that share compatible caches, and the move of a view's cache group after its viewport changed.
  virtual const KvGsCompatibleCacheRegistry& cacheRegistry() const = 0;
  virtual void changeCompatibleCacheViewport(KvGsView* view) = 0;
  // The layout the device draws: paper space, with the sheet's overall view.
  virtual bool isPaperSpaceDrawing() const = 0;
  virtual KvGsView* getOverallView() const = 0;
  // What the device's output can do, and what it draws now.
  virtual bool isDrawDragging() const = 0;
  // The flag the host sets on a device, and the device's display-optimisation status.
  virtual bool deviceFlag() const = 0;
  virtual int32_t getDisplayOptStatus() const = 0;
  virtual bool isOptimized2dSupported() const = 0;
  virtual bool is3dSupported() const = 0;
  virtual bool isOpenGLOutput() const = 0;
  virtual void setOpenGLOutput(bool on) = 0;
};
