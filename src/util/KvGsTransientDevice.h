// The transient operations of a device that keeps transient drawables by host kind itself (the shader renderer's
// devices). A layout routes a transient here when its device is no classic device; the two device families share no
// header, so they meet through this face.
#pragma once

#include <cstdint>

class KvGiDrawable;
class KvGsView;

class KvGsTransientDevice {
 public:
  virtual ~KvGsTransientDevice() = default;

  // Draws the drawable once in each visible, on-screen view among the listed ones (all views for none).
  virtual bool drawTransientDrawable(KvGiDrawable* drawable, int32_t kind, KvGsView* const* views, int viewCount) = 0;
  // Adds the drawable to one view.
  virtual bool drawTransientDrawableEx(KvGiDrawable* drawable, int32_t kind, KvGsView* view) = 0;
  // Keeps the drawable for the listed views (all for none); false for a kind the device does not take.
  virtual bool addTransientDrawable(KvGiDrawable* drawable, KvGiDrawable* owner, int32_t kind, KvGsView* const* views,
                                    int viewCount) = 0;
  // Takes the drawable out of every view; false when the device did not keep it.
  virtual bool removeTransient(KvGiDrawable* drawable) = 0;
};
