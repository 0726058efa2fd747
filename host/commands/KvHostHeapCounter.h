// What the bench knows of the heap: the bytes in use in every heap of the process, and a count of the allocations
// that the system's modules make while a counter is on.
#pragma once

#include <cstdint>

// The bytes of every busy block of every heap of the process (the C runtime's heap, the process heap and the private
// heaps alike), walked block by block: slow, for before-and-after figures.
uint64_t kvhostHeapBytesInUse();

// Counts calls of the C allocator (malloc, calloc, realloc, _aligned_malloc) and of HeapAlloc / HeapReAlloc made by
// the system's modules and the C++ runtime while an object lives. The first object patches the import tables of
// those modules once (operator new reaches malloc through the C++ runtime's table); the patch stays for the process.
class KvHostAllocationCounter {
 public:
  KvHostAllocationCounter();
  KvHostAllocationCounter(const KvHostAllocationCounter&) = delete;
  KvHostAllocationCounter& operator=(const KvHostAllocationCounter&) = delete;
  ~KvHostAllocationCounter();
  // The allocations since the object was made.
  uint64_t count() const;

 private:
  uint64_t m_start;
};
