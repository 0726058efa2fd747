// The tree's build: its shape for small and crafted runs, its invariants over many boxes with one to eight threads,
// the replay of operations that arrive during a build, and a tree built without a thread pool.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "BVHTreeChecks.h"
#include "renderer/scenegraph/KvGsBVHTree.h"

namespace {

// These are addresses of the vector's own elements. They hold only while the vector neither grows
// nor goes away, and the same is true of the addresses a tree was given.
std::vector<const KvSiEntity*> pointers(const std::vector<BoxItem>& items) {
  std::vector<const KvSiEntity*> out;
  for (const BoxItem& item : items)
    out.push_back(&item);
  return out;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the caller carries on
// with the items added so far.
void gather(KvGsBVHTree& tree, std::vector<BoxItem>& items) {
  for (BoxItem& item : items)
    ASSERT_TRUE(tree.addBeforeBuild(&item));
}

// The order matters: items are accepted only before a root exists, and rebuild may return while
// the job is still in the pool, so the tree is not looked at before waitForBuild.
void buildHere(KvGsBVHTree& tree, std::vector<BoxItem>& items, unsigned threads = 1) {
  gather(tree, items);
  tree.rebuild(threads);
  tree.waitForBuild();
  ASSERT_TRUE(tree.isBuilt());
}

TEST(BVHTreeBuild, SmallRunsMakeLeavesOfAtMostSixteen) {
  // The pool is declared before the trees and so is destroyed after them, which lets a tree still
  // wait for its job when it goes.
  ScopedThreadPool pool(2);
  struct Case {
    const char* name;
    std::vector<BoxItem> items;
    std::vector<uint32_t> leaves;
  };
  std::vector<BoxItem> collinear;
  // A half size of 0 makes each box a point, and only x varies. Such a run is expected to stay one
  // leaf of 17, above the usual sixteen, so the check below is given no leaf limit.
  for (int i = 0; i < 17; ++i)
    collinear.emplace_back(cube(i * 3.0, 5.0, 5.0, 0.0));
  std::vector<Case> cases = {{"sixteen", randomBoxes(16, 1), {16}},
                             {"seventeen", randomBoxes(17, 2), {}},
                             {"seventeen points on a line", collinear, {17}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvGsBVHTree tree;
    buildHere(tree, c.items);
    const std::vector<uint32_t> leaves = leafCounts(tree.root());
    // An empty list means that the run must split once, without saying where, since the cut
    // depends on the random boxes.
    if (c.leaves.empty()) {
      EXPECT_EQ(leaves.size(), 2u);
      EXPECT_FALSE(tree.root()->isLeaf());
    } else {
      EXPECT_EQ(leaves, c.leaves);
    }
    EXPECT_EQ(checkTree(tree, pointers(c.items)), "");
  }
}

// A run whose cheapest cut puts the few huge boxes at its start alone: found only when the candidates reach that far
// from the middle (offset 49 of 101, and offset 490 in steps of 10 of 1000).
TEST(BVHTreeBuild, CandidatesReachOutFromTheMiddle) {
  ScopedThreadPool pool(2);
  struct Case {
    size_t count;
    size_t huge;
  };
  for (const Case c : {Case{101, 1}, Case{1000, 10}}) {
    SCOPED_TRACE(c.count);
    std::vector<BoxItem> items;
    // The huge boxes lie near -100000 on all three axes and the small ones between 0 and 1, so the
    // huge ones sort first whichever axis is used.
    for (size_t i = 0; i < c.huge; ++i)
      items.emplace_back(cube(-1e5 - i, -1e5 - i, -1e5 - i, 1000.0));
    std::vector<BoxItem> small = randomBoxes(c.count - c.huge, 7);
    for (BoxItem& item : small)
      items.emplace_back(
          cube(item.box.center().x / 1000.0, item.box.center().y / 1000.0, item.box.center().z / 1000.0, 0.001));
    KvGsBVHTree tree;
    buildHere(tree, items);
    ASSERT_FALSE(tree.root()->isLeaf());
    // The left child must hold just the huge boxes: the cut lies at 50 - 49 = 1 of 101 items, and
    // at 500 - 490 = 10 of 1000.
    EXPECT_EQ(itemsBelow(tree.root()->left.get()), c.huge);
    EXPECT_EQ(checkTree(tree, pointers(items)), "");
  }
}

TEST(BVHTreeBuild, EqualCostsKeepTheMiddleCut) {
  ScopedThreadPool pool(1);
  std::vector<BoxItem> items(40, BoxItem(cube(1, 2, 3, 1)));
  KvGsBVHTree tree;
  buildHere(tree, items);
  // With identical boxes, 40 is cut into 20 and 20, and each 20 into 10 and 10. Ten is within the
  // leaf size, so cutting stops there.
  EXPECT_EQ(leafCounts(tree.root()), (std::vector<uint32_t>{10, 10, 10, 10}));
}

TEST(BVHTreeBuild, BuildsWithOneToEightThreadsHoldTheSameItems) {
  ScopedThreadPool pool(4);
  for (const char* kind : {"random", "clustered"}) {
    for (uint32_t seed : {11u, 12u}) {
      std::vector<BoxItem> items = std::string(kind) == "random" ? randomBoxes(6000, seed) : clusteredBoxes(6000, seed);
      for (unsigned threads : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(std::string(kind) + " seed " + std::to_string(seed) + " threads " + std::to_string(threads));
        KvGsBVHTree tree;
        buildHere(tree, items, threads);
        // Leaf order may differ between thread counts, so the check is on the rules and the set of
        // items, not on one fixed shape. The leaf limit is named because these boxes can be split
        // down to it.
        EXPECT_EQ(checkTree(tree, pointers(items), KvGsBVHTree::kLeafSize), "");
      }
    }
  }
}

// An item whose extents, read by the build, hold the build until the test opens the gate.
struct GateItem : BoxItem {
  using BoxItem::BoxItem;
  // Until armed is set this answers like a plain box. Once armed, it reports that the build has
  // arrived and then sleeps; waiting gives up the mutex, so waitEntered and release can take it
  // meanwhile.
  bool extents(KvGeExtents3d& out) const override {
    std::unique_lock lock(mutex);
    if (!armed)
      return BoxItem::extents(out);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
    return BoxItem::extents(out);
  }
  void waitEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  mutable bool entered = false;
  bool armed = false;
  bool open = false;
};

TEST(BVHTreeBuild, OperationsQueuedDuringABuildAreAppliedOnceAfterIt) {
  ScopedThreadPool pool(2);
  std::vector<BoxItem> items = randomBoxes(40, 3);
  GateItem gate(cube(500, 500, 500, 1));
  BoxItem added(cube(10, 10, 10, 1));
  KvGsBVHTree tree;
  ASSERT_TRUE(tree.addBeforeBuild(&gate));
  gather(tree, items);
  // Arming comes last before the build. Were it done sooner, a read of the extents on this thread
  // would wait for a release that only comes later on the same thread.
  gate.armed = true;
  ASSERT_TRUE(tree.rebuild(1));
  // From here the build is known to be inside the gate and cannot finish, so both operations below
  // are certain to be queued and not refused.
  gate.waitEntered();

  EXPECT_TRUE(tree.queueUnlessBuilt({&added, added.box, KvGsSGOperation::kInsert}));
  EXPECT_TRUE(tree.queueUnlessBuilt({&items[5], items[5].box, KvGsSGOperation::kRemove}));
  EXPECT_EQ(tree.queuedOperations(), 2u);
  EXPECT_FALSE(tree.isBuilt());
  // The gate has to open before the wait, or the test would wait for a build that is itself
  // waiting for the test.
  gate.release();
  tree.waitForBuild();

  ASSERT_TRUE(tree.isBuilt());
  EXPECT_EQ(tree.queuedOperations(), 0u);
  std::vector<const KvSiEntity*> live = pointers(items);
  // The expected set is the 40 items without number 5, plus the added box and the gate. The erase
  // comes before the pushes, while positions still match those in items.
  live.erase(live.begin() + 5);
  live.push_back(&added);
  live.push_back(&gate);
  EXPECT_EQ(checkTree(tree, live), "");
  // Once the tree is built nothing is queued any more, and the false answer tells the caller to
  // change the tree directly.
  EXPECT_FALSE(tree.queueUnlessBuilt({&added, added.box, KvGsSGOperation::kInsert}));
}

TEST(BVHTreeBuild, WithoutAThreadPoolTheTreeIsBuiltOnTheCallingThread) {
  ScopedThreadPool none(0);
  std::vector<BoxItem> items = randomBoxes(300, 4);
  KvGsBVHTree tree;
  gather(tree, items);
  // False means that no job was handed out: the tree is complete on return, so there is no
  // waitForBuild here.
  EXPECT_FALSE(tree.rebuild(4));
  ASSERT_TRUE(tree.isBuilt());
  BoxItem added(cube(1, 1, 1, 1));
  tree.insert(&added);
  std::vector<const KvSiEntity*> live = pointers(items);
  live.push_back(&added);
  EXPECT_EQ(checkTree(tree, live), "");
}

TEST(BVHTreeBuild, GatheringEndsOnceARootExists) {
  ScopedThreadPool pool(1);
  BoxItem a(cube(0, 0, 0, 1)), b(cube(5, 0, 0, 1));
  KvGsBVHTree tree;
  EXPECT_FALSE(tree.addBeforeBuild(nullptr));
  ASSERT_TRUE(tree.addBeforeBuild(&a));
  ASSERT_TRUE(tree.addBeforeBuild(&b));
  // Adding the same item again is accepted but not counted twice: a single removal takes it out,
  // the second finds nothing, and one item is left.
  ASSERT_TRUE(tree.addBeforeBuild(&a));
  EXPECT_TRUE(tree.removeBeforeBuild(&a));
  EXPECT_FALSE(tree.removeBeforeBuild(&a));
  EXPECT_EQ(tree.itemCount(), 1u);
  tree.rebuild(1);
  tree.waitForBuild();
  EXPECT_FALSE(tree.addBeforeBuild(&a));
  EXPECT_FALSE(tree.removeBeforeBuild(&b));
  EXPECT_EQ(checkTree(tree, {&b}), "");
}

// Trees that go while their build job is still queued or running must wait for it.
TEST(BVHTreeBuild, DestroyingATreeDuringItsBuildIsSafe) {
  ScopedThreadPool pool(1);
  std::vector<BoxItem> items = randomBoxes(500, 5);
  // Many rounds are run because the moment varies: the reset may meet the job before it starts or
  // in the middle of reading the items.
  for (int round = 0; round < 100; ++round) {
    auto tree = std::make_unique<KvGsBVHTree>();
    gather(*tree, items);
    tree->rebuild(2);
    tree.reset();
  }
}

}  // namespace
