// The allocator functions, forwarded to malloc, realloc and free.
#include "kvbase/rx/basics/KvAllocator.h"

#include <cstdlib>

namespace {

// malloc(0) may answer null, which callers would take for exhaustion.
size_t atLeastOne(size_t size) { return size ? size : 1; }

}  // namespace

void* mimalloc_alloc(size_t size) { return std::malloc(atLeastOne(size)); }

void* mimalloc_realloc(void* block, size_t size) { return std::realloc(block, atLeastOne(size)); }

void mimalloc_free(void* block) { std::free(block); }

void* kvrxAlloc(size_t size) { return std::malloc(atLeastOne(size)); }

void* kvrxRealloc(void* block, size_t newSize, size_t) { return std::realloc(block, atLeastOne(newSize)); }

void kvrxFree(void* block) { std::free(block); }
