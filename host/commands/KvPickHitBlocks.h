// The heap blocks that hold the hits of picks. A window over a large drawing makes thousands of hits, a block of
// them at a time, and a pick's blocks are freed soon after it. Fresh heap blocks of that size come from pages that
// the process has not written lately (the first write to each is slow); picking again would write to such pages
// each time. So the large blocks that picks hand back are kept, a few, for the next pick to write into.
#pragma once

#include <cstddef>
#include <new>

// The kept blocks, shared by every pick of the process; safe to use from several threads.
class KvPickHitBlocks {
 public:
  // Blocks of at least this many bytes are kept; smaller ones go straight to the heap.
  static constexpr size_t kLeastKeptBytes = 16 * 1024;
  // At most this many bytes are kept between picks (a window of about 30,000 hits).
  static constexpr size_t kMostKeptBytes = 4 * 1024 * 1024;

  // A block of exactly bytes, a kept one of that size when there is one.
  static void* take(size_t bytes);
  // Hands a block of take back: kept while there is room, else freed.
  static void give(void* block, size_t bytes);
  // The bytes kept now.
  static size_t keptBytes();
};

// The allocator of hit lists: large blocks through KvPickHitBlocks, the rest from the heap.
template <class T>
struct KvPickHitAllocator {
  using value_type = T;

  KvPickHitAllocator() = default;
  template <class U>
  KvPickHitAllocator(const KvPickHitAllocator<U>&) {}

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < KvPickHitBlocks::kLeastKeptBytes)
      return static_cast<T*>(::operator new(bytes));
    return static_cast<T*>(KvPickHitBlocks::take(bytes));
  }
  void deallocate(T* block, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < KvPickHitBlocks::kLeastKeptBytes)
      ::operator delete(block);
    else
      KvPickHitBlocks::give(block, bytes);
  }
  template <class U>
  bool operator==(const KvPickHitAllocator<U>&) const {
    return true;
  }
};
