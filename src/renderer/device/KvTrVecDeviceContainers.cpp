/*
 * Creates the layer container and the metafiles pool with its context lazily, reusing them on
 * later calls.
 */
#include "renderer/device/KvTrVecDeviceContainers.h"

KvTrVecDeviceContainers::~KvTrVecDeviceContainers() {
  // Implicit destruction would run in reverse declaration order, releasing the context before the
  // pool.
  m_layers.reset();
  m_metafilesPool.release();
  m_context.release();
}

KvTrVecLayerContainer& KvTrVecDeviceContainers::layers() {
  if (!m_layers)
    m_layers = std::make_unique<KvTrVecLayerContainer>();
  return *m_layers;
}

void KvTrVecDeviceContainers::ensureMetafilesPool() {
  if (m_metafilesPool)
    return;
  m_context = KvRxObjectImpl<KvTrVisMtContext>::createObject();
  m_metafilesPool = KvRxObjectImpl<KvTrVisMetafilesPool>::createObject(m_context->defaultSubContext());
}
