// The markers' open-addressing map against std::unordered_map, and the sizing rule of the per-block arrays.
#include <gmock/gmock.h>

#include <random>
#include <unordered_map>

#include "renderer/storage/KvTrMarkSlotMap.h"

namespace {

// The two places after the last real bucket, 2 and 3 here, must read as occupied although nothing
// was inserted.
TEST(MarkSlotMap, AFreshMapHasTwoBucketsAndTwoSentinels) {
  KvTrMarkSlotMap map;
  kvTrMarkSlotMapRehash(map, 2);
  EXPECT_EQ(map.bucketCount, 2u);
  EXPECT_EQ(map.mask, 1u);
  EXPECT_EQ(map.probeCursor, 0u);
  EXPECT_TRUE(map.isEmpty(0));
  EXPECT_TRUE(map.isEmpty(1));
  EXPECT_FALSE(map.isEmpty(2));
  EXPECT_FALSE(map.isEmpty(3));
}

TEST(MarkSlotMap, CountsLikeAStandardMapOnRandomKeys) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // Keys below 16 are nearly all repeats, keys below 1000 mix repeats with growth, and the full
  // range is almost all new keys, which makes the map grow again and again.
  for (uint32_t keyRange : {16u, 1000u, 0xFFFFFFFFu}) {
    KvTrMarkSlotMap map;
    kvTrMarkSlotMapRehash(map, 2);
    std::unordered_map<uint32_t, uint32_t> reference;
    for (int i = 0; i < 20000; ++i) {
      const uint32_t key = keyRange == 0xFFFFFFFFu ? uint32_t(random()) : uint32_t(random() % keyRange);
      // Growth comes before the lookup, because the bucket number answered below has to stay valid
      // until the entry is written.
      map.growForInsert();
      // The load rule keeps the map below 80 % full before every insertion.
      ASSERT_LT(map.entryCount, map.bucketCount * 4 / 5 + 1) << "seed " << seed;
      const uint32_t bucket = kvTrMarkSlotMapFindOrInsert(map, key);
      ASSERT_LT(bucket, map.bucketCount) << "a sentinel was answered, seed " << seed;
      // For a new key the lookup answers an empty bucket and leaves filling it and raising
      // entryCount to the caller. Without this step the bucket would still read as empty and the
      // walk below would miss it.
      if (map.isEmpty(bucket)) {
        map.buckets[bucket] = {0, int32_t(bucket), key};
        ++map.entryCount;
      }
      ASSERT_EQ(map.buckets[bucket].key, key);
      ++map.buckets[bucket].value;
      ++reference[key];
    }
    ASSERT_EQ(map.entryCount, reference.size()) << "seed " << seed;
    uint32_t seen = 0;
    // Starting at lowestOccupied must not skip an entry, which the comparison of seen with the
    // reference size proves.
    for (uint32_t b = map.lowestOccupied; b < map.bucketCount; ++b) {
      if (map.isEmpty(b))
        continue;
      ++seen;
      EXPECT_EQ(map.buckets[b].value, reference[map.buckets[b].key]) << "seed " << seed;
    }
    EXPECT_EQ(seen, reference.size());
  }
}

TEST(MarkSlotMap, EmptyingKeepsTheBucketsAndStartsTheWalkAtTheEnd) {
  KvTrMarkSlotMap map;
  kvTrMarkSlotMapRehash(map, 64);
  for (uint32_t key = 0; key < 20; ++key)
    ++map.valueOf(key);
  const uint32_t buckets = map.bucketCount;
  map.empty();
  EXPECT_EQ(map.entryCount, 0u);
  EXPECT_EQ(map.lowestOccupied, buckets);
  ++map.valueOf(7);
  EXPECT_LT(map.lowestOccupied, buckets);
  EXPECT_EQ(map.buckets[map.lowestOccupied].key, 7u);
}

TEST(CommandArraySizing, KeepsASizeWithinTwiceTheNeedElseRoundsToThousandTwentyFour) {
  struct Case {
    size_t size, need, after;
  };
  // 3000 is within twice 2000 and stays. It exceeds twice 1000, so the array shrinks to 1024. It
  // is below 7000, so it grows to 7 * 1024 = 7168.
  for (const Case& c :
       {Case{3000, 2000, 3000}, Case{3000, 1000, 1024}, Case{3000, 7000, 7168}, Case{0, 0, 0}, Case{0, 1, 1024}}) {
    // The old elements are 5, so a zero at the end can come from the growth alone.
    std::vector<uint32_t> array(c.size, 5);
    kvTrMfFitCommandArray(array, c.need);
    EXPECT_EQ(array.size(), c.after) << c.size << " asked for " << c.need;
    if (c.after > c.size) {
      EXPECT_EQ(array.back(), 0u) << "new commands are zero";
    }
  }
}

}  // namespace
