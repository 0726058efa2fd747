// The multi pool: fixed-size elements in a list of blocks that never move, handed out and taken back by many threads
// without a lock (each block keeps an intrusive versioned free list); only the creation of a block is serialised.
// The renderer uploads a block whole whenever its dirty word is non-zero.
#pragma once

#include <algorithm>
#include <mutex>
#include <new>

#include "kvbase/rx/basics/KvAllocator.h"
#include "renderer/storage/KvTrPoolLock.h"
#include "renderer/storage/KvTrPoolMemory.h"

namespace GlPool {

// The block byte of a handle is 8 bits wide: a pool of more blocks would alias the handles of block 0.
constexpr uint32_t kMaxBlocks = 256;

struct MultiBlock {
  std::byte* data = nullptr;  // capacity elements
  uint32_t capacity = 0;
  uint32_t rendererWords[4] = {};  // the renderer's GL buffer and vertex-array names; the pool only zeroes them
  std::atomic<uint64_t> freeHead{FreeHead::make(0, kKvTrNone)};
  std::atomic<uint32_t> live{0};
  std::atomic<uint32_t> dirty{0};
  SlotBits used;

  // What changed since the last upload, cleared at once: the reader takes it before it uploads the block, so that a
  // change made during the upload raises the word again for the next one.
  uint32_t takeDirty() { return dirty.exchange(0, std::memory_order_acq_rel); }
};

template <class Ele>
class MultiPool : public BasePool {
  static_assert(sizeof(Ele) % 4 == 0, "a free element keeps its link in its first word");

 public:
  MultiPool(uint32_t step = 1024, uint32_t factor = 1, uint32_t cap = 126976)
      : m_step(step), m_factor(factor), m_cap(cap) {}
  ~MultiPool() override { release(); }

  // A free element: its block and slot, and its memory, which the caller then writes without a lock. Throws
  // KvError 6 when a block is needed and memory runs out or the pool already has 256 blocks.
  Ele* allocateSlot(uint32_t& block, uint32_t& slot);
  // allocateSlot with the handle filled: slot, code, the flag nibble and the block.
  Ele* allocate(uint8_t code, uint8_t flags, KvTrElementHandle& handle) {
    uint32_t block = 0;
    uint32_t slot = 0;
    Ele* element = allocateSlot(block, slot);
    handle = {};
    handle.index = slot;
    handle.code = code;
    handle.flags = flags & kKvTrHandleFlagNibble;
    handle.block = static_cast<uint8_t>(block);
    return element;
  }
  // Gives an element back; a block or slot outside the pool or an element not in use changes nothing.
  bool freeSlot(uint32_t block, uint32_t slot);
  bool free(const KvTrElementHandle& handle) { return freeSlot(handle.blockWord(), handle.index); }
  void release();

  uint32_t blockCount() const { return m_blockCount.load(std::memory_order_acquire); }
  MultiBlock* block(uint32_t index) const {
    return index < blockCount() ? m_blocks[index].load(std::memory_order_acquire) : nullptr;
  }
  uint32_t blockCapacity(uint32_t index) const {
    const MultiBlock* b = block(index);
    return b ? b->capacity : 0;
  }
  // A live element, or null for a handle that names none.
  Ele* element(uint32_t block, uint32_t slot) const {
    const MultiBlock* b = this->block(block);
    return b && b->used.test(slot) ? reinterpret_cast<Ele*>(b->data + size_t{slot} * sizeof(Ele)) : nullptr;
  }
  // Runs f(slot) along the block's free list; stops after `limit` slots, so that a cycle cannot hang a check.
  template <class F>
  void walkFree(uint32_t block, F&& f, uint32_t limit) const {
    const MultiBlock* b = this->block(block);
    uint32_t slot = b ? FreeHead::index(b->freeHead.load(std::memory_order_acquire)) : kKvTrNone;
    for (uint32_t n = 0; slot != kKvTrNone && n < limit; ++n) {
      f(slot);
      if (slot >= b->capacity)
        return;
      slot = loadLink(slotAt(b, slot));
    }
  }
  uint32_t step() const { return m_step; }
  int32_t currentBlock() const { return m_current.load(std::memory_order_acquire); }

 private:
  static std::byte* slotAt(const MultiBlock* b, uint32_t slot) { return b->data + size_t{slot} * sizeof(Ele); }
  bool tryPop(MultiBlock* b, uint32_t& slot);
  void grow();
  MultiBlock* createBlock(uint32_t capacity);

