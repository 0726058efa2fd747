// Pools of variable-length runs. The any multi pool keeps runs of vertices in a list of blocks that never move (the
// any-point pools and the vertex, attribute and normal parts of the meshes); the any single pool keeps runs of 16-bit
// indices in one growable buffer (the index parts of the meshes). A run is addressed through a record in a record
// table, which also keeps the run's first place and length, so that writers and markers never read a range node
// that a concurrent allocation may be moving.
#pragma once

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "renderer/storage/KvTrMultiPool.h"
#include "renderer/storage/KvTrRangeAllocator.h"
#include "renderer/storage/KvTrSinglePoolBuffer.h"

namespace GlPool {

enum class RecordKind : uint16_t { kNone = 0, kRun = 1, kIndirect = 2 };

// The record of one run: {parameter word, range node, block, kind 1} followed by the run's first place and length.
struct RunRecord {
  uint32_t parameter = 0;
  uint32_t node = kKvTrNone;
  uint16_t block = 0;
  uint16_t kind = static_cast<uint16_t>(RecordKind::kRun);
  uint32_t start = 0;
  uint32_t size = 0;
};
static_assert(sizeof(RunRecord) == 20);

struct AnyBlock {
  std::byte* data = nullptr;  // capacity vertices
  uint32_t capacity = 0;
  uint32_t used = 0;
  uint32_t elementCount = 0;
  KvTrRangeAllocator ranges;
  std::atomic<uint32_t> dirty{0};
  uint32_t rendererWords[4] = {};

  // As a multi pool's block: taken before the upload.
  uint32_t takeDirty() { return dirty.exchange(0, std::memory_order_acq_rel); }
};

template <class T>
class AnyMultiPool : public BasePool {
 public:
  explicit AnyMultiPool(uint32_t blockVertexCount = 1024, uint64_t recordStep = 1024)
      : m_records(recordStep, 2, 1048576), m_blockVertexCount(blockVertexCount) {}
  ~AnyMultiPool() override { release(); }

  // A run of `count` vertices; the handle gets the record's place, the code and the flag nibble. A run of 0 is no
  // run: the handle's index is kKvTrNone and nothing is stored. Throws KvError 6 with the pool as it was.
  void allocRun(uint32_t count, KvTrElementHandle& handle, uint8_t code, uint32_t parameter, uint8_t flags);
  // Copies the run's vertices from `source` (as many as the run holds); false for a handle that names no run.
  bool writeRun(const KvTrElementHandle& handle, const T* source);
  bool freeRun(const KvTrElementHandle& handle);
  void release();

  bool run(uint32_t record, RunRecord& out) const { return m_records.read(record, out); }
  const T* runData(const RunRecord& run) const {
    const AnyBlock* b = block(run.block);
    return b ? reinterpret_cast<const T*>(b->data) + run.start : nullptr;
  }
  // The run's memory, which its owner may write without a lock (blocks never move).
  T* runMemory(const RunRecord& run) {
    AnyBlock* b = block(run.block);
    return b ? reinterpret_cast<T*>(b->data) + run.start : nullptr;
  }
  uint32_t blockCount() const { return m_blockCount.load(std::memory_order_acquire); }
  AnyBlock* block(uint32_t index) const {
    return index < blockCount() ? m_blocks[index].load(std::memory_order_acquire) : nullptr;
  }
  uint32_t blockCapacity(uint32_t index) const {
    const AnyBlock* b = block(index);
    return b ? b->capacity : 0;
  }
  uint32_t blockVertexCount() const { return m_blockVertexCount; }
  SinglePoolBuffer<RunRecord>& records() { return m_records; }
  const SinglePoolBuffer<RunRecord>& records() const { return m_records; }
  // Runs f(const AnyBlock&) on every block under the pool lock (for checks).
  template <class F>
  void forEachBlock(F&& f) const {
    std::unique_lock lock(m_lock);
    for (uint32_t i = 0; i < blockCount(); ++i)
      f(*block(i));
  }

 private:
  // The block that the next run of `count` goes to, created when none fits; answers whether it was created.
  bool ensureRunBlock(uint32_t count, uint32_t& chosen);
  void dropLastBlock();

