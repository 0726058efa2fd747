// The device's pool of package records: every metafile of a renderer device keeps its packed geometry in one slot
// taken from here (the block pool of KvTrVisMetafilesPoolBase.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "kvbase/rx/KvRxObject.h"
#include "renderer/device/KvTrVisMetafilesPoolBase.h"

class KvixGsModel3d;

// One metafile's place in the pool: the geometry package of the metafile (built when its recording ends, read by
// the renderer, released when the slot goes back).
struct KvTrVisMetafileSlot {
  // Bits of the flag word: which list blocks lead the entries.
  enum Flag : uint16_t { kSecondListBlock = 0x4, kThirdListBlock = 0x8 };

  void* entries = nullptr;  // 8-byte entries: list blocks, record pointers, attribute handles; null: no package
  uint32_t itemCount = 0;   // record pointers of the main list
  uint32_t attributeCount = 0;
  std::atomic<uint32_t> useCount{0};
  uint16_t flags = 0;
  KvTrVisMetafilesBlockHeader* block = nullptr;  // null while the slot is free
  KvixGsModel3d* storageContext = nullptr;       // the model whose storage holds the package's elements
};

// The slot client of the device's own pool. Releasing a package removes its elements from the model's storage; it
// is defined with the geometry package, which this layer cannot see.
struct KvTrVisMetafilesPoolClient {
  using Slot = KvTrVisMetafileSlot;
  static void releasePackage(Slot& slot);
  static void resetSlot(Slot& slot) {
    releasePackage(slot);
    slot.useCount.store(0, std::memory_order_relaxed);
    slot.flags = 0;
  }
};

class KvTrVisMetafilesPool : public KvRxObject, public KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient> {
 public:
  explicit KvTrVisMetafilesPool(KvTrVisMtSubContext* subContext)
      : KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient>(subContext) {}
};

extern template class KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient>;