  std::atomic<MultiBlock*> m_blocks[kMaxBlocks] = {};
  std::atomic<uint32_t> m_blockCount{0};
  std::atomic<int32_t> m_current{-1};
  uint32_t m_step;
  uint32_t m_factor;
  uint32_t m_cap;
  KvTrPoolLock m_growLock;  // taken exclusively, only to create blocks
};

template <class Ele>
bool MultiPool<Ele>::tryPop(MultiBlock* b, uint32_t& slot) {
  uint64_t head = b->freeHead.load(std::memory_order_acquire);
  while (FreeHead::index(head) != kKvTrNone) {
    const uint32_t index = FreeHead::index(head);
    if (b->freeHead.compare_exchange_weak(head, FreeHead::next(head, loadLink(slotAt(b, index))),
                                          std::memory_order_acq_rel)) {
      b->used.set(index);
      b->live.fetch_add(1, std::memory_order_relaxed);
      b->dirty.fetch_or(kKvTrDirtyAdded, std::memory_order_acq_rel);
      slot = index;
      return true;
    }
  }
  return false;
}

template <class Ele>
Ele* MultiPool<Ele>::allocateSlot(uint32_t& block, uint32_t& slot) {
  for (;;) {
    int32_t current = m_current.load(std::memory_order_acquire);
    while (current >= 0) {
      MultiBlock* b = m_blocks[current].load(std::memory_order_acquire);
      if (tryPop(b, slot)) {
        block = static_cast<uint32_t>(current);
        return reinterpret_cast<Ele*>(slotAt(b, slot));
      }
      // The block is full: whoever clears the current block first sends everyone to growth.
      if (m_current.compare_exchange_strong(current, -1, std::memory_order_acq_rel))
        break;
    }
    grow();
  }
}

template <class Ele>
void MultiPool<Ele>::grow() {
  std::unique_lock lock(m_growLock);
  int32_t current = m_current.load(std::memory_order_acquire);
  if (current >= 0) {
    if (FreeHead::index(m_blocks[current].load()->freeHead.load(std::memory_order_acquire)) != kKvTrNone)
      return;
    m_current.compare_exchange_strong(current, -1, std::memory_order_acq_rel);
  }
  const uint32_t count = blockCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (FreeHead::index(m_blocks[i].load()->freeHead.load(std::memory_order_acquire)) != kKvTrNone) {
      m_current.exchange(static_cast<int32_t>(i));
      return;
    }
  }
  if (m_current.load(std::memory_order_acquire) >= 0)
    return;
  if (count >= kMaxBlocks)
    throwOutOfMemory();
  MultiBlock* b = createBlock(m_step);
  m_step = std::min(m_step * m_factor, m_cap);
  m_blocks[count].store(b, std::memory_order_release);
  m_blockCount.store(count + 1, std::memory_order_release);
  m_current.store(static_cast<int32_t>(count), std::memory_order_release);
}

template <class Ele>
MultiBlock* MultiPool<Ele>::createBlock(uint32_t capacity) {
  capacity = std::max<uint32_t>(capacity, 1);
  auto* data = static_cast<std::byte*>(allocOrThrow(size_t{capacity} * sizeof(Ele)));
  void* record = kvrxAlloc(sizeof(MultiBlock));
  if (!record) {
    kvrxFree(data);
    throwOutOfMemory();
  }
  auto* b = new (record) MultiBlock;
  try {
    b->used.grow(capacity);
  } catch (...) {
    b->~MultiBlock();
    kvrxFree(record);
    kvrxFree(data);
    throw;
  }
  b->data = data;
  b->capacity = capacity;
  for (uint32_t i = 0; i < capacity; ++i)
    storeLink(slotAt(b, i), i + 1 < capacity ? i + 1 : kKvTrNone);
  b->freeHead.store(FreeHead::make(0, 0), std::memory_order_release);
  b->dirty.exchange(kKvTrDirtyNewMemory);
  return b;
}

template <class Ele>
bool MultiPool<Ele>::freeSlot(uint32_t block, uint32_t slot) {
  MultiBlock* b = this->block(block);
  if (!b || slot >= b->capacity || !b->used.reset(slot))
    return false;
  uint64_t head = b->freeHead.load(std::memory_order_acquire);
  do {
    storeLink(slotAt(b, slot), FreeHead::index(head));
  } while (!b->freeHead.compare_exchange_weak(head, FreeHead::next(head, slot), std::memory_order_acq_rel));
  b->live.fetch_sub(1, std::memory_order_relaxed);
  b->dirty.fetch_or(kKvTrDirtyRemoved, std::memory_order_acq_rel);
  return true;
}

template <class Ele>
void MultiPool<Ele>::release() {
  std::unique_lock lock(m_growLock);
  const uint32_t count = blockCount();
  m_blockCount.store(0, std::memory_order_release);
  m_current.store(-1, std::memory_order_release);
  for (uint32_t i = 0; i < count; ++i) {
    MultiBlock* b = m_blocks[i].exchange(nullptr);
    kvrxFree(b->data);
    b->~MultiBlock();
    kvrxFree(b);
  }
}

}  // namespace GlPool
