// The renderer-side containers of one renderer device: its layer container, and the vectorization context with the
// pool of metafile slots that multithreaded vectorization shares. Made on first need, destroyed with the device in
// this order: layers (removed from the rendition by their owner before), metafiles pool, context.
#pragma once

#include <memory>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/device/KvTrVisMtContext.h"

class KvTrVecDeviceContainers {
 public:
  ~KvTrVecDeviceContainers();

  KvTrVecLayerContainer& layers();
  bool hasLayers() const { return m_layers != nullptr; }
  // A context (no sub-contexts, both words 0) and a pool on its default sub-context, when there is no pool yet.
  void ensureMetafilesPool();
  KvTrVisMetafilesPool* metafilesPool() const { return m_metafilesPool.get(); }
  KvTrVisMtContext* context() const { return m_context.get(); }

 private:
  std::unique_ptr<KvTrVecLayerContainer> m_layers;
  KvSmartPtr<KvTrVisMetafilesPool> m_metafilesPool;
  KvSmartPtr<KvTrVisMtContext> m_context;
};
