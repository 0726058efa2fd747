// The allocator functions, forwarded to malloc, realloc and free.
#include "kvbase/rx/basics/KvAllocator.h"

#include <atomic>
#include <cstdlib>

namespace {

// malloc(0) may answer null, which callers would take for exhaustion.
size_t atLeastOne(size_t size) { return size ? size : 1; }

// Calls of the runtime family still allowed to succeed; negative when no failure is asked for.
std::atomic<long long> g_allowedAllocations{-1};

bool runtimeAllocationFails() {
  long long allowed = g_allowedAllocations.load(std::memory_order_relaxed);
  while (allowed > 0 && !g_allowedAllocations.compare_exchange_weak(allowed, allowed - 1, std::memory_order_relaxed)) {
  }
  return allowed == 0;
}

}  // namespace

void* mimalloc_alloc(size_t size) { return std::malloc(atLeastOne(size)); }

void* mimalloc_realloc(void* block, size_t size) { return std::realloc(block, atLeastOne(size)); }

void mimalloc_free(void* block) { std::free(block); }

void* kvrxAlloc(size_t size) { return runtimeAllocationFails() ? nullptr : std::malloc(atLeastOne(size)); }

void* kvrxRealloc(void* block, size_t newSize, size_t) {
  return runtimeAllocationFails() ? nullptr : std::realloc(block, atLeastOne(newSize));
}

void kvrxFailAllocationsAfter(long long successes) {
  g_allowedAllocations.store(successes < 0 ? -1 : successes, std::memory_order_relaxed);
}

void kvrxFree(void* block) { std::free(block); }
