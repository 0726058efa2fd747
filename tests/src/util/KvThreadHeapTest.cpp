// The thread heaps' blocks: made on one thread, written, cut down and given back on another.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "util/KvThreadHeap.h"

namespace {

struct Block {
  void* at = nullptr;
  KvThreadHeapId heap = 0;
};

TEST(ThreadHeap, BareBlocksOfManyThreadsAreCutAndFreedByAnother) {
  constexpr int kThreads = 4;
  constexpr int kBlocks = 200;
  constexpr size_t kSize = 256;
  std::vector<std::vector<Block>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      for (int i = 0; i < kBlocks; ++i) {
        Block block;
        block.at = kvThreadHeapAllocateBare(kSize, block.heap);
        std::memset(block.at, t * 16 + i % 16, kSize);
        made[size_t(t)].push_back(block);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kBlocks; ++i) {
      const Block& block = made[size_t(t)][size_t(i)];
      const auto* bytes = static_cast<const unsigned char*>(block.at);
      ASSERT_EQ(bytes[0], t * 16 + i % 16);
      ASSERT_EQ(bytes[kSize - 1], t * 16 + i % 16) << "no block overlaps another";
      // Cut in place where the heap can; the first bytes stay either way.
      const bool cut = kvThreadHeapShrinkBare(block.at, block.heap, kSize / 4);
#ifdef _WIN32
      EXPECT_TRUE(cut);
#else
      EXPECT_FALSE(cut);
#endif
      EXPECT_EQ(bytes[kSize / 4 - 1], t * 16 + i % 16);
      kvThreadHeapFreeBare(block.at, block.heap);
    }
  }
  kvThreadHeapFreeBare(nullptr, 0);
}

}  // namespace
