// The definitions of KvTrVisMetafilesPoolBase, included by the file that instantiates a client's pool.
#pragma once

#include <new>

#include "kvbase/rx/basics/KvAllocator.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvTrVisMetafilesPoolBase.h"

// Slots still in use are reset before their block is freed, so the client can release what they
// hold. Unlinking moves the list head on, which ends the inner loop.
template <class Client>
KvTrVisMetafilesPoolBase<Client>::~KvTrVisMetafilesPoolBase() {
  for (List* list : {&m_available, &m_full}) {
    while (KvTrVisMetafilesBlockHeader* block = list->head) {
      list->unlink(block);
      Slot* first = slots(block);
      for (uint32_t i = 0; i < kSlotsPerBlock; ++i) {
        if (first[i].block)
          Client::resetSlot(first[i]);
      }
      freeBlock(block);
    }
  }
}

// Asking m_lock for its mutex happens only in the parallel case, so a pool used serially never
// makes one.
template <class Client>
KvMutexPtrAutoLock KvTrVisMetafilesPoolBase<Client>::lockPoolMutex() {
  const KvTrVisMtSubContext* subContext = m_subContext.get();
  return KvMutexPtrAutoLock(subContext && subContext->runsInParallel() ? m_lock.get() : nullptr);
}

// The slots begin right after the header, at block + 1.
template <class Client>
typename Client::Slot* KvTrVisMetafilesPoolBase<Client>::slots(KvTrVisMetafilesBlockHeader* block) {
  return reinterpret_cast<Slot*>(block + 1);
}

// Valid only while the slot's block field is set.
template <class Client>
uint32_t KvTrVisMetafilesPoolBase<Client>::slotIndex(const Slot* slot) {
  return static_cast<uint32_t>(slot - slots(slot->block));
}

template <class Client>
uint32_t KvTrVisMetafilesPoolBase<Client>::count(const KvTrVisMetafilesBlockHeader* head) {
  uint32_t n = 0;
  for (; head; head = head->next)
    ++n;
  return n;
}

template <class Client>
KvTrVisMetafilesBlockHeader* KvTrVisMetafilesPoolBase<Client>::newBlock() {
  // Without this, the first slot after the header could be misaligned.
  static_assert(sizeof(KvTrVisMetafilesBlockHeader) % alignof(Slot) == 0, "slots follow the header aligned");
  void* memory = mimalloc_alloc(sizeof(KvTrVisMetafilesBlockHeader) + kSlotsPerBlock * sizeof(Slot));
  if (!memory)
    throw KvError(Kvix::eOutOfMemory);
  auto* block = new (memory) KvTrVisMetafilesBlockHeader{};
  block->pool = this;
  block->freeCount = kSlotsPerBlock;
  Slot* first = slots(block);
  for (uint32_t i = 0; i < kSlotsPerBlock; ++i)
    new (first + i) Slot{};
  return block;
}

// Reverses newBlock: slots and header are destroyed by hand because they were built in raw memory.
// The block must already be unlinked.
template <class Client>
void KvTrVisMetafilesPoolBase<Client>::freeBlock(KvTrVisMetafilesBlockHeader* block) {
  Slot* first = slots(block);
  for (uint32_t i = 0; i < kSlotsPerBlock; ++i)
    first[i].~Slot();
  block->~KvTrVisMetafilesBlockHeader();
  mimalloc_free(block);
}

// Takes the slot at the head block's hint without a test, so the hint of an available block must
// be exactly its lowest free slot. With slots 0 to 4 taken and 2 given back, the hint is 2; taking
// it scans past 3 and 4 and leaves 5.
template <class Client>
typename Client::Slot* KvTrVisMetafilesPoolBase<Client>::acquire() {
  const KvMutexPtrAutoLock lock = lockPoolMutex();
  if (!m_available.head)
    m_available.pushBack(newBlock());
  KvTrVisMetafilesBlockHeader* block = m_available.head;
  Slot* first = slots(block);
  Slot* slot = first + block->hint;
  slot->block = block;
  --block->freeCount;
  uint32_t next = block->hint + 1;
  while (next < kSlotsPerBlock && first[next].block)
    ++next;
  block->hint = next;
  // A full block leaves the available list, so its head always has a free slot.
  if (block->freeCount == 0) {
    m_available.unlink(block);
    m_full.pushFront(block);
  }
  return slot;
}

// A null slot or one that is already free is ignored.
template <class Client>
void KvTrVisMetafilesPoolBase<Client>::release(Slot* slot) {
  if (!slot || !slot->block)
    return;
  const KvMutexPtrAutoLock lock = lockPoolMutex();
  Client::resetSlot(*slot);
  KvTrVisMetafilesBlockHeader* block = slot->block;
  // No free slots means the block stands in the full list. It goes to the back of the available
  // list, and the hint of 128 lets any returned index lower it.
  if (block->freeCount == 0) {
    m_full.unlink(block);
    m_available.pushBack(block);
    block->hint = kSlotsPerBlock;
  }
  ++block->freeCount;
  // The return matters: the slot's memory went with the block.
  if (block->freeCount == kSlotsPerBlock) {
    m_available.unlink(block);
    freeBlock(block);
    return;
  }
  // The index is computed from the slot's block field, so it comes before the field is cleared.
  const uint32_t index = slotIndex(slot);
  slot->block = nullptr;
  if (index < block->hint)
    block->hint = index;
}

template <class Client>
void KvTrVisMetafilesPoolBase<Client>::List::pushFront(KvTrVisMetafilesBlockHeader* block) {
  block->previous = nullptr;
  block->next = head;
  if (head)
    head->previous = block;
  else
    tail = block;
  head = block;
}

template <class Client>
void KvTrVisMetafilesPoolBase<Client>::List::pushBack(KvTrVisMetafilesBlockHeader* block) {
  block->next = nullptr;
  block->previous = tail;
  if (tail)
    tail->next = block;
  else
    head = block;
  tail = block;
}

// A missing neighbour means the block is at that end, so the head or tail is updated instead.
// Clearing both links readies the block for another list.
template <class Client>
void KvTrVisMetafilesPoolBase<Client>::List::unlink(KvTrVisMetafilesBlockHeader* block) {
  (block->previous ? block->previous->next : head) = block->next;
  (block->next ? block->next->previous : tail) = block->previous;
  block->next = nullptr;
  block->previous = nullptr;
}
