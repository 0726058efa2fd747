// What every pool kind shares: the root class, memory from the runtime allocator that throws KvError 6 instead of
// answering null, versioned free-list heads, and the bit set that tells a live slot from a freed one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "renderer/storage/KvTrElementHandle.h"

namespace GlPool {

class BasePool {
 public:
  virtual ~BasePool() = default;
};

// kvrxAlloc and kvrxRealloc, throwing KvError with Kvix::eOutOfMemory when memory runs out; the old block of a
// failed reallocation stays as it was.
void* allocOrThrow(size_t bytes);
void* reallocOrThrow(void* block, size_t newBytes, size_t oldBytes);
[[noreturn]] void throwOutOfMemory();

// The head of an intrusive lock-free free list: the first free index in the low word and a version in the high word
// that every push and pop advances, so that a compare-and-swap fails when a slot was popped and pushed back between
// another thread's read of the head and its swap.
struct FreeHead {
  static constexpr uint64_t make(uint64_t version, uint32_t index) { return (version << 32) | index; }
  static constexpr uint32_t index(uint64_t head) { return static_cast<uint32_t>(head); }
  static constexpr uint64_t next(uint64_t head, uint32_t index) { return make((head >> 32) + 1, index); }
};

// The link word of a free slot: the first four bytes of the slot hold the next free index. A thread that lost the
// race for a slot may still read its link while the winner writes the element, so the link is read atomically.
inline uint32_t loadLink(std::byte* slot) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(slot)).load(std::memory_order_relaxed);
}
inline void storeLink(std::byte* slot, uint32_t next) {
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(slot)).store(next, std::memory_order_relaxed);
}

// One bit per slot, set while the slot holds an element: a second remove of the same handle, or a handle of a slot
// that was never handed out, finds its bit clear and changes nothing.
class SlotBits {
 public:
  SlotBits() = default;
  ~SlotBits();
  SlotBits(const SlotBits&) = delete;
  SlotBits& operator=(const SlotBits&) = delete;

  // Grows to cover `slots` slots, the new ones clear; throws KvError 6 and keeps the old bits when memory runs out.
  void grow(size_t slots);
  void clear();
  // The slot's previous state.
  bool set(size_t slot) { return word(slot).fetch_or(bit(slot), std::memory_order_acq_rel) & bit(slot); }
  bool reset(size_t slot) { return word(slot).fetch_and(~bit(slot), std::memory_order_acq_rel) & bit(slot); }
  bool test(size_t slot) const { return slot < m_slots && (word(slot).load(std::memory_order_acquire) & bit(slot)); }

 private:
  static uint64_t bit(size_t slot) { return uint64_t{1} << (slot % 64); }
  std::atomic<uint64_t>& word(size_t slot) const { return m_words[slot / 64]; }

  std::atomic<uint64_t>* m_words = nullptr;
  size_t m_slots = 0;
};

}  // namespace GlPool
