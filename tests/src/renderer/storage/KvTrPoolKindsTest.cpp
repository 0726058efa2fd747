// The generic pool kinds: how multi pools and single buffers grow, reuse and mark their memory dirty, how the range
// allocator places runs, and what happens when memory runs out or a pool would outgrow its handles.
#include <gmock/gmock.h>

#include "kvbase/rx/basics/KvAllocator.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/storage/KvTrMfElementStorage.h"
#include "renderer/storage/KvTrRunPools.h"

namespace {

using ::testing::ElementsAre;

struct Slot {
  uint32_t word[5];
};

// Turns allocation failures on for one scope.
struct FailingAllocations {
  // The argument is the number of allocations that still succeed: with 0 the very next one fails.
  // The destructor passes -1 to end the failures, also when the scope is left by an exception.
  explicit FailingAllocations(long long after) { kvrxFailAllocationsAfter(after); }
  ~FailingAllocations() { kvrxFailAllocationsAfter(-1); }
};

// Turns a thrown KvError into its code and a normal return into 0. Other exception types pass
// through and fail the test.
int statusOf(auto&& action) {
  try {
    action();
  } catch (const KvError& error) {
    return error.code();
  }
  return 0;
}

TEST(MultiPool, BlocksGrowByTheirFactorUpToTheCap) {
  KvTrMfElementStorage storage;
  auto& points = storage.pools().point3d;
  KvTrElementHandle h;
  // 2048 points fill the first block exactly, so the next one has to open block 1 at twice the
  // size.
  for (int i = 0; i < 2048; ++i)
    storage.addPoint3dA(h, {double(i), 0, 0}, 0, 0);
  EXPECT_EQ(points.blockCount(), 1u);
  storage.addPoint3dA(h, {}, 0, 0);
  EXPECT_EQ(h.block, 1);
  EXPECT_EQ(h.index, 0u);
  EXPECT_EQ(points.blockCapacity(0), 2048u);
  EXPECT_EQ(points.blockCapacity(1), 4096u);

  // 300000 * 4 would be 1200000, so the step for the next block stops at the cap of 1048576.
  GlPool::MultiPool<Slot> capped(300000, 4, 1048576);
  uint32_t block, slot;
  capped.allocateSlot(block, slot);
  EXPECT_EQ(capped.step(), 1048576u);

  auto& lines = storage.pools().line3d;
  // One line more than a block of 65536 holds. The second block has the same size, so this pool
  // keeps its step instead of multiplying it.
  for (int i = 0; i < 65537; ++i)
    storage.addLine3dA(h, {}, {}, 0, 0);
  EXPECT_EQ(lines.blockCount(), 2u);
  EXPECT_EQ(lines.blockCapacity(1), 65536u);
}

TEST(MultiPool, DirtyWordAndReuseOfFreedSlots) {
  GlPool::MultiPool<Slot> pool(4, 1, 1048576);
  KvTrElementHandle a, b, c;
  pool.allocate(2, 0, a);
  // 16 stands for a new block and 1 for an allocation; a free adds 2. The bits gather until
  // takeDirty returns and clears them, so after it an allocation and a free leave 1 | 2.
  EXPECT_EQ(pool.block(0)->dirty.load(), 16u | 1u);
  EXPECT_EQ(pool.block(0)->takeDirty(), 17u);  // the reader, before its upload
  pool.allocate(2, 0, b);
  pool.free(a);
  EXPECT_EQ(pool.block(0)->dirty.load(), 1u | 2u);
  pool.allocate(2, 0, c);
  EXPECT_EQ(c.index, a.index) << "last freed, first reused";

  GlPool::MultiPool<Slot> fresh(4, 1, 1048576);
  fresh.allocate(2, 0, a);
  fresh.free(a);
  // Nobody took the word in between, so all three events are still in it: 16 + 1 + 2 = 19.
  EXPECT_EQ(fresh.block(0)->dirty.load(), 19u);
}

TEST(MultiPool, GrowthPrefersABlockWithAFreedSlot) {
  GlPool::MultiPool<Slot> pool(2, 1, 1048576);
  KvTrElementHandle h[4];
  for (auto& handle : h)
    pool.allocate(2, 0, handle);
  ASSERT_EQ(pool.blockCount(), 2u);
  pool.free(h[0]);  // block 0 has room again, block 1 is current and full
  KvTrElementHandle again;
  // The current block 1 is full, so the pool has to grow, and it must look for a block with a
  // freed slot before it creates block 2.
  pool.allocate(2, 0, again);
  EXPECT_EQ(again.block, 0);
  EXPECT_EQ(pool.blockCount(), 2u);
}

TEST(MultiPool, RefusesTheBlockThatWouldAliasBlockZero) {
  // With one slot per block and factor 1, each allocation opens a block. 256 of them use the
  // numbers 0 to 255; number 256 would look like block 0 in a handle, so the pool reports it as
  // out of memory.
  GlPool::MultiPool<Slot> pool(1, 1, 1);
  KvTrElementHandle h;
  for (int i = 0; i < 256; ++i)
    pool.allocate(2, 0, h);
  EXPECT_EQ(h.block, 255);
  EXPECT_EQ(statusOf([&] { pool.allocate(2, 0, h); }), Kvix::eOutOfMemory);
  EXPECT_EQ(pool.blockCount(), 256u);
}

TEST(MultiPool, OutOfMemoryLeavesThePoolAsItWas) {
  GlPool::MultiPool<Slot> pool(2, 1, 1048576);
  KvTrElementHandle a, b, h;
  pool.allocate(2, 0, a);
  pool.allocate(2, 0, b);
  {
    // Both slots of block 0 are taken, so the allocation needs a new block, and its first memory
    // request fails. Block count and live count must not have moved by then.
    FailingAllocations failing(0);
    EXPECT_EQ(statusOf([&] { pool.allocate(2, 0, h); }), Kvix::eOutOfMemory);
  }
  EXPECT_EQ(pool.blockCount(), 1u);
  EXPECT_EQ(pool.block(0)->live.load(), 2u);
  // The failures ended with the scope, and the same call now opens block 1, so the failed attempt
  // left nothing that blocks a retry.
  pool.allocate(2, 0, h);
  EXPECT_EQ(h.block, 1);
}

TEST(MultiPool, StaleAndOutOfRangeFreesChangeNothing) {
  GlPool::MultiPool<Slot> pool(4, 1, 1048576);
  KvTrElementHandle a, b;
  pool.allocate(2, 0, a);
  pool.allocate(2, 0, b);
  EXPECT_TRUE(pool.free(a));
  // The handle still names slot 0, but the slot is no longer live, so a second free must answer
  // false and leave the live count alone.
  EXPECT_FALSE(pool.free(a));
  KvTrElementHandle past = b;
  // Index 4 is the first one outside a block of four slots; below, index 0 is valid again but
  // block 9 does not exist.
  past.index = 4;
  EXPECT_FALSE(pool.free(past));
  past.index = 0;
  past.block = 9;
  EXPECT_FALSE(pool.free(past));
  EXPECT_EQ(pool.block(0)->live.load(), 1u);
  std::vector<uint32_t> free;
  pool.walkFree(
      0, [&](uint32_t s) { free.push_back(s); }, 10);
  // Slot 0 was freed and slots 2 and 3 were not handed out yet; the walk reports both kinds and
  // leaves out slot 1, which b holds.
  EXPECT_THAT(free, ElementsAre(0u, 2u, 3u));
}

TEST(SinglePoolBuffer, GrowsByItsStepAndMarksReallocation) {
  GlPool::SinglePoolBuffer<Slot> buffer(512, 1, 1048576);
  std::vector<uint64_t> capacities;
  std::vector<uint32_t> dirty;
  for (uint32_t i = 0; i < 1537; ++i) {
    const uint32_t place = buffer.allocSlot();
    ASSERT_EQ(place, i);
    // These are the first place and the first two that no longer fit: the step stays 512, giving
    // 512, 1024 and 1536.
    if (i == 0 || i == 512 || i == 1024) {
      capacities.push_back(buffer.capacity());
      // The mask drops the bits 1 and 2 of plain allocations and frees. What remains is 16 for the
      // first memory and 32 for a reallocation; clearing the word afterwards keeps each growth
      // apart from the next.
      dirty.push_back(buffer.dirtyWord() & ~3u);
      buffer.dirty().exchange(0);
    }
  }
  EXPECT_THAT(capacities, ElementsAre(512u, 1024u, 1536u));
  EXPECT_THAT(dirty, ElementsAre(16u, 32u, 32u));
  // Place 1536, the last one asked for, forced one more growth that the loop does not record.
  EXPECT_EQ(buffer.capacity(), 2048u);
}

TEST(SinglePoolBuffer, FreesOnlyLivePlacesInsideTheBuffer) {
  GlPool::SinglePoolBuffer<Slot> buffer(4, 2, 1048576);
  EXPECT_FALSE(buffer.freeSlot(0)) << "empty buffer";
  const uint32_t a = buffer.allocSlot();
  EXPECT_FALSE(buffer.freeSlot(4));
  EXPECT_FALSE(buffer.freeSlot(0xFFFFFFFF));
  // The place lies inside the buffer but was not allocated, so the range check alone would not
  // refuse it.
  EXPECT_FALSE(buffer.freeSlot(a + 1));
  EXPECT_TRUE(buffer.freeSlot(a));
  EXPECT_FALSE(buffer.freeSlot(a));
  EXPECT_EQ(buffer.liveCount(), 0u);
  EXPECT_EQ(buffer.allocSlot(), a);
}

TEST(SinglePoolBuffer, OutOfMemoryKeepsTheOldBufferAndContents) {
  GlPool::SinglePoolBuffer<Slot> buffer(2, 1, 1048576);
  const uint32_t a = buffer.allocSlot();
  buffer.write(a, Slot{{1, 2, 3, 4, 5}});
  buffer.allocSlot();
  {
    FailingAllocations failing(0);
    // Both places are taken, so this call must grow. The old buffer has to survive until the new
    // memory is there, otherwise the words written to a would be lost.
    EXPECT_EQ(statusOf([&] { buffer.allocSlot(); }), Kvix::eOutOfMemory);
  }
  EXPECT_EQ(buffer.capacity(), 2u);
  EXPECT_EQ(buffer.liveCount(), 2u);
  Slot out{};
  ASSERT_TRUE(buffer.read(a, out));
  EXPECT_EQ(out.word[4], 5u);
  // The failed call used up no place: the next one still gets 2.
  EXPECT_EQ(buffer.allocSlot(), 2u);
}

TEST(RangeAllocator, PlacesRunsAtTheRoverOrTheTailAndMergesFreedNeighbours) {
  KvTrRangeAllocator ranges;
  ranges.reset(131072);
  // Two nodes are reserved per coming allocation, since a run cut from a larger free range leaves
  // a rest that needs a node too.
  ranges.reserve(4);
  const uint32_t r10 = ranges.alloc(10);
  const uint32_t r20 = ranges.alloc(20);
  EXPECT_EQ(ranges.node(r10).start, 0u);
  EXPECT_EQ(ranges.node(r20).start, 10u);
  ranges.free(r10);
  EXPECT_EQ(ranges.rover(), r10);
  ranges.reserve(2);
  const uint32_t r5 = ranges.alloc(5);
  EXPECT_EQ(ranges.node(r5).start, 0u);
  EXPECT_EQ(ranges.node(ranges.rover()).start, 5u);
  // A negative size marks a free range. The run of 5 took the front of the freed 10, so the rest
  // starts at 5 with size -5.
  EXPECT_EQ(ranges.node(ranges.rover()).size, -5);

  ranges.free(r5);  // merges with the free 5 after it
  EXPECT_EQ(ranges.node(ranges.rover()).start, 0u);
  EXPECT_EQ(ranges.node(ranges.rover()).size, -10);
  ranges.free(r20);  // joins both neighbours: one free range over the block
  EXPECT_EQ(ranges.head(), ranges.tail());
  EXPECT_EQ(ranges.node(ranges.head()).size, -131072);
  EXPECT_EQ(ranges.liveNodes(), 1u);
  EXPECT_EQ(ranges.alloc(0), kKvTrNone);
}

TEST(AnyMultiPool, ARunLargerThanABlockGetsABlockOfItsOwnSize) {
  GlPool::AnyMultiPool<KvGePoint3d> pool(131072);
  KvTrElementHandle small, large, later;
  pool.allocRun(10, small, 9, 0, 0);
  pool.allocRun(200000, large, 9, 0, 0);
  EXPECT_EQ(pool.blockCount(), 2u);
  // 200000 does not fit a block of 131072, so the block gets 262144. The raised size stays in
  // force: the later run of 131072 fits neither the 131062 places left in block 0 nor the 62144 in
  // block 1, and its new block is 262144 as well.
  EXPECT_EQ(pool.blockCapacity(1), 262144u);
  pool.allocRun(131072, later, 9, 0, 0);
  EXPECT_EQ(pool.blockCapacity(2), 262144u);

  KvTrElementHandle none;
  // An empty run takes no place and answers kKvTrNone, which freeRun has to refuse.
  pool.allocRun(0, none, 9, 0, 0);
  EXPECT_EQ(none.index, kKvTrNone);
  EXPECT_FALSE(pool.freeRun(none));
  EXPECT_TRUE(pool.freeRun(small));
  EXPECT_FALSE(pool.freeRun(small));
}

TEST(AnySinglePool, GrowsByTheStepOrByTheRequestRoundedUp) {
  struct Case {
    uint32_t request;
    uint32_t capacityAfter;
    uint32_t stepAfter;
  };
  // The fresh pool's 65536 places are taken by a first run, so neither rover nor tail fits the request.
  for (const Case& c : {Case{70000, 65536 + 70656, 131072}, Case{1000, 65536 + 65536, 131072}}) {
    GlPool::AnySinglePool<uint16_t> pool(65536, 65536);
    KvTrElementHandle first, run;
    pool.allocRun(65536, first, 0, 0, 0);
    pool.allocRun(c.request, run, 0, 0, 0);
    EXPECT_EQ(pool.capacity(), c.capacityAfter) << c.request;
    EXPECT_EQ(pool.step(), c.stepAfter) << c.request;
    EXPECT_EQ(pool.dirtyWord() & kKvTrDirtyReallocated, kKvTrDirtyReallocated);
    GlPool::IndexRunRecord record;
    ASSERT_TRUE(pool.run(run.index, record));
    EXPECT_EQ(record.start, 65536u);
  }

  GlPool::AnySinglePool<uint16_t> pool(65536, 65536);
  // After a release the pool must be usable without being set up again, and its first run starts
  // at 0.
  pool.release();
  KvTrElementHandle run;
  pool.allocRun(100, run, 0, 0, 0);
  GlPool::IndexRunRecord record;
  ASSERT_TRUE(pool.run(run.index, record));
  EXPECT_EQ(record.start, 0u);
}

}  // namespace
