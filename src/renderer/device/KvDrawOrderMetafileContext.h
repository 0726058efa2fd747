// What metafiles of the draw-order family hold of their device: a small counted context whose callback runs a
// device operation without the metafile knowing the device's type. The device clears the callback when it goes, so
// that metafiles that outlive it see none.
#pragma once

#include <utility>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvDrawOrderBaseDevice;

// Lets a metafile run a device operation without knowing the device's type.
class KvDrawOrderBaseDeviceMCCallback {
 public:
  using DeviceFn = void (*)(KvDrawOrderBaseDevice& device, void* argument);
  // Calls fn on the device with the second argument, or with the first when the second is null.
  virtual void invoke(DeviceFn fn, void* first, void* second) = 0;

 protected:
  ~KvDrawOrderBaseDeviceMCCallback() = default;
};

// Made on the device's first update and shared with every metafile recorded for it.
class KvDrawOrderMetafileContext : public KvRxObject {
 public:
  // The device's callback; null once the device has gone.
  KvDrawOrderBaseDeviceMCCallback* callback() const { return m_callback; }
  void setCallback(KvDrawOrderBaseDeviceMCCallback* callback) { m_callback = callback; }
  // The pool of the device's metafile objects (the vectorizer's, counted), made by the first vectorizer bound to
  // the device; every pooled metafile holds the context, so the pool outlives the metafiles.
  const KvRxObjectPtr& metafilesPool() const { return m_metafilesPool; }
  void setMetafilesPool(KvRxObjectPtr pool) { m_metafilesPool = std::move(pool); }

 private:
  KvDrawOrderBaseDeviceMCCallback* m_callback = nullptr;
  KvRxObjectPtr m_metafilesPool;
};
