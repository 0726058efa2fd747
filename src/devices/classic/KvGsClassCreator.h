// The maker of the classic module's inner devices and views. The module's creation hooks forward to it; each
// operation answers a new object owned by the caller, or null.
#pragma once

class KvGsBaseDevice;
class KvGsBaseVectorizeView;

class KvGsClassCreator {
 public:
  virtual ~KvGsClassCreator() = default;
  // The window device.
  virtual KvGsBaseDevice* device() = 0;
  // The view for window devices.
  virtual KvGsBaseVectorizeView* view() = 0;
  virtual KvGsBaseDevice* bitmapDevice() = 0;
  // The view for bitmap devices.
  virtual KvGsBaseVectorizeView* secondView() = 0;
  virtual KvGsBaseVectorizeView* previewView() { return view(); }
};
