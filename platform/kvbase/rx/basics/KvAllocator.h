// The base library's allocator. Every function forwards to the C allocator, so that the sanitizers and the C
// runtime's own checks see each block; blocks from one family may only be freed by the same family.
#pragma once

#include <cstddef>

// Blocks of raw memory; null when the memory is exhausted (a size of 0 gives a block of its own).
void* mimalloc_alloc(size_t size);
// Resizes a block from mimalloc_alloc (null allocates); null when the memory is exhausted, the old block then stays.
void* mimalloc_realloc(void* block, size_t size);
void mimalloc_free(void* block);

// The runtime's allocation family, used by pools and node tables. kvrxRealloc is told the old size as well, so that
// callers need not keep it anywhere else.
void* kvrxAlloc(size_t size);
void* kvrxRealloc(void* block, size_t newSize, size_t oldSize);
void kvrxFree(void* block);

// Makes kvrxAlloc and kvrxRealloc answer null, as on exhausted memory, once `successes` further calls of theirs have
// succeeded, until it is called with a negative count. Tests use it to check what callers do when memory runs out.
void kvrxFailAllocationsAfter(long long successes);
