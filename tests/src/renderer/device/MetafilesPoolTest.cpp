// The device's pool of metafile slots and its vectorization context: blocks come and go with their slots, the hint
// never passes the lowest free slot, the pool locks only while its stream runs in parallel, and metafiles give their
// slots back whether or not their device still lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "renderer/device/KvDrawOrderBaseMetafile.h"
#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/device/KvTrVisMtContext.h"

namespace {

using Slot = KvTrVisMetafileSlot;
// Taking this many slots from an empty pool fills exactly one block, and the next slot opens
// another.
constexpr uint32_t kPerBlock = KvTrVisMetafilesPool::kSlotsPerBlock;

// The pool is built on the context's default sub-context, so context is declared first. Members
// are destroyed in reverse order, which lets the pool go while its context still lives.
struct Pool : ::testing::Test {
  KvSmartPtr<KvTrVisMtContext> context = KvRxObjectImpl<KvTrVisMtContext>::createObject();
  KvSmartPtr<KvTrVisMetafilesPool> pool =
      KvRxObjectImpl<KvTrVisMetafilesPool>::createObject(context->defaultSubContext());

  // Slots are returned in the order they were handed out; the full-block test relies on this when
  // it takes first[17] for the slot at index 17.
  std::vector<Slot*> take(uint32_t count) {
    std::vector<Slot*> slots;
    for (uint32_t i = 0; i < count; ++i)
      slots.push_back(pool->acquire());
    return slots;
  }
};

TEST_F(Pool, TheLastSlotOfABlockTakesTheBlockWithIt) {
  Slot* only = pool->acquire();
  EXPECT_EQ(pool->numAvailableBlocks(), 1u);
  pool->release(only);
  // A block that becomes empty is in neither list; the pool keeps no spare one for the next
  // acquire().
  EXPECT_EQ(pool->numAvailableBlocks(), 0u);
  EXPECT_EQ(pool->numFullBlocks(), 0u);
}

TEST_F(Pool, ASlotGivenBackToAFullBlockPutsItLastAmongTheAvailableWithTheHintThere) {
  std::vector<Slot*> first = take(kPerBlock);
  // The first block is full by now, so these two slots come from a second block, which is the only
  // available one until first[17] is released.
  std::vector<Slot*> second = take(2);
  ASSERT_EQ(pool->numFullBlocks(), 1u);
  pool->release(first[17]);
  EXPECT_EQ(pool->numFullBlocks(), 0u);
  ASSERT_EQ(pool->numAvailableBlocks(), 2u);
  EXPECT_EQ(pool->lastAvailableBlock()->hint, 17u);
  // The block that was available all along stays in front; the one that left the full list is
  // appended behind it.
  EXPECT_EQ(pool->firstAvailableBlock(), second[0]->block);
}

TEST_F(Pool, ReleasingASlotClearsItsCounters) {
  Slot* slot = pool->acquire();
  // A second slot keeps the block alive. Without it, releasing slot would take the block away, and
  // the checks below would read memory that is gone.
  Slot* keep = pool->acquire();
  slot->useCount = 3;
  slot->flags = Slot::kSecondListBlock;
  pool->release(slot);
  EXPECT_EQ(slot->useCount.load(), 0u);
  EXPECT_EQ(slot->flags, 0);
  // A null block marks a slot as free; the random test below finds free slots by the same sign.
  EXPECT_EQ(slot->block, nullptr);
  pool->release(keep);
}

// Against a plain model: which slots are taken, in which block; the hint stays at or below the lowest free slot
// and every slot handed out is free and distinct.
TEST_F(Pool, RandomTakesAndReturnsKeepTheListsAndHints) {
  // A new seed for each run, put into the trace so that a failing sequence can be run again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::vector<Slot*> taken;
  for (int step = 0; step < 5000; ++step) {
    // Two steps in three take a slot, so about 1,700 of the 5,000 steps' slots remain at the end
    // and the lists see both growth and returns.
    if (taken.empty() || random() % 3 != 0) {
      Slot* slot = pool->acquire();
      ASSERT_EQ(std::count(taken.begin(), taken.end(), slot), 0);
      taken.push_back(slot);
    } else {
      const size_t pick = random() % taken.size();
      pool->release(taken[pick]);
      taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    // The blocks that hold at least one taken slot. Both lists together must have exactly as many:
    // more would mean an empty block was kept, fewer that one was lost.
    std::set<const KvTrVisMetafilesBlockHeader*> blocks;
    for (Slot* slot : taken)
      blocks.insert(slot->block);
    ASSERT_EQ(pool->numAvailableBlocks() + pool->numFullBlocks(), blocks.size());
    for (const KvTrVisMetafilesBlockHeader* block = pool->firstAvailableBlock(); block; block = block->next) {
      // The slots of a block lie directly behind its header, so one header past its start is slot
      // 0.
      const Slot* slots = reinterpret_cast<const Slot*>(block + 1);
      uint32_t lowestFree = kPerBlock;
      for (uint32_t i = 0; i < kPerBlock && lowestFree == kPerBlock; ++i)
        if (!slots[i].block)
          lowestFree = i;
      // A hint that is too low only lengthens the search, while one above the lowest free slot
      // would pass that slot over.
      ASSERT_LE(block->hint, lowestFree);
      ASSERT_GT(block->freeCount, 0u);
    }
  }
  for (Slot* slot : taken)
    pool->release(slot);
  EXPECT_EQ(pool->numAvailableBlocks() + pool->numFullBlocks(), 0u);
}

TEST_F(Pool, LocksOnlyWhileItsStreamRunsInParallel) {
  // Each change of mode is followed by a take and a return before hasLock() is read, because the
  // pool settles its lock when it is used.
  pool->release(pool->acquire());
  EXPECT_FALSE(pool->hasLock());
  // Bit n of the mask stands for stream n, so 1u << 2 selects stream 2 alone.
  context->setMultithreading(KvTrVisMtContext::kParallelVectorization, 1u << 2);
  pool->release(pool->acquire());
  EXPECT_FALSE(pool->hasLock()) << "stream 1 is not in the mask";
  context->setMultithreading(KvTrVisMtContext::kParallelVectorization, 1u << KvTrVisMtContext::kDefaultStream);
  pool->release(pool->acquire());
  EXPECT_TRUE(pool->hasLock());
}

TEST_F(Pool, ParallelWorkersShareThePoolWithoutLosingSlots) {
  // Set before the first thread starts, so that the pool locks from the first acquire() on.
  context->setMultithreading(KvTrVisMtContext::kParallelVectorization, 1u << KvTrVisMtContext::kDefaultStream);
  constexpr int kWorkers = 4;
  constexpr int kRounds = 2000;
  std::vector<std::vector<Slot*>> kept(kWorkers);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kRounds; ++i) {
        Slot* slot = pool->acquire();
        // Each worker writes only to its own vector, and kept has its full size before the threads
        // start, so the vectors need no lock.
        if (i % 2 == 0)
          kept[w].push_back(slot);
        else
          pool->release(slot);
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  std::set<Slot*> distinct;
  for (const auto& slots : kept)
    distinct.insert(slots.begin(), slots.end());
  // Every second round keeps its slot: 4 * 2000 / 2 = 4000. A slot given to two workers would make
  // the set smaller.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kWorkers * kRounds / 2));
  for (const auto& slots : kept)
    for (Slot* slot : slots)
      pool->release(slot);
  EXPECT_EQ(pool->numAvailableBlocks() + pool->numFullBlocks(), 0u);
}

TEST(MtContext, TheDefaultSubContextIsMadeOnceAtIndexOne) {
  KvSmartPtr<KvTrVisMtContext> context = KvRxObjectImpl<KvTrVisMtContext>::createObject();
  KvTrVisMtSubContext* first = context->defaultSubContext();
  EXPECT_EQ(context->defaultSubContext(), first);
  EXPECT_EQ(first->index(), 1u);
  EXPECT_EQ(first->context(), context.get());
  // Index 0 stays empty, so one sub-context at index 1 makes two slots.
  ASSERT_EQ(context->numSubContextSlots(), 2u);
  EXPECT_EQ(context->subContextAt(0), nullptr);
}

TEST(MtContext, SubContextsThatOutliveTheirContextAreDetached) {
  KvSmartPtr<KvTrVisMtContext> context = KvRxObjectImpl<KvTrVisMtContext>::createObject();
  KvSmartPtr<KvTrVisMtSubContext> held(context->defaultSubContext());
  // With every stream in the mask the sub-context runs in parallel for certain; the later false
  // can then only come from the lost context.
  context->setMultithreading(KvTrVisMtContext::kParallelVectorization, ~0u);
  EXPECT_TRUE(held->runsInParallel());
  // Drops the last reference to the context, while held keeps the sub-context alive.
  context.release();
  EXPECT_EQ(held->context(), nullptr);
  EXPECT_FALSE(held->runsInParallel());
}

// A callback that records what the device would be asked to run, with no device behind it.
class RecordingCallback : public KvDrawOrderBaseDeviceMCCallback {
 public:
  // The metafile is the second argument when there is one, otherwise the first. Attaching null
  // takes its slot away during the call; fn is never run.
  void invoke(DeviceFn fn, void* first, void* second) override {
    ++calls;
    target = second ? second : first;
    static_cast<KvDrawOrderBaseMetafile*>(target)->attachSlot(nullptr);
  }
  int calls = 0;
  void* target = nullptr;
};

struct Metafiles : Pool {
  KvSmartPtr<KvDrawOrderMetafileContext> deviceContext = KvRxObjectImpl<KvDrawOrderMetafileContext>::createObject();
  RecordingCallback callback;

  KvSmartPtr<KvDrawOrderBaseMetafile> newMetafile() {
    return KvRxObjectImpl<KvDrawOrderBaseMetafile>::createObject(deviceContext.get());
  }
};

TEST_F(Metafiles, AMetafileWhoseRecordingNeverEndedDoesNotCallTheDeviceButGivesItsSlotBack) {
  deviceContext->setCallback(&callback);
  KvSmartPtr<KvDrawOrderBaseMetafile> metafile = newMetafile();
  // endRecording() is left out on purpose: the device is not told of a metafile that was never
  // finished, yet the slot must not stay taken.
  metafile->attachSlot(pool->acquire());
  metafile.release();
  EXPECT_EQ(callback.calls, 0);
  EXPECT_EQ(pool->numAvailableBlocks(), 0u);
}

TEST_F(Metafiles, AFinishedMetafileTellsItsLiveDeviceWhenItGoes) {
  deviceContext->setCallback(&callback);
  KvSmartPtr<KvDrawOrderBaseMetafile> metafile = newMetafile();
  metafile->attachSlot(pool->acquire());
  metafile->endRecording();
  // Noted before the release and afterwards only compared, never followed.
  KvDrawOrderBaseMetafile* address = metafile.get();
  metafile.release();
  EXPECT_EQ(callback.calls, 1);
  EXPECT_EQ(callback.target, address);
  EXPECT_EQ(pool->numAvailableBlocks(), 0u);
}

TEST_F(Metafiles, AMetafileThatOutlivesItsDeviceReleasesItsSlotItself) {
  KvSmartPtr<KvDrawOrderBaseMetafile> metafile = newMetafile();
  metafile->attachSlot(pool->acquire());
  metafile->endRecording();
  // A null callback stands for a device that is gone; the finished metafile then has nobody to
  // tell and returns the slot on its own.
  deviceContext->setCallback(nullptr);
  metafile.release();
  EXPECT_EQ(callback.calls, 0);
  EXPECT_EQ(pool->numAvailableBlocks(), 0u);
}

TEST_F(Metafiles, ASharedSlotGoesBackWithItsLastUse) {
  Slot* slot = pool->acquire();
  KvSmartPtr<KvDrawOrderBaseMetafile> a = newMetafile();
  KvSmartPtr<KvDrawOrderBaseMetafile> b = newMetafile();
  // Each attachSlot() counts as one use. When a goes, b still holds the slot and its block stays;
  // when b goes, slot and block go too.
  a->attachSlot(slot);
  b->attachSlot(slot);
  a.release();
  EXPECT_EQ(pool->numAvailableBlocks(), 1u);
  b.release();
  EXPECT_EQ(pool->numAvailableBlocks(), 0u);
}

}  // namespace
