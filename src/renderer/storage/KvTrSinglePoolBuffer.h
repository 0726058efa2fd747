// One growable buffer of fixed-size elements with a lock-free free list: the image, OLE and attribute pools, the
// layer and material pools of the renderer core, and every record table of the other pools. The buffer moves when it
// grows, so every access holds the lock shared and growth holds it exclusively.
#pragma once

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "kvbase/rx/basics/KvAllocator.h"
#include "renderer/storage/KvTrPoolLock.h"
#include "renderer/storage/KvTrPoolMemory.h"

namespace GlPool {

// A buffer never holds more places than this, so that 0xFFFFFFFF stays free to end the free list.
constexpr uint64_t kMaxBufferPlaces = 0xFFFFFFFEu;

template <class Ele>
class SinglePoolBuffer {
  static_assert(sizeof(Ele) >= 4 && sizeof(Ele) % 4 == 0, "a free place keeps its link in its first word");

 public:
  SinglePoolBuffer(uint64_t step = 1024, uint64_t factor = 2, uint64_t cap = 1048576)
      : m_step(step), m_factor(factor), m_cap(cap) {}
  ~SinglePoolBuffer() { release(); }
  SinglePoolBuffer(const SinglePoolBuffer&) = delete;
  SinglePoolBuffer& operator=(const SinglePoolBuffer&) = delete;

  void setGrowth(uint64_t step, uint64_t factor, uint64_t cap) {
    m_step = step;
    m_factor = factor;
    m_cap = cap;
  }

  // A free place, the buffer grown when none is left; throws KvError 6 with the buffer as it was.
  uint32_t allocSlot();
  // Gives a place back. A place outside the buffer, one that is not in use, or an empty buffer changes nothing and
  // answers false; `removed`, when given, receives the element as it was.
  bool freeSlot(uint32_t place, Ele* removed = nullptr);
  // Frees the buffer: capacity 0, no free place, dirty word 0. The growth step keeps its grown value.
  void release();

  // One element copied out or in under the shared lock; false for a place that holds no element.
  bool read(uint32_t place, Ele& out) const;
  bool write(uint32_t place, const Ele& value);
  // Runs f(Ele&) on a live element under the shared lock; false when the place holds no element.
  template <class F>
  bool update(uint32_t place, F&& f);
  // Runs f(const Ele* buffer, capacity) under the shared lock: the renderer's upload and the checks of the tests.
  template <class F>
  void visit(F&& f) const {
    std::shared_lock lock(m_lock);
    f(reinterpret_cast<const Ele*>(m_data), m_capacity);
  }

  bool isLive(uint32_t place) const {
    std::shared_lock lock(m_lock);
    return m_used.test(place);
  }
  uint64_t capacity() const { return m_capacity; }
  uint64_t liveCount() const { return m_live.load(std::memory_order_acquire); }
  uint64_t step() const { return m_step; }
  uint32_t freeHead() const { return FreeHead::index(m_freeHead.load(std::memory_order_acquire)); }
  std::atomic<uint32_t>& dirty() { return m_dirty; }
  uint32_t dirtyWord() const { return m_dirty.load(std::memory_order_acquire); }
  // Taken before the upload, as a multi pool's block.
  uint32_t takeDirty() { return m_dirty.exchange(0, std::memory_order_acq_rel); }
  // Runs f(Ele&) on every live element under the exclusive lock.
  template <class F>
  void forEachLive(F&& f) {
    std::unique_lock lock(m_lock);
    for (uint64_t i = 0; m_data && i < m_capacity; ++i)
      if (m_used.test(i))
        f(*reinterpret_cast<Ele*>(place(static_cast<uint32_t>(i))));
  }
  // Every free place in list order, walked under the exclusive lock (for checks); stops after `limit` places.
  template <class F>
  void forEachFree(F&& f, uint64_t limit) const;

 private:
  std::byte* place(uint32_t index) const { return m_data + size_t{index} * sizeof(Ele); }
  void grow();

