// The block pool of the renderer's metafile machinery: one template for the device's pool of package records and the
// vectorizer's pool of metafile objects. Slots come in blocks of 128 allocated from the base library's allocator;
// blocks with a free slot stand in the available list, full ones in the full list, and a block whose slots have all
// come back is freed at once. Each block keeps a hint that is never above its lowest free slot, so that taking a slot
// does not scan from the start. The pool locks only while its sub-context's stream vectorizes in parallel
// (KvTrVisMtContext).
//
// The client names the slot type (which has a block field: null while the slot is free) and resets a slot that comes
// back. The definitions are in KvTrVisMetafilesPoolBaseImpl.h, for the file that instantiates a client's pool.
#pragma once

#include <cstdint>

#include "kvbase/rx/basics/KvMutex.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvTrVisMtContext.h"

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
  // Gives a slot back: the client resets it.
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
  // Holds the pool's mutex for one scope when the sub-context's stream runs in parallel; locks nothing otherwise.
  KvMutexPtrAutoLock lockPoolMutex();

  static Slot* slots(KvTrVisMetafilesBlockHeader* block);
  static uint32_t count(const KvTrVisMetafilesBlockHeader* head);
  KvTrVisMetafilesBlockHeader* newBlock();
  void freeBlock(KvTrVisMetafilesBlockHeader* block);

  List m_available;
  List m_full;
  KvSmartPtr<KvTrVisMtSubContext> m_subContext;
  KvMutexPtr m_lock;
};
