/*
 * Links keys that share a home bucket into a chain that starts at that home. A lookup therefore
 * begins there: an empty home or one held by another chain means the key is absent, otherwise the
 * chain is walked. Finding a bucket and filling it are separate steps. valueOf does not grow the
 * table, so growForInsert has to run before it.
 */
#include "renderer/storage/KvTrMarkSlotMap.h"

#include <cstdlib>
#include <cstring>

#include "kvbase/rx/basics/KvAllocator.h"

namespace {

// Bucket indexes must fit the non-negative range of the signed `next`.
constexpr uint64_t kMaxBuckets = uint64_t{1} << 31;

uint32_t homeOf(const KvTrMarkSlotMap& map, uint32_t key) { return kvTrMarkSlotHash(key) & map.mask; }

void fill(KvTrMarkSlotBucket& bucket, uint32_t bucketIndex, uint32_t key, uint32_t value) {
  bucket = {value, static_cast<int32_t>(bucketIndex), key};
}

}  // namespace

KvTrMarkSlotMap::~KvTrMarkSlotMap() { kvrxFree(buckets); }

uint32_t kvTrMarkSlotHash(uint32_t key) {
  // FNV-1a over the key's bytes, lowest first, with the 64-bit basis and prime reduced modulo 2^32.
  uint32_t h = 0x84222325u;
  for (int i = 0; i < 4; ++i)
    h = (h ^ ((key >> (8 * i)) & 0xFF)) * 0x1B3u;
  return h;
}

void kvTrMarkSlotMapRehash(KvTrMarkSlotMap& map, uint32_t required) {
  if (required < map.entryCount)
    return;
  // The count stays a power of two so that count - 1 serves as the mask; a request for 18 gives
  // 32.
  uint64_t count = map.entryCount <= 65536 ? 2 : 65536;
  while (count < required)
    count *= 2;
  if (count > kMaxBuckets || count < map.entryCount)
    std::abort();
  KvTrMarkSlotBucket* old = map.buckets;
  const uint32_t oldCount = map.bucketCount;
  const uint32_t entries = map.entryCount;
  auto* buckets = static_cast<KvTrMarkSlotBucket*>(kvrxAlloc((count + 2) * sizeof(KvTrMarkSlotBucket)));
  if (!buckets)
    std::abort();
  std::memset(buckets, 0xFF, count * sizeof(KvTrMarkSlotBucket));
  // Zero bytes give a `next` of 0, which reads as occupied, so unmasked probes stop here.
  std::memset(buckets + count, 0, 2 * sizeof(KvTrMarkSlotBucket));
  map.buckets = buckets;
  map.mask = static_cast<uint32_t>(count - 1);
  map.bucketCount = static_cast<uint32_t>(count);
  map.probeCursor = static_cast<uint32_t>(count / 4);
  map.entryCount = 0;
  map.lowestOccupied = 0;
  uint32_t placed = 0;
  for (uint32_t i = oldCount; i-- > 0 && placed < entries;) {
    if (old[i].next < 0)
      continue;
    const uint32_t key = old[i].key;
    const uint32_t home = homeOf(map, key);
    uint32_t target = home;
    if (!map.isEmpty(home)) {
      const uint32_t occupantHome = homeOf(map, map.buckets[home].key);
      if (occupantHome == home) {
        // The old keys are distinct, so the walk to the chain's end compares none.
        uint32_t end = home;
        while (map.buckets[end].next != static_cast<int32_t>(end))
          end = static_cast<uint32_t>(map.buckets[end].next);
        target = kvTrMarkSlotMapFindEmpty(map, end, 2);
        map.buckets[end].next = static_cast<int32_t>(target);
      } else {
        kvTrMarkSlotMapKickOut(map, occupantHome, home);
      }
    }
    fill(map.buckets[target], target, key, old[i].value);
    ++map.entryCount;
    ++placed;
  }
  kvrxFree(old);
}

