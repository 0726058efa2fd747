// Blocks for the objects that regeneration makes by the million on its worker threads (the 2D metafile's records and
// containers). On Windows each thread allocates from a heap of its own instead of the process's C heap, whose single
// lock the workers would otherwise queue on for every entity; a block remembers its heap, so any thread may free it.
// Elsewhere the blocks come from the C allocator, so that the sanitizers see every one of them.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of at least `size` bytes, aligned as operator new aligns; throws std::bad_alloc when there is no memory.
void* kvThreadHeapAllocate(size_t size);
// Gives back a block of kvThreadHeapAllocate (null does nothing), from whichever thread.
void kvThreadHeapFree(void* block) noexcept;
// Cuts a block to its first `size` bytes without moving it, giving the rest back to the heap; false when the block
// keeps its size (the C allocator cannot promise to shrink in place). The block stays usable either way.
bool kvThreadHeapShrink(void* block, size_t size) noexcept;

// The same three for bare blocks, which carry nothing of their own before the payload: the owner keeps the number
// of the heap that gave the block and passes it back to free or shrink it from whichever thread. For an object made
// once per entity, where the header would be an eighth of the object. Bare and headed blocks never mix.
using KvThreadHeapId = uint16_t;
void* kvThreadHeapAllocateBare(size_t size, KvThreadHeapId& heap);
void kvThreadHeapFreeBare(void* block, KvThreadHeapId heap) noexcept;
bool kvThreadHeapShrinkBare(void* block, KvThreadHeapId heap, size_t size) noexcept;
