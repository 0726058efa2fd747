// The Windows thread heaps: a growable private heap per thread, made on the thread's first allocation and kept for
// the life of the process, since blocks of it may outlive the thread. Each headed block starts with a header naming
// its heap, as large as the alignment the heap gives, so the payload keeps that alignment. Each heap also has a
// number in a table, which is all that the owner of a bare block keeps.
#include "util/KvThreadHeap.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace {

struct alignas(16) BlockHeader {
  HANDLE heap;
};

// Number 0 stands for the process heap, which bare blocks come from on threads made after the table filled up.
constexpr uint32_t kMaxNumberedHeaps = 4096;
constexpr KvThreadHeapId kProcessHeapId = 0;
// A slot is written once, by the thread whose heap it names, before any block of that heap exists; whoever frees a
// bare block got it through whatever handed the block over, after that write.
HANDLE g_numberedHeaps[kMaxNumberedHeaps];
std::atomic<uint32_t> g_nextHeapId{kProcessHeapId + 1};

struct ThreadHeap {
  HANDLE handle = nullptr;
  KvThreadHeapId id = kProcessHeapId;
};

thread_local ThreadHeap t_heap;

const ThreadHeap& threadHeap() {
  if (!t_heap.handle) {
    t_heap.handle = HeapCreate(0, 0, 0);
    const uint32_t id = t_heap.handle ? g_nextHeapId.fetch_add(1, std::memory_order_relaxed) : kMaxNumberedHeaps;
    if (id < kMaxNumberedHeaps) {
      g_numberedHeaps[id] = t_heap.handle;
      t_heap.id = static_cast<KvThreadHeapId>(id);
    }
  }
  return t_heap;
}

HANDLE heapNumbered(KvThreadHeapId id) { return id == kProcessHeapId ? GetProcessHeap() : g_numberedHeaps[id]; }

}  // namespace

void* kvThreadHeapAllocate(size_t size) {
  HANDLE heap = threadHeap().handle;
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

void* kvThreadHeapAllocateBare(size_t size, KvThreadHeapId& heap) {
  const ThreadHeap& own = threadHeap();
  const KvThreadHeapId id = own.handle ? own.id : kProcessHeapId;
  void* block = HeapAlloc(heapNumbered(id), 0, size ? size : 1);
  if (!block)
    throw std::bad_alloc();
  heap = id;
  return block;
}

void kvThreadHeapFreeBare(void* block, KvThreadHeapId heap) noexcept {
  if (block)
    HeapFree(heapNumbered(heap), 0, block);
}

bool kvThreadHeapShrinkBare(void* block, KvThreadHeapId heap, size_t size) noexcept {
  if (!block)
    return false;
  return HeapReAlloc(heapNumbered(heap), HEAP_REALLOC_IN_PLACE_ONLY, block, size ? size : 1) == block;
}
