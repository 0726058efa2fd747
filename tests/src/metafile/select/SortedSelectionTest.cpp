// The sorted hit list: nearest first, equal depths (within 1e-10, absolute or relative) in the order found, hits of
// one drawable and marker merged, and saved paths that share their prefixes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "metafile/select/KvGsSortedSelection.h"

namespace {

// A draw context whose current descriptor and marker the test sets.
class Context final : public KvGiConveyorContext {
 public:
  KvGiContext* giContext() const override { return nullptr; }
  KvGiSubEntityTraits& subEntityTraits() const override { return traits; }
  const KvGiSubEntityTraitsData& effectiveTraits() const override { return traits.data(); }
  const KvGiDrawableDesc* currentDrawableDesc() const override { return desc; }
  bool regenAbort() const override { return false; }

  mutable KvGiLayerTraitsTaker traits;
  KvGiDrawableDesc* desc = nullptr;
};

// Descriptors named by fake ids: a space, and entities in it.
KvGiObjectId fakeId(uintptr_t n) { return reinterpret_cast<KvGiObjectId>(n * 16); }

struct Scene {
  Context context;
  KvGiDrawableDesc space;
  std::vector<KvGiDrawableDesc> entities = std::vector<KvGiDrawableDesc>(20);
  Scene() {
    space.persistId = fakeId(1);
    for (size_t i = 0; i < entities.size(); ++i) {
      entities[i].parent = &space;
      entities[i].persistId = fakeId(100 + i);
    }
  }
  void hit(KvGsSortedSelection& list, size_t entity, double depth, KvGsMarker marker = 0) {
    context.desc = &entities[entity];
    context.traits.setSelectionMarker(marker);
    list.addHit(context, depth);
  }
};

std::vector<uintptr_t> order(const KvGsSortedSelection& list) {
  std::vector<uintptr_t> ids;
  for (const auto& entry : list.entries())
    ids.push_back(reinterpret_cast<uintptr_t>(entry.path->persistentDrawableId()) / 16 - 100);
  return ids;
}

TEST(SortedSelection, NearestFirstWithEqualDepthsInTheOrderFound) {
  const struct {
    const char* what;
    std::vector<double> depths;
    std::vector<uintptr_t> expected;
  } cases[] = {
      {"nearest first", {1.0, 3.0, 2.0}, {1, 2, 0}},
      {"relative tie", {1000.0000000001, 1000.0, 999.0}, {0, 1, 2}},
      {"relative tie, other order", {1000.0, 1000.0000000001, 999.0}, {0, 1, 2}},
      {"absolute tie at zero", {5e-11, 0.0, -1.0}, {0, 1, 2}},
      {"apart beyond the tolerance", {1000.0, 1000.001}, {1, 0}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    Scene scene;
    KvGsSortedSelection list;
    for (size_t i = 0; i < c.depths.size(); ++i)
      scene.hit(list, i, c.depths[i]);
    list.sort();
    EXPECT_EQ(order(list), c.expected) << c.what;
  }
}

TEST(SortedSelection, HitsOfOneDrawableAndMarkerMergeKeepingTheNearestDepth) {
  Scene scene;
  KvGsSortedSelection list;
  scene.hit(list, 0, 1.0, 5);
  scene.hit(list, 0, 4.0, 5);  // merged: same drawable, same marker, in a row
  scene.hit(list, 0, 2.0, 6);  // another marker: a new entry
  scene.hit(list, 1, 3.0);
  list.sort();
  ASSERT_EQ(list.entries().size(), 3u);
  EXPECT_EQ(list.entries()[0].depth, 4.0);
  EXPECT_EQ(list.entries()[0].marker, 5);
  EXPECT_EQ(list.entries()[1].depth, 3.0);
  EXPECT_EQ(list.entries()[2].marker, 6);
  // Saved paths share their prefix: one saved space element above both entities, and none of them outlives clear.
  EXPECT_EQ(list.entries()[0].path->parentElement(), list.entries()[1].path->parentElement());
  EXPECT_EQ(list.entries()[0].path->parent()->persistentDrawableId(), fakeId(1));
  EXPECT_EQ(list.entries()[0].path->parent()->parent(), nullptr);
  EXPECT_THROW(list.entries()[0].path->modelToWorldTransform(), KvError);
  list.clear();
  EXPECT_TRUE(list.isEmpty());
}

// Many hits at a few depths, each jittered far below the tolerance: the sort must be a strict weak order (checked by
// the library's debug mode and the sanitizers) and give the stable order of the depth groups.
TEST(SortedSelection, NearTiesSortLikeAStableSortOfTheirGroups) {
  const uint32_t seed = 99;
  std::mt19937 random(seed);
  const double groups[] = {-50.0, 0.0, 7.5, 1000.0};
  Scene scene;
  scene.entities.resize(400);
  for (size_t i = 0; i < scene.entities.size(); ++i) {
    scene.entities[i].parent = &scene.space;
    scene.entities[i].persistId = fakeId(100 + i);
  }
  KvGsSortedSelection list;
  std::vector<std::pair<double, uintptr_t>> reference;
  for (size_t i = 0; i < scene.entities.size(); ++i) {
    const double group = groups[random() % 4];
    const double jitter = (double(random() % 1000) - 500.0) * 1e-16 * (1.0 + std::fabs(group));
    scene.hit(list, i, group + jitter);
    reference.push_back({group, i});
  }
  std::stable_sort(reference.begin(), reference.end(), [](auto& a, auto& b) { return a.first > b.first; });
  list.sort();
  std::vector<uintptr_t> expected;
  for (const auto& r : reference)
    expected.push_back(r.second);
  EXPECT_EQ(order(list), expected) << "seed " << seed;
}

}  // namespace
