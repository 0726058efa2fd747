// The scratch buffers of an output geometry (rounded points, gradient vertices and triangles) keep their memory from
// one viewport to the next, but a buffer that one huge primitive grew is given back when its view ends.
#pragma once

#include <cstddef>

inline constexpr size_t kKvGiScratchInitialCapacity = 512;
inline constexpr size_t kKvGiScratchTrimAbove = 1'048'576;
inline constexpr size_t kKvGiScratchTrimTo = 1024;

// Replaces a buffer whose capacity (not its size: the buffer is empty between primitives) passed the limit by a small
// one.
template <class Buffer>
void kvGiTrimScratch(Buffer& buffer) {
  if (buffer.capacity() > kKvGiScratchTrimAbove) {
    Buffer smaller;
    smaller.reserve(kKvGiScratchTrimTo);
    buffer.swap(smaller);
  }
}
