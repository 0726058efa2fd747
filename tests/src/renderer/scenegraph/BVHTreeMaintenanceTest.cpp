// Keeping a built tree up to date: where an inserted item goes, how a full leaf splits, how far a box change climbs,
// what removal marks, and a long random run checked against the set of live items.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

#include "BVHTreeChecks.h"
#include "renderer/scenegraph/KvGsBVHTree.h"

namespace {

// Clusters of equal boxes far apart along x, `perCluster` each: any cut inside a cluster costs more than the cuts
// between them, so the build gives each cluster a leaf and pairs neighbours.
std::deque<BoxItem> clusters(int count, int perCluster) {
  std::deque<BoxItem> items;
  for (int c = 0; c < count; ++c)
    for (int i = 0; i < perCluster; ++i)
      items.emplace_back(cube(c * 1000.0, 0, 0, 4));
  return items;
}

struct Built {
  explicit Built(std::deque<BoxItem> boxes) : items(std::move(boxes)) {
    for (BoxItem& item : items)
      tree.addBeforeBuild(&item);
    tree.rebuild(1);
    tree.waitForBuild();
  }
  BoxItem& add(const KvGeExtents3d& box) {
    items.emplace_back(box);
    tree.insert(&items.back());
    return items.back();
  }
  std::vector<const KvSiEntity*> live() const {
    std::vector<const KvSiEntity*> out;
    for (const BoxItem& item : items)
      if (std::find(gone.begin(), gone.end(), &item) == gone.end())
        out.push_back(&item);
    return out;
  }
  bool take(BoxItem& item) {
    gone.push_back(&item);
    return tree.remove(&item);
  }
  ScopedThreadPool pool{1};
  std::deque<BoxItem> items;
  std::vector<const KvSiEntity*> gone;
  KvGsBVHTree tree;
};

TEST(BVHTreeMaintenance, InsertingIntoAFullLeafSplitsIt) {
  Built b(clusters(1, 16));
  ASSERT_EQ(leafCounts(b.tree.root()), std::vector<uint32_t>{16});
  b.add(cube(7, 1, 1, 0.5));
  ASSERT_FALSE(b.tree.root()->isLeaf());
  for (uint32_t count : leafCounts(b.tree.root()))
    EXPECT_LE(count, KvGsBVHTree::kLeafSize);
  EXPECT_EQ(checkTree(b.tree, b.live()), "");
}

TEST(BVHTreeMaintenance, InsertAppendsReusesAnEmptiedEntryOrSplits) {
  Built b(clusters(2, 10));
  const KvGsBVHNode* root = b.tree.root();
  ASSERT_EQ(leafCounts(root), (std::vector<uint32_t>{10, 10}));
  // The right leaf's run ends the item array: its new item is appended.
  const KvGsBVHNode* right = root->right.get();
  b.add(cube(right->box.center().x, 1, 1, 0.5));
  EXPECT_EQ(b.tree.itemCount(), 21u);
  EXPECT_EQ(leafCounts(root), (std::vector<uint32_t>{10, 11}));
  // Taking an item out of the left leaf empties the entry after its run; the next item there reuses it.
  const KvGsBVHNode* left = root->left.get();
  ASSERT_TRUE(b.take(*static_cast<BoxItem*>(b.tree.itemAt(3))));
  b.add(cube(left->box.center().x, 1, 1, 0.5));
  EXPECT_EQ(b.tree.itemCount(), 21u);
  EXPECT_EQ(leafCounts(root), (std::vector<uint32_t>{10, 11}));
  // Now the entry after the left run is taken: the left leaf splits.
  b.add(cube(left->box.center().x, 2, 2, 0.5));
  EXPECT_FALSE(root->left->isLeaf());
  EXPECT_EQ(checkTree(b.tree, b.live()), "");
}

TEST(BVHTreeMaintenance, RefitStopsAtTheFirstAncestorThatStillHoldsTheBox) {
  Built b(clusters(4, 10));
  const KvGsBVHNode* root = b.tree.root();
  ASSERT_EQ(leafCounts(root), (std::vector<uint32_t>{10, 10, 10, 10}));
  // The last leaf's run ends the item array, so it takes the new items without a split.
  const KvGsBVHNode* leaf = root->right->right.get();
  const KvGeExtents3d rootBefore = root->box;
  // Half the tolerance beyond the leaf's upper x: the leaf and its parent grow, the root is left alone.
  const double beyond = leaf->box.maxPoint().x + 0.5e-10;
  b.add({{beyond - 1, 0, 0}, {beyond, 1, 1}});
  ASSERT_TRUE(leaf->isLeaf());
  EXPECT_EQ(leaf->box.maxPoint().x, beyond);
  EXPECT_EQ(root->right->box.maxPoint().x, beyond);
  EXPECT_EQ(root->box.maxPoint().x, rootBefore.maxPoint().x);
  // Well beyond: the growth climbs to the root.
  b.add(cube(leaf->box.maxPoint().x + 50, 0, 0, 0.5));
  EXPECT_EQ(root->box.maxPoint().x, leaf->box.maxPoint().x);
  EXPECT_EQ(checkTree(b.tree, b.live()), "");
}

TEST(BVHTreeMaintenance, EmptiedSubtreesAreMarkedRemovedAndSkipped) {
  Built b(clusters(2, 10));
  const KvGsBVHNode* root = b.tree.root();
  std::vector<BoxItem*> leftItems;
  for (uint32_t i = 0; i < root->left->count.load(); ++i)
    leftItems.push_back(static_cast<BoxItem*>(b.tree.itemAt(root->left->first.load() + i)));
  for (BoxItem* item : leftItems)
    ASSERT_TRUE(b.take(*item));
  EXPECT_TRUE(root->left->removed);
  EXPECT_FALSE(root->removed);
  // A new item near the emptied cluster goes to the live side.
  b.add(cube(0, 0, 0, 0.5));
  EXPECT_EQ(b.tree.root(), root);
  EXPECT_EQ(checkTree(b.tree, b.live()), "");
  for (BoxItem& item : b.items)
    if (std::find(b.gone.begin(), b.gone.end(), &item) == b.gone.end())
      ASSERT_TRUE(b.take(item));
  EXPECT_TRUE(b.tree.root()->removed);
  // Nothing live is left: the next item hangs beside the old root under a new one.
  b.add(cube(3, 3, 3, 0.5));
  EXPECT_NE(b.tree.root(), root);
  EXPECT_EQ(b.tree.root()->left.get(), root);
  EXPECT_EQ(checkTree(b.tree, b.live()), "");
}

TEST(BVHTreeMaintenance, AnItemThatMovedIsStillRemoved) {
  Built b(clusters(2, 10));
  BoxItem& built = b.items[4];
  BoxItem& inserted = b.add(cube(5, 1, 1, 0.5));
  for (BoxItem* item : {&built, &inserted}) {
    item->box = cube(1e6, 1e6, 1e6, 100);
    EXPECT_TRUE(b.take(*item));
  }
  EXPECT_EQ(checkTree(b.tree, b.live()), "");
  BoxItem stranger(cube(0, 0, 0, 1));
  EXPECT_FALSE(b.tree.remove(&stranger));
  EXPECT_FALSE(b.tree.remove(nullptr));
  b.tree.insert(nullptr);
  EXPECT_EQ(checkTree(b.tree, b.live()), "");
}

TEST(BVHTreeMaintenance, RandomInsertsAndRemovalsKeepTheTreeSound) {
  const uint32_t seed = 20261229;
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  std::deque<BoxItem> start;
  for (BoxItem& item : randomBoxes(200, seed))
    start.push_back(item);
  Built b(std::move(start));
  std::vector<BoxItem*> live;
  for (BoxItem& item : b.items)
    live.push_back(&item);
  std::deque<BoxItem> fresh;
  for (BoxItem& item : randomBoxes(3000, seed + 1))
    fresh.push_back(item);
  size_t next = 0;
  for (int step = 1; step <= 3000; ++step) {
    if (live.empty() || random() % 3 != 0) {
      BoxItem* item = &fresh[next++];
      b.tree.insert(item);
      live.push_back(item);
    } else {
      const size_t at = random() % live.size();
      // Some items move before they go.
      if (random() % 4 == 0)
        live[at]->box = cube(-500, -500, -500, 1);
      ASSERT_TRUE(b.tree.remove(live[at])) << "step " << step;
      live.erase(live.begin() + static_cast<long>(at));
    }
    if (step % 250 == 0) {
      std::vector<BoxItem> boxesNow;
      std::vector<const KvSiEntity*> expected(live.begin(), live.end());
      ASSERT_EQ(checkTree(b.tree, expected), "") << "step " << step;
    }
  }
}

}  // namespace