  std::atomic<AnyBlock*> m_blocks[kMaxBlocks] = {};
  std::atomic<uint32_t> m_blockCount{0};
  SinglePoolBuffer<RunRecord> m_records;
  int32_t m_current = -1;
  uint32_t m_blockVertexCount;
  mutable KvTrPoolLock m_lock;  // taken exclusively for every allocation and free of a run
};

template <class T>
bool AnyMultiPool<T>::ensureRunBlock(uint32_t count, uint32_t& chosen) {
  if (m_current >= 0 && block(m_current)->ranges.fits(count)) {
    chosen = static_cast<uint32_t>(m_current);
    return false;
  }
  m_current = -1;
  for (uint32_t i = 0; i < blockCount(); ++i) {
    if (block(i)->ranges.fits(count)) {
      m_current = static_cast<int32_t>(i);
      chosen = i;
      return false;
    }
  }
  const uint32_t index = blockCount();
  if (index >= kMaxBlocks)
    throwOutOfMemory();
  uint32_t capacity = std::max<uint32_t>(m_blockVertexCount, 1);
  while (capacity < count)
    capacity *= 2;
  auto* data = static_cast<std::byte*>(allocOrThrow(size_t{capacity} * sizeof(T)));
  void* record = kvrxAlloc(sizeof(AnyBlock));
  if (!record) {
    kvrxFree(data);
    throwOutOfMemory();
  }
  auto* b = new (record) AnyBlock;
  try {
    b->ranges.reset(capacity);
  } catch (...) {
    b->~AnyBlock();
    kvrxFree(record);
    kvrxFree(data);
    throw;
  }
  b->data = data;
  b->capacity = capacity;
  b->dirty.exchange(kKvTrDirtyNewMemory);
  m_blockVertexCount = capacity;
  m_blocks[index].store(b, std::memory_order_release);
  m_blockCount.store(index + 1, std::memory_order_release);
  m_current = static_cast<int32_t>(index);
  chosen = index;
  return true;
}

template <class T>
void AnyMultiPool<T>::dropLastBlock() {
  const uint32_t index = blockCount() - 1;
  AnyBlock* b = m_blocks[index].exchange(nullptr);
  m_blockCount.store(index, std::memory_order_release);
  if (m_current == static_cast<int32_t>(index))
    m_current = -1;
  kvrxFree(b->data);
  b->~AnyBlock();
  kvrxFree(b);
}

template <class T>
void AnyMultiPool<T>::allocRun(uint32_t count, KvTrElementHandle& handle, uint8_t code, uint32_t parameter,
                               uint8_t flags) {
  handle = {};
  handle.index = kKvTrNone;
  handle.code = code;
  handle.flags = flags & kKvTrHandleFlagNibble;
  if (count == 0)
    return;
  RunRecord record;
  record.parameter = parameter;
  record.size = count;
  bool created = false;
  {
    std::unique_lock lock(m_lock);
    uint32_t chosen = 0;
    created = ensureRunBlock(count, chosen);
    AnyBlock* b = block(chosen);
    try {
      b->ranges.reserve(1);
    } catch (...) {
      if (created)
        dropLastBlock();
      throw;
    }
    record.node = b->ranges.alloc(count);
    record.block = static_cast<uint16_t>(chosen);
    record.start = b->ranges.node(record.node).start;
    b->used += count;
    ++b->elementCount;
    b->dirty.fetch_or(kKvTrDirtyAdded, std::memory_order_acq_rel);
  }
  uint32_t place = 0;
  try {
    place = m_records.allocSlot();
  } catch (...) {
    std::unique_lock lock(m_lock);
    AnyBlock* b = block(record.block);
    b->ranges.free(record.node);
    b->used -= count;
    --b->elementCount;
    if (created && b->elementCount == 0 && record.block + 1u == blockCount())
      dropLastBlock();
    throw;
  }
  m_records.write(place, record);
  handle.index = place;
}

template <class T>
bool AnyMultiPool<T>::writeRun(const KvTrElementHandle& handle, const T* source) {
  RunRecord record;
  if (!m_records.read(handle.index, record))
    return false;
  // Blocks never move, and no other run shares these places: the copy needs no lock.
  std::memcpy(block(record.block)->data + size_t{record.start} * sizeof(T), source, size_t{record.size} * sizeof(T));
  return true;
}

template <class T>
bool AnyMultiPool<T>::freeRun(const KvTrElementHandle& handle) {
  RunRecord record;
  if (!m_records.freeSlot(handle.index, &record))
    return false;
  std::unique_lock lock(m_lock);
  AnyBlock* b = block(record.block);
  b->used -= record.size;
  b->ranges.free(record.node);
  --b->elementCount;
  b->dirty.fetch_or(kKvTrDirtyRemoved, std::memory_order_acq_rel);
  return true;
}

template <class T>
void AnyMultiPool<T>::release() {
  {
    std::unique_lock lock(m_lock);
    while (blockCount())
      dropLastBlock();
  }
  m_records.release();
}

// Runs of indices in one buffer that grows at its end.
struct IndexRunRecord {
  uint32_t parameter = 0;
  uint32_t node = kKvTrNone;
  uint32_t zero = 0;
  uint32_t start = 0;
  uint32_t size = 0;
};
static_assert(sizeof(IndexRunRecord) == 20);

template <class T>
class AnySinglePool : public BasePool {
 public:
  // An array of `capacity` places covered by one free range; throws KvError 6 when memory runs out.
  explicit AnySinglePool(uint32_t capacity, uint32_t step, uint64_t recordStep = 1024)
      : m_records(recordStep, 2, 1048576), m_step(step) {
    if (capacity) {
      m_data = static_cast<std::byte*>(allocOrThrow(size_t{capacity} * sizeof(T)));
      try {
        m_ranges.reset(capacity);
      } catch (...) {
        kvrxFree(m_data);
        throw;
      }
      m_capacity = capacity;
    }
  }
  ~AnySinglePool() override { release(); }