  std::byte* m_data = nullptr;
  mutable KvTrPoolLock m_lock;
  std::atomic<uint64_t> m_live{0};
  std::atomic<uint64_t> m_freeHead{FreeHead::make(0, kKvTrNone)};
  uint64_t m_capacity = 0;
  uint64_t m_step;
  uint64_t m_factor;
  uint64_t m_cap;
  std::atomic<uint32_t> m_dirty{0};
  SlotBits m_used;
};

template <class Ele>
uint32_t SinglePoolBuffer<Ele>::allocSlot() {
  for (;;) {
    {
      std::shared_lock lock(m_lock);
      uint64_t head = m_freeHead.load(std::memory_order_acquire);
      while (m_data && FreeHead::index(head) != kKvTrNone) {
        const uint32_t index = FreeHead::index(head);
        const uint32_t next = loadLink(place(index));
        if (m_freeHead.compare_exchange_weak(head, FreeHead::next(head, next), std::memory_order_acq_rel)) {
          m_used.set(index);
          m_live.fetch_add(1, std::memory_order_relaxed);
          m_dirty.fetch_or(kKvTrDirtyAdded, std::memory_order_acq_rel);
          return index;
        }
      }
    }
    std::unique_lock lock(m_lock);
    if (!m_data || FreeHead::index(m_freeHead.load(std::memory_order_acquire)) == kKvTrNone)
      grow();
  }
}

template <class Ele>
void SinglePoolBuffer<Ele>::grow() {
  const uint64_t added = std::max<uint64_t>(m_step, 1);
  const uint64_t capacity = m_capacity + added;
  if (capacity > kMaxBufferPlaces)
    throwOutOfMemory();
  // Both allocations come first, so that a failure leaves places, links and counts as they were.
  auto* data = static_cast<std::byte*>(reallocOrThrow(m_data, capacity * sizeof(Ele), m_capacity * sizeof(Ele)));
  const bool first = !m_data;
  m_data = data;
  m_used.grow(capacity);
  for (uint64_t i = m_capacity; i < capacity; ++i)
    storeLink(place(static_cast<uint32_t>(i)), i + 1 < capacity ? static_cast<uint32_t>(i + 1) : kKvTrNone);
  m_freeHead.exchange(FreeHead::next(m_freeHead.load(), static_cast<uint32_t>(m_capacity)));
  m_capacity = capacity;
  m_step = std::min(m_step * m_factor, m_cap);
  m_dirty.exchange(first ? kKvTrDirtyNewMemory : kKvTrDirtyReallocated);
}

template <class Ele>
bool SinglePoolBuffer<Ele>::freeSlot(uint32_t index, Ele* removed) {
  std::shared_lock lock(m_lock);
  if (!m_data || index >= m_capacity || !m_used.reset(index))
    return false;
  if (removed)
    std::memcpy(static_cast<void*>(removed), place(index), sizeof(Ele));
  // A freed place keeps nothing of its element (no stale pointer of an image's items, for one).
  std::memset(place(index), 0, sizeof(Ele));
  uint64_t head = m_freeHead.load(std::memory_order_acquire);
  do {
    storeLink(place(index), FreeHead::index(head));
  } while (!m_freeHead.compare_exchange_weak(head, FreeHead::next(head, index), std::memory_order_acq_rel));
  m_live.fetch_sub(1, std::memory_order_relaxed);
  m_dirty.fetch_or(kKvTrDirtyRemoved, std::memory_order_acq_rel);
  return true;
}

template <class Ele>
void SinglePoolBuffer<Ele>::release() {
  std::unique_lock lock(m_lock);
  kvrxFree(m_data);
  m_data = nullptr;
  m_used.clear();
  m_capacity = 0;
  m_freeHead.exchange(FreeHead::next(m_freeHead.load(), kKvTrNone));
  m_live.exchange(0);
  m_dirty.exchange(0);
}

template <class Ele>
bool SinglePoolBuffer<Ele>::read(uint32_t index, Ele& out) const {
  std::shared_lock lock(m_lock);
  if (!m_used.test(index))
    return false;
  std::memcpy(static_cast<void*>(&out), place(index), sizeof(Ele));
  return true;
}

template <class Ele>
bool SinglePoolBuffer<Ele>::write(uint32_t index, const Ele& value) {
  std::shared_lock lock(m_lock);
  if (!m_used.test(index))
    return false;
  std::memcpy(place(index), static_cast<const void*>(&value), sizeof(Ele));
  return true;
}

template <class Ele>
template <class F>
bool SinglePoolBuffer<Ele>::update(uint32_t index, F&& f) {
  std::shared_lock lock(m_lock);
  if (!m_used.test(index))
    return false;
  f(*reinterpret_cast<Ele*>(place(index)));
  return true;
}

template <class Ele>
template <class F>
void SinglePoolBuffer<Ele>::forEachFree(F&& f, uint64_t limit) const {
  std::unique_lock lock(m_lock);
  uint32_t index = FreeHead::index(m_freeHead.load());
  for (uint64_t n = 0; m_data && index != kKvTrNone && n < limit; ++n) {
    f(index);
    if (index >= m_capacity)
      return;
    index = loadLink(place(index));
  }
}

}  // namespace GlPool
