// The blocks that hold the hits of picks: a large block handed back is handed out again to the next pick, within a
// bound; small blocks are the heap's.
#include <gmock/gmock.h>

#include <vector>

#include "commands/KvPickHitBlocks.h"
#include "commands/PickCommand.h"

namespace {

// A size no hit list asks for, so that blocks kept by other tests of the process do not answer.
constexpr size_t kOddBytes = KvPickHitBlocks::kLeastKeptBytes + 24;

TEST(PickHitBlocks, ALargeBlockHandedBackIsHandedOutAgainForTheSameSizeOnly) {
  void* first = KvPickHitBlocks::take(kOddBytes);
  KvPickHitBlocks::give(first, kOddBytes);
  void* other = KvPickHitBlocks::take(kOddBytes + 8);
  EXPECT_NE(other, first);
  EXPECT_EQ(KvPickHitBlocks::take(kOddBytes), first);
  KvPickHitBlocks::give(other, kOddBytes + 8);
  KvPickHitBlocks::give(first, kOddBytes);
  EXPECT_EQ(KvPickHitBlocks::take(kOddBytes + 8), other);
  EXPECT_EQ(KvPickHitBlocks::take(kOddBytes), first);
  KvPickHitBlocks::give(first, kOddBytes);
  KvPickHitBlocks::give(other, kOddBytes + 8);
}

TEST(PickHitBlocks, KeepsNoMoreThanItsBoundAndNoSmallBlocks) {
  KvPickHitAllocator<char> allocator;
  char* small = allocator.allocate(KvPickHitBlocks::kLeastKeptBytes - 1);
  const size_t before = KvPickHitBlocks::keptBytes();
  allocator.deallocate(small, KvPickHitBlocks::kLeastKeptBytes - 1);
  EXPECT_EQ(KvPickHitBlocks::keptBytes(), before);

  std::vector<void*> blocks;
  for (size_t bytes = 0; bytes < 2 * KvPickHitBlocks::kMostKeptBytes; bytes += kOddBytes)
    blocks.push_back(KvPickHitBlocks::take(kOddBytes));
  for (void* block : blocks)
    KvPickHitBlocks::give(block, kOddBytes);
  EXPECT_LE(KvPickHitBlocks::keptBytes(), KvPickHitBlocks::kMostKeptBytes);
  EXPECT_GT(KvPickHitBlocks::keptBytes(), KvPickHitBlocks::kMostKeptBytes - kOddBytes - before);
}

// A list of hits written into the blocks of the list before holds its own hits, whole.
TEST(PickHitBlocks, AListInReusedBlocksHoldsItsOwnHits) {
  const auto fill = [](int64_t offset) {
    KvPickHits hits;
    for (int64_t i = 0; i < int64_t(3 * KvPickHits::kPerBlock); ++i) {
      KvPickHit& hit = hits.emplace_back();
      hit.index = offset + i;
      hit.marker = -i;
      for (int64_t element = 0; element <= i % 4; ++element)
        hit.path.emplace_back("KvDbLine", uint64_t(offset + element));
    }
    return hits;
  };
  { const KvPickHits first = fill(0); }
  const KvPickHits second = fill(1000);
  ASSERT_EQ(second.size(), 3 * KvPickHits::kPerBlock);
  for (size_t i = 0; i < second.size(); ++i) {
    ASSERT_EQ(second[i].index, int64_t(1000 + i));
    ASSERT_EQ(second[i].marker, -int64_t(i));
    ASSERT_EQ(second[i].path.size(), i % 4 + 1);
    EXPECT_EQ(second[i].path[i % 4].second, 1000 + i % 4);
  }
}

}  // namespace
