// The pool of a renderer device's metafile objects. Every metafile that the device's vectorizers record comes from
// here and comes back at its last release, reset for its next use; the pool lives in the device's metafile context,
// which every pooled metafile holds as its owner, so that the pool outlives the last metafile taken from it.
#pragma once

#include "renderer/device/KvTrVisMetafilesPoolBase.h"
#include "renderer/vectorizer/KvTrVecServerMetafile.h"

struct KvTrVecMetafilesPoolClient {
  using Slot = KvTrVecServerMetafile;
  static void resetSlot(Slot& metafile) { metafile.reset(); }
};

class KvTrVecMetafilesPool : public KvRxObject, public KvTrVisMetafilesPoolBase<KvTrVecMetafilesPoolClient> {
 public:
  explicit KvTrVecMetafilesPool(KvTrVisMtSubContext* subContext)
      : KvTrVisMetafilesPoolBase<KvTrVecMetafilesPoolClient>(subContext) {}

  // The pool a pooled metafile was taken from, or null for one made on its own.
  static KvTrVecMetafilesPool* of(const KvTrVecServerMetafile& metafile);
};

extern template class KvTrVisMetafilesPoolBase<KvTrVecMetafilesPoolClient>;
