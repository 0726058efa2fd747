// A pool of metafile slots: every metafile of a renderer device keeps its packed geometry in one slot taken from
// here. Slots come in blocks of 128 allocated from the base library's allocator; blocks with a free slot stand in the
// available list, full ones in the full list, and a block whose slots have all come back is freed at once. Each
// block keeps a hint that is never above its lowest free slot, so that taking a slot does not scan from the start.
// The pool locks only while its sub-context's stream vectorizes in parallel (KvTrVisMtContext).
//
// The base is a template over a client that names the slot type and releases a slot's package, so that the
// vectorizer's own pool, with larger slots, shares the list and hint logic.
#pragma once

#include <atomic>
#include <cstdint>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvMutex.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvTrVisMtContext.h"

struct KvTrVisMetafilesBlockHeader;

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

// The head of a block; its slots follow it in the same allocation.
struct KvTrVisMetafilesBlockHeader {
  void* pool = nullptr;
  KvTrVisMetafilesBlockHeader* next = nullptr;
  KvTrVisMetafilesBlockHeader* previous = nullptr;
  uint32_t hint = 0;       // at or below the lowest free slot
  uint32_t freeCount = 0;  // free slots of the block
};

template <class Client>
class KvTrVisMetafilesPoolBase {
 public:
  using Slot = typename Client::Slot;
  static constexpr uint32_t kSlotsPerBlock = 128;

  explicit KvTrVisMetafilesPoolBase(KvTrVisMtSubContext* subContext) : m_subContext(subContext) {}
  ~KvTrVisMetafilesPoolBase();
  KvTrVisMetafilesPoolBase(const KvTrVisMetafilesPoolBase&) = delete;
  KvTrVisMetafilesPoolBase& operator=(const KvTrVisMetafilesPoolBase&) = delete;

  // A free slot, marked with its block.
  Slot* acquire();
  // Gives a slot back: its package is released and its counters cleared.
  void release(Slot* slot);

  // Inspection, for the owner and for tests.
  uint32_t numAvailableBlocks() const { return count(m_available.head); }
  uint32_t numFullBlocks() const { return count(m_full.head); }
  const KvTrVisMetafilesBlockHeader* firstAvailableBlock() const { return m_available.head; }
  const KvTrVisMetafilesBlockHeader* lastAvailableBlock() const { return m_available.tail; }
  // Whether the pool ever made its lock.
  bool hasLock() const { return m_lock.peek() != nullptr; }
  static uint32_t slotIndex(const Slot* slot);

 private:
  struct List {
    KvTrVisMetafilesBlockHeader* head = nullptr;
    KvTrVisMetafilesBlockHeader* tail = nullptr;
    void pushFront(KvTrVisMetafilesBlockHeader* block);
    void pushBack(KvTrVisMetafilesBlockHeader* block);
    void unlink(KvTrVisMetafilesBlockHeader* block);
  };
  // Holds the pool's mutex for one scope when the sub-context's stream runs in parallel.
  class Lock {
   public:
    explicit Lock(KvTrVisMetafilesPoolBase& pool);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    KvMutex* m_mutex = nullptr;
  };

  static Slot* slots(KvTrVisMetafilesBlockHeader* block);
  static uint32_t count(const KvTrVisMetafilesBlockHeader* head);
  KvTrVisMetafilesBlockHeader* newBlock();
  void freeBlock(KvTrVisMetafilesBlockHeader* block);

  List m_available;
  List m_full;
  KvSmartPtr<KvTrVisMtSubContext> m_subContext;
  KvMutexPtr m_lock;
};

// The slot client of the device's own pool. Releasing a package removes its elements from the model's storage; it
// is defined with the geometry package, which this layer cannot see.
struct KvTrVisMetafilesPoolClient {
  using Slot = KvTrVisMetafileSlot;
  static void releasePackage(Slot& slot);
};

class KvTrVisMetafilesPool : public KvRxObject, public KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient> {
 public:
  explicit KvTrVisMetafilesPool(KvTrVisMtSubContext* subContext)
      : KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient>(subContext) {}
};

extern template class KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient>;