  void allocRun(uint32_t count, KvTrElementHandle& handle, uint8_t code, uint32_t parameter, uint8_t flags);
  bool writeRun(const KvTrElementHandle& handle, const T* source);
  bool freeRun(const KvTrElementHandle& handle);
  void release();

  bool run(uint32_t record, IndexRunRecord& out) const { return m_records.read(record, out); }
  template <class F>
  void visit(F&& f) const {
    std::shared_lock lock(m_lock);
    f(reinterpret_cast<const T*>(m_data), m_capacity);
  }
  uint32_t capacity() const { return m_capacity; }
  uint32_t used() const { return m_used; }
  uint32_t elementCount() const { return m_elementCount; }
  uint32_t step() const { return m_step; }
  uint32_t dirtyWord() const { return m_dirty.load(std::memory_order_acquire); }
  uint32_t takeDirty() { return m_dirty.exchange(0, std::memory_order_acq_rel); }
  const KvTrRangeAllocator& ranges() const { return m_ranges; }
  SinglePoolBuffer<IndexRunRecord>& records() { return m_records; }

 private:
  void growBy(uint32_t count);

  std::byte* m_data = nullptr;
  uint32_t m_capacity = 0;
  uint32_t m_used = 0;
  uint32_t m_elementCount = 0;
  KvTrRangeAllocator m_ranges;
  std::atomic<uint32_t> m_dirty{0};
  uint32_t m_rendererWords[4] = {};
  SinglePoolBuffer<IndexRunRecord> m_records;
  uint32_t m_step;
  uint32_t m_factor = 2;
  uint32_t m_cap = 1048576;
  mutable KvTrPoolLock m_lock;
};

template <class T>
void AnySinglePool<T>::growBy(uint32_t count) {
  if (uint64_t{m_capacity} + count > kMaxBufferPlaces)
    throwOutOfMemory();
  m_ranges.reserve(2);
  m_data = static_cast<std::byte*>(
      reallocOrThrow(m_data, (size_t{m_capacity} + count) * sizeof(T), size_t{m_capacity} * sizeof(T)));
  m_ranges.extend(count);
  m_capacity += count;
  m_dirty.exchange(kKvTrDirtyReallocated);
}

template <class T>
void AnySinglePool<T>::allocRun(uint32_t count, KvTrElementHandle& handle, uint8_t code, uint32_t parameter,
                                uint8_t flags) {
  handle = {};
  handle.index = kKvTrNone;
  handle.code = code;
  handle.flags = flags & kKvTrHandleFlagNibble;
  if (count == 0)
    return;
  IndexRunRecord record;
  record.parameter = parameter;
  record.size = count;
  {
    std::unique_lock lock(m_lock);
    if (!m_ranges.fits(count)) {
      const uint32_t amount = m_step > count ? m_step : (count + 1023) / 1024 * 1024;
      growBy(amount);
      m_step = std::min(m_step * m_factor, m_cap);
    }
    m_ranges.reserve(1);
    record.node = m_ranges.alloc(count);
    record.start = m_ranges.node(record.node).start;
    m_used += count;
    ++m_elementCount;
    m_dirty.fetch_or(kKvTrDirtyAdded, std::memory_order_acq_rel);
  }
  uint32_t place = 0;
  try {
    place = m_records.allocSlot();
  } catch (...) {
    std::unique_lock lock(m_lock);
    m_ranges.free(record.node);
    m_used -= count;
    --m_elementCount;
    throw;
  }
  m_records.write(place, record);
  handle.index = place;
}

template <class T>
bool AnySinglePool<T>::writeRun(const KvTrElementHandle& handle, const T* source) {
  IndexRunRecord record;
  if (!m_records.read(handle.index, record))
    return false;
  std::shared_lock lock(m_lock);
  std::memcpy(m_data + size_t{record.start} * sizeof(T), source, size_t{record.size} * sizeof(T));
  return true;
}

template <class T>
bool AnySinglePool<T>::freeRun(const KvTrElementHandle& handle) {
  IndexRunRecord record;
  if (!m_records.freeSlot(handle.index, &record))
    return false;
  std::unique_lock lock(m_lock);
  m_used -= record.size;
  m_ranges.free(record.node);
  --m_elementCount;
  m_dirty.fetch_or(kKvTrDirtyRemoved, std::memory_order_acq_rel);
  return true;
}

template <class T>
void AnySinglePool<T>::release() {
  {
    std::unique_lock lock(m_lock);
    kvrxFree(m_data);
    m_data = nullptr;
    m_capacity = m_used = m_elementCount = 0;
    m_dirty.exchange(0);
    std::fill(std::begin(m_rendererWords), std::end(m_rendererWords), 0u);
    m_ranges.clear();
  }
  m_records.release();
}

}  // namespace GlPool
