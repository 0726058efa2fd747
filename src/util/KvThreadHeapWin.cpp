// The Windows thread heaps: a growable private heap per thread, made on the thread's first allocation and kept for
// the life of the process, since blocks of it may outlive the thread. Each block starts with a header naming its
// heap, as large as the alignment the heap gives, so the payload keeps that alignment.
#include "util/KvThreadHeap.h"

#include <windows.h>

#include <cstdint>
#include <new>

namespace {

struct alignas(16) BlockHeader {
  HANDLE heap;
};

thread_local HANDLE t_heap = nullptr;

HANDLE threadHeap() {
  if (!t_heap)
    t_heap = HeapCreate(0, 0, 0);
  return t_heap;
}

}  // namespace

void* kvThreadHeapAllocate(size_t size) {
  HANDLE heap = threadHeap();
  void* block =
      heap && size <= SIZE_MAX - sizeof(BlockHeader) ? HeapAlloc(heap, 0, sizeof(BlockHeader) + size) : nullptr;
  if (!block)
    throw std::bad_alloc();
  auto* header = static_cast<BlockHeader*>(block);
  header->heap = heap;
  return header + 1;
}

void kvThreadHeapFree(void* block) noexcept {
  if (!block)
    return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  HeapFree(header->heap, 0, header);
}

bool kvThreadHeapShrink(void* block, size_t size) noexcept {
  if (!block)
    return false;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  return HeapReAlloc(header->heap, HEAP_REALLOC_IN_PLACE_ONLY, header, sizeof(BlockHeader) + size) == header;
}