uint32_t kvTrMarkSlotMapFindEmpty(KvTrMarkSlotMap& map, uint32_t from, uint32_t chainLength) {
  for (uint32_t near : {from + 1, from + 2})
    if (map.isEmpty(near))
      return near;
  // From bucket 10 with chain length 2 and 32 buckets, this tries 14, 15, 16, 18, 19, 20, 23 and
  // 25.
  uint32_t p = from + 3 + chainLength / 2;
  for (uint32_t s = 2; s < 6; p += s, ++s) {
    const uint32_t b = p & map.mask;
    if (map.isEmpty(b))
      return b;
    const uint32_t beside = b + (s % 2) + 1;
    if (map.isEmpty(beside))
      return beside;
  }
  // This ends only when some bucket is empty. The cursor persists between calls, so a search
  // resumes where the last one stopped.
  for (;;) {
    const uint32_t c = map.probeCursor;
    if (map.isEmpty(c + 1)) {
      map.probeCursor = c + 2;
      return c + 1;
    }
    map.probeCursor = (c + 1) & map.mask;
    const uint32_t far = (map.probeCursor + map.bucketCount / 2) & map.mask;
    if (map.isEmpty(far)) {
      map.probeCursor = far;
      return far;
    }
  }
}

uint32_t kvTrMarkSlotMapKickOut(KvTrMarkSlotMap& map, uint32_t home, uint32_t bucket) {
  const uint32_t next = static_cast<uint32_t>(map.buckets[bucket].next);
  const uint32_t moved = kvTrMarkSlotMapFindEmpty(map, next, 2);
  // The occupant is outside its home, so a predecessor exists and must be relinked.
  uint32_t before = home;
  while (static_cast<uint32_t>(map.buckets[before].next) != bucket)
    before = static_cast<uint32_t>(map.buckets[before].next);
  map.buckets[before].next = static_cast<int32_t>(moved);
  map.buckets[moved] = map.buckets[bucket];
  // A moved chain end must name its new place, or walks would run on into the freed bucket.
  if (next == bucket)
    map.buckets[moved].next = static_cast<int32_t>(moved);
  map.buckets[bucket].next = -1;
  return bucket;
}

uint32_t kvTrMarkSlotMapFindOrInsert(KvTrMarkSlotMap& map, uint32_t key) {
  const uint32_t home = homeOf(map, key);
  if (map.isEmpty(home) || map.buckets[home].key == key)
    return home;
  const uint32_t occupantHome = homeOf(map, map.buckets[home].key);
  if (occupantHome != home)
    return kvTrMarkSlotMapKickOut(map, occupantHome, home);
  uint32_t b = home;
  uint32_t steps = 1;
  for (;;) {
    if (map.buckets[b].key == key)
      return b;
    const uint32_t next = static_cast<uint32_t>(map.buckets[b].next);
    if (next == b)
      break;
    b = next;
    ++steps;
  }
  const uint32_t empty = kvTrMarkSlotMapFindEmpty(map, b, steps);
  // The linked bucket still reads as empty; the caller must fill it before the next walk of this
  // chain.
  map.buckets[b].next = static_cast<int32_t>(empty);
  return empty;
}

// The reference holds only until another key is inserted or the map rehashes, since either can
// move the entry.
uint32_t& KvTrMarkSlotMap::valueOf(uint32_t key) {
  const uint32_t b = kvTrMarkSlotMapFindOrInsert(*this, key);
  if (isEmpty(b)) {
    fill(buckets[b], b, key, 0);
    ++entryCount;
    if (b < lowestOccupied)
      lowestOccupied = b;
  }
  return buckets[b].value;
}

void KvTrMarkSlotMap::empty() {
  // The clearing stops at bucketCount, which keeps the two end buckets occupied.
  if (entryCount)
    std::memset(buckets, 0xFF, size_t{bucketCount} * sizeof(KvTrMarkSlotBucket));
  entryCount = 0;
  lowestOccupied = bucketCount;
}
