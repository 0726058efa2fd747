// An open-addressing map from a 32-bit key to a 32-bit value in one array of 12-byte buckets, with the collision
// chains linked inside the array: the pool markers count an element's instances with it during a rebuild. Two
// always-occupied buckets past the end stop probes that run over the mask.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct KvTrMarkSlotBucket {
  uint32_t value;
  int32_t next;  // < 0: empty; otherwise the next bucket of the chain, or the bucket itself at the chain's end
  uint32_t key;
};
static_assert(sizeof(KvTrMarkSlotBucket) == 12);

struct KvTrMarkSlotMap {
  // The inverse of the maximum load factor in fixed point with 27 fraction bits; the markers use 1.25 (load 0.8).
  static constexpr uint32_t kMaxLoad125 = 0x0A000000;

  KvTrMarkSlotMap() = default;
  ~KvTrMarkSlotMap();
  KvTrMarkSlotMap(const KvTrMarkSlotMap&) = delete;
  KvTrMarkSlotMap& operator=(const KvTrMarkSlotMap&) = delete;

  bool isEmpty(uint32_t bucket) const { return buckets[bucket].next < 0; }
  // The bucket count that the load rule asks for before one more entry: rehash when it reaches the mask.
  uint32_t required(uint64_t entries) const { return static_cast<uint32_t>((uint64_t{maxLoad} * entries) >> 27); }
  // Grows to fit the next insertion when the load rule asks for it.
  void growForInsert() {
    const uint32_t need = required(entryCount);
    if (need >= mask)
      kvTrMarkSlotMapRehash(*this, need + 2);
  }
  // The value of the key, inserted as 0 when absent.
  uint32_t& valueOf(uint32_t key);
  // Every bucket empty and no entry; the walks then start at the bucket count.
  void empty();

  friend void kvTrMarkSlotMapRehash(KvTrMarkSlotMap& map, uint32_t required);

  KvTrMarkSlotBucket* buckets = nullptr;  // bucketCount + 2
  uint32_t maxLoad = kMaxLoad125;
  uint32_t mask = 0;
  uint32_t bucketCount = 0;
  uint32_t entryCount = 0;
  uint32_t probeCursor = 0;
  uint32_t lowestOccupied = 0;
};

uint32_t kvTrMarkSlotHash(uint32_t key);
void kvTrMarkSlotMapRehash(KvTrMarkSlotMap& map, uint32_t required);
// The bucket that holds the key, or an empty bucket already linked into the key's chain (or its home).
uint32_t kvTrMarkSlotMapFindOrInsert(KvTrMarkSlotMap& map, uint32_t key);
uint32_t kvTrMarkSlotMapFindEmpty(KvTrMarkSlotMap& map, uint32_t from, uint32_t chainLength);
uint32_t kvTrMarkSlotMapKickOut(KvTrMarkSlotMap& map, uint32_t home, uint32_t bucket);

// Resizes a per-block array of draw data to fit `need` entries: a size within [need, 2 need] stays, any other
// becomes need rounded up to a multiple of 1024 (new entries zero); storage is kept when it shrinks.
template <class T>
void kvTrMfFitCommandArray(std::vector<T>& array, size_t need) {
  const size_t size = array.size();
  if (need <= size && size <= 2 * need)
    return;
  const size_t target = (need + 1023) / 1024 * 1024;
  if (target > array.capacity())
    array.reserve(std::max(target, array.capacity() + array.capacity() / 2));
  array.resize(target);
}
