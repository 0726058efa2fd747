/*
 * Turns a null answer from the runtime allocator into a thrown error and grows the bit set through
 * the same path, so a failed growth throws before any member changes.
 */
#include "renderer/storage/KvTrPoolMemory.h"

#include <cstring>

#include "kvbase/rx/basics/KvAllocator.h"
#include "kvbase/rx/basics/KvError.h"

namespace GlPool {

void throwOutOfMemory() { throw KvError(Kvix::eOutOfMemory, "the geometry pools ran out of memory"); }

void* allocOrThrow(size_t bytes) {
  void* block = kvrxAlloc(bytes);
  if (!block)
    throwOutOfMemory();
  return block;
}

void* reallocOrThrow(void* block, size_t newBytes, size_t oldBytes) {
  // A null block has nothing to move, so the first growth is a plain allocation.
  void* moved = block ? kvrxRealloc(block, newBytes, oldBytes) : kvrxAlloc(newBytes);
  if (!moved)
    throwOutOfMemory();
  return moved;
}

SlotBits::~SlotBits() { clear(); }

void SlotBits::grow(size_t slots) {
  const size_t oldWords = (m_slots + 63) / 64;
  const size_t newWords = (slots + 63) / 64;
  if (newWords > oldWords) {
    // Growth runs under the owner's exclusive lock, so plain copies of the atomic words are safe here.
    void* words = reallocOrThrow(m_words, newWords * sizeof(uint64_t), oldWords * sizeof(uint64_t));
    std::memset(static_cast<uint64_t*>(words) + oldWords, 0, (newWords - oldWords) * sizeof(uint64_t));
    m_words = static_cast<std::atomic<uint64_t>*>(words);
  }
  // 65 and 100 slots both need two words, so such a growth only raises the bound that test()
  // checks. A smaller request never shrinks it.
  if (slots > m_slots)
    m_slots = slots;
}

void SlotBits::clear() {
  kvrxFree(m_words);
  m_words = nullptr;
  m_slots = 0;
}

}  // namespace GlPool
