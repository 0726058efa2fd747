#include "renderer/device/KvDrawOrderBaseDevice.h"

#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "renderer/device/KvDrawOrderBaseView.h"
#include "renderer/device/KvTrOverlayTraits.h"
#include "renderer/device/KvTrVecLayerContainer.h"

KvDrawOrderBaseDevice::KvDrawOrderBaseDevice() {
  // The renderer culls and hides layers itself: the views hand it every child and what lies on layers that are off.
  disableSpatialIndex(true);
  enableDisplayOffLayers(true);
}

KvDrawOrderBaseDevice::~KvDrawOrderBaseDevice() {
  // Metafiles that outlive the device keep the context; they must no longer call back.
  if (m_metafileContext)
    m_metafileContext->setCallback(nullptr);
}

KvDrawOrderBaseDevice::MetafileContext* KvDrawOrderBaseDevice::ensureMetafileContext() {
  if (!m_metafileContext) {
    m_metafileContext = KvRxObjectImpl<MetafileContext>::createObject();
    m_metafileContext->setCallback(this);
  }
  return m_metafileContext.get();
}

KvTrVecLayerContainer& KvDrawOrderBaseDevice::layerContainer() {
  if (!m_layers)
    m_layers = std::make_unique<KvTrVecLayerContainer>();
  return *m_layers;
}

void KvDrawOrderBaseDevice::invoke(DeviceFn fn, void* first, void* second) { fn(*this, second ? second : first); }

KvDrawOrderBaseView* KvDrawOrderBaseDevice::drawOrderViewAt(int index) const {
  return dynamic_cast<KvDrawOrderBaseView*>(viewImplAt(index));
}

void KvDrawOrderBaseDevice::update(KvGsDCRect* updatedRect) {
  ensureMetafileContext();
  setFlags(flags() & ~kKvTrDeviceResyncLayers);
  // Transients join the views first, so that the views' entry lists take them in.
  updateTransientModels();
  syncInvalidViews();
  // A failure of the vectorization leaves the device invalid, so that the next update does the work again.
  KvGsBaseTrDevice::update(updatedRect);
  updateViewsDrawOrder();
  setFlags(flags() & ~kKvTrDeviceResyncLayers);
  setValid(true);
}

void KvDrawOrderBaseDevice::setValid(bool valid) {
  const int count = numViews();
  for (int i = 0; i < count; ++i) {
    KvGsViewImpl* view = viewImplAt(i);
    if (!view)
      continue;
    view->setValid(valid);
    view->overlayContainer().clearInvalidRects(kKvTrAllOverlaysMask);
    view->overlayContainer().setOverlaysInvalid(kKvTrAllOverlaysMask, !valid);
  }
  KvGsBaseTrDevice::setValid(valid);
}

void KvDrawOrderBaseDevice::updateGeometry() { KvGsBaseTrDevice::updateGeometry(); }

void KvDrawOrderBaseDevice::syncInvalidViews() {
  // The count is read again after every view: a view's synchronisation may add or remove views.
  for (int i = 0; i < numViews(); ++i)
    syncViewIfInvalid(i);
}

void KvDrawOrderBaseDevice::syncViewIfInvalid(int viewIndex) {
  KvDrawOrderBaseView* view = drawOrderViewAt(viewIndex);
  if (view && !view->isValid())
    view->syncOverlayEntries();
}

void KvDrawOrderBaseDevice::updateViewsDrawOrder() {
  for (int i = 0; i < numViews(); ++i)
    updateViewDrawOrder(i);
}

void KvDrawOrderBaseDevice::updateViewDrawOrder(int viewIndex) {
  if (KvDrawOrderBaseView* view = drawOrderViewAt(viewIndex))
    view->updateDrawOrder();
}
