// The buffer blocks of KvArray: the shared empty buffer, allocation and the growth rule.
#include "kvbase/rx/basics/KvArray.h"

#include <limits>

#include "kvbase/rx/basics/KvAllocator.h"
#include "kvbase/rx/basics/KvError.h"

namespace {

KvArrayBuffer gEmptyBuffer{{1}, kKvArrayDefaultGrowLength, 0, 0};

size_t blockSize(int64_t physicalLength, size_t elementSize) {
  if (physicalLength < 0 || physicalLength > std::numeric_limits<int32_t>::max() ||
      uint64_t(physicalLength) > (std::numeric_limits<size_t>::max() - sizeof(KvArrayBuffer)) / elementSize)
    kvArrayThrowOutOfMemory();
  return sizeof(KvArrayBuffer) + size_t(physicalLength) * elementSize;
}

}  // namespace

KvArrayBuffer* kvArrayEmptyBuffer() { return &gEmptyBuffer; }

[[noreturn]] void kvArrayThrowInvalidIndex() { throw KvError(Kvix::eInvalidIndex, "array index out of range"); }

[[noreturn]] void kvArrayThrowOutOfMemory() { throw KvError(Kvix::eOutOfMemory, "array buffer cannot be allocated"); }

KvArrayBuffer* kvArrayAllocateBuffer(int64_t physicalLength, size_t elementSize, int32_t growLength) {
  void* block = mimalloc_alloc(blockSize(physicalLength, elementSize));
  if (!block)
    kvArrayThrowOutOfMemory();
  return new (block) KvArrayBuffer{{1}, growLength, int32_t(physicalLength), 0};
}

KvArrayBuffer* kvArrayReallocateBuffer(KvArrayBuffer* buffer, int64_t physicalLength, size_t elementSize) {
  void* block = mimalloc_realloc(buffer, blockSize(physicalLength, elementSize));
  if (!block)
    kvArrayThrowOutOfMemory();
  auto* grown = static_cast<KvArrayBuffer*>(block);
  grown->physicalLength = int32_t(physicalLength);
  return grown;
}

void kvArrayFreeBuffer(KvArrayBuffer* buffer) {
  if (buffer != &gEmptyBuffer)
    mimalloc_free(buffer);
}

int32_t kvArrayNewPhysicalLength(const KvArrayBuffer* buffer, int64_t n) {
  const int64_t g = buffer->growLength;
  const int64_t logical = buffer->logicalLength;
  int64_t physical;
  if (g < 1) {
    physical = std::max(n, logical + logical * -g / 100);
  } else {
    const int64_t t = n > buffer->physicalLength ? (n > g ? 2 * n : n + g) : n + g;
    physical = (t - 1) / g * g;
  }
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (n > kMax)
    kvArrayThrowOutOfMemory();
  // Near the 32-bit limit the growth step is cut short rather than refused, as long as the need itself fits.
  return int32_t(std::min(physical, kMax));
}
