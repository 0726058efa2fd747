// The shelf packer: the documented sequences, refusals that change nothing, and random sequences checked against
// a plain occupancy grid.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "renderer/rendition/KvTrAtlasShelfPacker.h"

namespace {

using Rule = KvTrAtlasShelfRule;

// Lets a test call the packer's free functions on a square bin. Turning is left as
// initAtlasShelfPacker sets it unless a test changes allowTurns.
struct Packer : KvTrAtlasShelfPacker {
  explicit Packer(int32_t size = 2048) { initAtlasShelfPacker(*this, size, size); }
  KvTrAtlasRect insert(int32_t w, int32_t h, Rule rule) { return insertAtlasRect(*this, w, h, rule); }
};

// Here x is the right edge of the placed rectangle, not the left one; y is its top.
void expectRect(const KvTrAtlasRect& r, int32_t x, int32_t y, int32_t w, int32_t h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

TEST(ShelfPacker, ResultsGiveTheRightEdgeAndTurnLongSidesFlat) {
  Packer packer;
  ASSERT_EQ(packer.shelves.size(), 1);
  // A new packer already has one shelf of height 0, which the first rectangle may grow.
  EXPECT_EQ(packer.shelves[0].height, 0);
  // 10 x 20 is laid flat as 20 x 10, so its right edge is 20. The next rectangle starts a shelf
  // below it, at y = 10.
  expectRect(packer.insert(10, 20, Rule::kNewShelf), 20, 0, 20, 10);
  expectRect(packer.insert(30, 10, Rule::kNewShelf), 30, 10, 30, 10);

  Packer fresh;
  expectRect(fresh.insert(10, 20, Rule::kMostRoomRight), 20, 0, 20, 10);
  EXPECT_EQ(fresh.shelves.size(), 1) << "the first shelf grew";
  EXPECT_EQ(fresh.shelves[0].height, 10);
}

TEST(ShelfPacker, BestHeightFitStandsTheRectangleUpOnTheTallerShelf) {
  Packer packer;
  packer.insert(10, 10, Rule::kLastShelf);  // shelf 0 grows to 10
  packer.insert(16, 16, Rule::kNewShelf);   // shelf 1 of 16 below it
  ASSERT_EQ(packer.shelves.size(), 2);
  // Upright, 12 leaves 4 of shelf 1's height of 16; lying flat on shelf 0, 5 would leave 5 of 10.
  // The tighter fit wins, and the right edge is 16 + 5 = 21.
  expectRect(packer.insert(5, 12, Rule::kBestHeightFit), 21, 10, 5, 12);
}

TEST(ShelfPacker, LastShelfRuleOpensAShelfWhenTheLastIsFull) {
  Packer packer(100);
  // Takes the whole width of 100, so the next rectangle finds no room although its height would
  // fit.
  expectRect(packer.insert(100, 10, Rule::kLastShelf), 100, 0, 100, 10);
  expectRect(packer.insert(20, 10, Rule::kLastShelf), 20, 10, 20, 10);
  EXPECT_EQ(packer.shelves.size(), 2);
}

TEST(ShelfPacker, EqualShelvesGoToTheEarlierOne) {
  Packer packer(100);
  // One rectangle of 40 on each shelf makes the two equal, so the next choice is a pure tie. After
  // it the rooms are 40 and 60.
  packer.insert(40, 10, Rule::kLastShelf);
  packer.insert(40, 10, Rule::kNewShelf);
  // Both shelves: height 10, room 60.
  expectRect(packer.insert(20, 10, Rule::kBestWidthFit), 60, 0, 20, 10);
  // The second shelf now has more room.
  expectRect(packer.insert(20, 10, Rule::kLargestArea), 60, 10, 20, 10);
}

TEST(ShelfPacker, RefusedRectanglesLeaveThePackerUnchanged) {
  for (Rule rule : {Rule::kNewShelf, Rule::kLastShelf, Rule::kMostRoomRight, Rule::kFirstFit}) {
    Packer packer;
    packer.insert(10, 10, Rule::kNewShelf);
    const int32_t shelves = packer.shelves.size();
    const int32_t currentY = packer.currentY;
    // 2049 is one more than the bin's side, so neither upright nor turned can it fit.
    EXPECT_TRUE(packer.insert(10, 2049, rule).isEmpty());
    EXPECT_TRUE(packer.insert(3000, 10, rule).isEmpty()) << "wider than the bin";
    // A refusal must come before any shelf is opened or grown; otherwise failed requests would use
    // up the bin's height.
    EXPECT_EQ(packer.shelves.size(), shelves);
    EXPECT_EQ(packer.currentY, currentY);
  }
}

// Every placement lies inside the bin and on no cell that another took.
TEST(ShelfPacker, RandomSequencesNeverOverlapOrLeaveTheBin) {
  const uint32_t seed = std::random_device()();
  // The seed differs from run to run and is printed with a failure, so that the failing sequence
  // can be repeated.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (bool turns : {true, false}) {
    for (int round = 0; round < 20; ++round) {
      constexpr int32_t kBin = 128;
      Packer packer(kBin);
      packer.allowTurns = turns;
      // One byte per cell, row after row, independent of the packer's own bookkeeping.
      std::vector<uint8_t> taken(kBin * kBin, 0);
      // 200 rectangles of about 20 x 20 ask for some 80,000 cells where the bin has 16,384, so
      // later ones are refused in plenty and the full bin is tested too.
      for (int i = 0; i < 200; ++i) {
        const int32_t w = 1 + static_cast<int32_t>(random() % 40);
        const int32_t h = 1 + static_cast<int32_t>(random() % 40);
        const Rule rule = static_cast<Rule>(random() % 8);
        const KvTrAtlasRect r = packer.insert(w, h, rule);
        if (r.isEmpty())
          continue;
        // A swapped size is accepted only in the rounds that allow turning.
        ASSERT_TRUE((r.width == w && r.height == h) || (turns && r.width == h && r.height == w));
        ASSERT_GE(r.left(), 0);
        // The right edge is exclusive, so it may equal the bin's width.
        ASSERT_LE(r.x, kBin);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.y + r.height, kBin);
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
          for (int32_t x = r.left(); x < r.x; ++x) {
            ASSERT_FALSE(taken[y * kBin + x]) << "rule " << static_cast<int>(rule) << " at " << x << ", " << y;
            taken[y * kBin + x] = 1;
          }
        }
      }
    }
  }
}

}  // namespace
