#include "pixels/raster/KvddFillPixels.h"

#include <algorithm>

namespace {

constexpr size_t kStringStoreMinimum = 32;

}  // namespace

void kvddFillPixelsPlain(uint32_t* first, size_t count, uint32_t pixel) { std::fill_n(first, count, pixel); }

void kvddFillPixels(uint32_t* first, size_t count, uint32_t pixel) {
#if defined(__x86_64__)
  if (count >= kStringStoreMinimum) {
    // rep stosd: stores eax to [rdi], rcx times, forward (the ABI keeps the direction flag clear).
    asm volatile("rep stosl" : "+D"(first), "+c"(count) : "a"(pixel) : "memory");
    return;
  }
#endif
  kvddFillPixelsPlain(first, count, pixel);
}
