// Off Windows the thread heaps are the C allocator itself, where the sanitizers see every block.
#include "util/KvThreadHeap.h"

#include <cstdlib>
#include <new>

void* kvThreadHeapAllocate(size_t size) {
  if (void* block = std::malloc(size ? size : 1))
    return block;
  throw std::bad_alloc();
}

void kvThreadHeapFree(void* block) noexcept { std::free(block); }

bool kvThreadHeapShrink(void*, size_t) noexcept { return false; }

// One heap: every bare block has the number 0.
void* kvThreadHeapAllocateBare(size_t size, KvThreadHeapId& heap) {
  heap = 0;
  return kvThreadHeapAllocate(size);
}

void kvThreadHeapFreeBare(void* block, KvThreadHeapId) noexcept { std::free(block); }

bool kvThreadHeapShrinkBare(void*, KvThreadHeapId, size_t) noexcept { return false; }
