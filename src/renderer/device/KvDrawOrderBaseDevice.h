// The device layer between the shader renderer's device base and its renderer device. It brackets the base
// library's vectorizing update with the draw-order steps: before it, every invalid view brings its per-overlay entry
// lists in line with its drawables; after it, every view runs its draw-order step. It keeps the device and its views
// valid across all thirteen overlays, and owns the metafile context through which metafiles of the draw-order family
// reach the device (metafiles may outlive the device: the context's callback is cleared when the device goes).
#pragma once

#include <cstdint>
#include <memory>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvDrawOrderMetafileContext.h"
#include "renderer/device/KvGsBaseTrDevice.h"

class KvDrawOrderBaseView;
class KvTrVecLayerContainer;

class KvDrawOrderBaseDevice : public KvGsBaseTrDevice, private KvDrawOrderBaseDeviceMCCallback {
 public:
  using MetafileContext = KvDrawOrderMetafileContext;

  KvDrawOrderBaseDevice();
  ~KvDrawOrderBaseDevice() override;

  // The draw-order bracket around the base library's vectorizing update.
  void update(KvGsDCRect* updatedRect = nullptr) override;
  // Marks the device and every view valid (or invalid) and clears the invalid areas of all thirteen overlays.
  virtual void setValid(bool valid);
  void updateGeometry() override;

  // Draw-order steps of the update.
  virtual bool partialUpdateMode() const { return false; }
  virtual void updateViewsDrawOrder();
  virtual void syncInvalidViews();
  virtual void updateViewDrawOrder(int viewIndex);
  virtual void syncViewIfInvalid(int viewIndex);

  // The metafile context; null before the first update.
  MetafileContext* metafileContext() const { return m_metafileContext.get(); }
  // Makes the metafile context when there is none yet (also called by the renderer device's update preparation).
  MetafileContext* ensureMetafileContext();
  // The callback that metafiles and containers call the device through.
  KvDrawOrderBaseDeviceMCCallback& metafileCallback() { return *this; }

  // The renderer's copies of the layers its geometry uses, made on first use. Entries are not taken out of the
  // rendition when the device goes: the rendition goes first.
  KvTrVecLayerContainer& layerContainer();
  bool hasLayerContainer() const { return m_layers != nullptr; }

  // The view at an index as a draw-order view, or null.
  KvDrawOrderBaseView* drawOrderViewAt(int index) const;

 private:
  void invoke(DeviceFn fn, void* first, void* second) override;

  KvSmartPtr<MetafileContext> m_metafileContext;
  std::unique_ptr<KvTrVecLayerContainer> m_layers;
};
