// The spatial index against a brute-force scan: every query finds exactly the boxes the shape touches, and prunes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/si/KvSiEntity.h"
#include "kvbase/si/KvSiShape.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvbase/si/KvSiVisitor.h"

namespace {

struct Box : KvSiEntity {
  KvGeExtents3d box;
  bool hasExtents = true;
  bool extents(KvGeExtents3d& out) const override {
    out = box;
    return hasExtents;
  }
};

struct Collector : KvSiVisitor {
  std::vector<KvSiEntity*> found;
  std::vector<KvSiEntity*> inside;
  void visit(KvSiEntity* entity, bool completelyInside) override {
    found.push_back(entity);
    if (completelyInside)
      inside.push_back(entity);
  }
};

std::vector<Box> randomScene(std::mt19937& random, int count, double worldSize, double maxBox) {
  std::uniform_real_distribution<double> position(0.0, worldSize);
  std::uniform_real_distribution<double> size(0.0, maxBox);
  std::vector<Box> boxes(count);
  for (Box& b : boxes) {
    const KvGePoint3d min(position(random), position(random), position(random) * 0.01);
    b.box.set(min, min + KvGeVector3d(size(random), size(random), size(random) * 0.01));
  }
  return boxes;
}

TEST(SpatialIndex, QueriesEqualABruteForceScanOnRandomScenes) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (int scene = 0; scene < 20; ++scene) {
    std::vector<Box> boxes = randomScene(random, 1 + scene * 150, 1000.0, 40.0);
    KvSiSpatialIndex index;
    for (Box& b : boxes)
      index.insert(&b);
    std::uniform_real_distribution<double> position(0.0, 1000.0);
    std::uniform_real_distribution<double> size(0.0, 300.0);
    for (int query = 0; query < 25; ++query) {
      const KvGePoint3d min(position(random), position(random), -1.0);
      const KvGeExtents3d window(min, min + KvGeVector3d(size(random), size(random), 30.0));
      const KvSiBoxShape shape(window);
      Collector collector;
      index.query(shape, collector, 0.0);

      std::multiset<KvSiEntity*> expected;
      std::multiset<KvSiEntity*> expectedInside;
      for (Box& b : boxes) {
        if (!b.box.isDisjoint(window, KvGeTol(0.0, 0.0)))
          expected.insert(&b);
        if (window.contains(b.box, KvGeTol(0.0, 0.0)))
          expectedInside.insert(&b);
      }
      ASSERT_EQ(std::multiset<KvSiEntity*>(collector.found.begin(), collector.found.end()), expected)
          << "scene " << scene << " query " << query;
      // Entities reported as inside are inside; the index may report fewer of them than a scan would.
      for (KvSiEntity* entity : collector.inside)
        ASSERT_EQ(expectedInside.count(entity), 1u) << "scene " << scene << " query " << query;
    }
  }
}

TEST(SpatialIndex, SmallQueriesTestFarFewerBoxesThanTheScene) {
  std::mt19937 random(7);
  std::vector<Box> boxes = randomScene(random, 20000, 10000.0, 10.0);
  KvSiSpatialIndex index;
  for (Box& b : boxes)
    index.insert(&b);
  const KvSiBoxShape shape(KvGeExtents3d({500.0, 500.0, -1.0}, {520.0, 520.0, 1.0}));
  Collector collector;
  index.query(shape, collector, 0.0);
  EXPECT_LT(index.lastQueryBoxTests(), 2000u) << "a query of a small window must not test every box";
}

TEST(SpatialIndex, EntitiesWithoutExtentsAndChangesAfterBuilding) {
  Box a;
  a.box.set({0, 0, 0}, {1, 1, 0});
  Box none;
  none.hasExtents = false;
  Box invalid;  // the empty markers
  KvSiSpatialIndex index;
  index.insert(&a);
  index.insert(&none);
  index.insert(&invalid);
  KvGeExtents3d all;
  ASSERT_TRUE(index.extents(all));
  EXPECT_TRUE(all.isEqualTo(a.box));

  const KvSiBoxShape everywhere(KvGeExtents3d({-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}));
  Collector first;
  index.query(everywhere, first);
  EXPECT_EQ(first.found, std::vector<KvSiEntity*>{&a});

  // A moved box is found at its new place once the index is told.
  a.box.set({50, 50, 0}, {51, 51, 0});
  index.setDirty();
  Collector moved;
  index.query(KvSiBoxShape(KvGeExtents3d({49, 49, -1}, {52, 52, 1})), moved);
  EXPECT_EQ(moved.found, std::vector<KvSiEntity*>{&a});

  EXPECT_TRUE(index.remove(&a));
  EXPECT_FALSE(index.remove(&a));
  Collector empty;
  index.query(everywhere, empty);
  EXPECT_TRUE(empty.found.empty());
  EXPECT_FALSE(index.extents(all));
}

}  // namespace
