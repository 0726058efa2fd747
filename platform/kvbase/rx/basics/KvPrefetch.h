// Asking the processor for memory ahead of its use: a walk over scattered blocks asks for the blocks further on
// while it works on this one, so that it waits for many at once instead of for each in turn.
#pragma once

#include <cstddef>

// The bytes the processor fetches at a time.
constexpr size_t kKvCacheLine = 64;

// Asks for the first `lines` cache lines from `start`.
inline void kvPrefetchLines(const void* start, size_t lines) {
  const auto* bytes = static_cast<const char*>(start);
  for (size_t line = 0; line < lines; ++line)
    __builtin_prefetch(bytes + line * kKvCacheLine);
}

// Asks for every cache line of `size` bytes from `start`.
inline void kvPrefetchBytes(const void* start, size_t size) {
  kvPrefetchLines(start, (size + kKvCacheLine - 1) / kKvCacheLine);
}
