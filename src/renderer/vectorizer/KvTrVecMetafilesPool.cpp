/*
 * Instantiates the pool template for metafile slots and leads from a metafile's block, by way of
 * the template base, back to its pool.
 */
#include "renderer/vectorizer/KvTrVecMetafilesPool.h"

#include "renderer/device/KvTrVisMetafilesPoolBaseImpl.h"

template class KvTrVisMetafilesPoolBase<KvTrVecMetafilesPoolClient>;

KvTrVecMetafilesPool* KvTrVecMetafilesPool::of(const KvTrVecServerMetafile& metafile) {
  if (!metafile.block)
    return nullptr;
  auto* base = static_cast<KvTrVisMetafilesPoolBase<KvTrVecMetafilesPoolClient>*>(metafile.block->pool);
  return static_cast<KvTrVecMetafilesPool*>(base);
}
