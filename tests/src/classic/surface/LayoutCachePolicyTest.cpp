// The layout-cache rules on plain layout records: which layouts a switch keeps, trims or drops, by mode and by the
// free memory that the test reports.
#include "surface/KvGsLayoutCachePolicy.h"

#include <algorithm>
#include <deque>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

struct Layout {
  std::string name;
  bool paper = false;
  int32_t views = 1;
  bool hasModel = true;
  int32_t memory = 0;
  bool suspended = false;
  bool keepWhenInactive = true;
};

KvLayoutCacheAccess<Layout> access() {
  KvLayoutCacheAccess<Layout> a;
  a.isPaperSpace = [](const Layout* l) { return l->paper; };
  a.numViews = [](const Layout* l) { return l->views; };
  a.hasCacheModel = [](const Layout* l) { return l->hasModel; };
  a.memoryUsedMiB = [](const Layout* l) { return l->memory; };
  a.isSuspended = [](const Layout* l) { return l->suspended; };
  a.clearKeepWhenInactive = [](Layout* l) { l->keepWhenInactive = false; };
  a.remove = [](std::vector<Layout*>& v, size_t i) { v.erase(v.begin() + static_cast<ptrdiff_t>(i)); };
  return a;
}

std::vector<std::string> names(const std::vector<Layout*>& v) {
  std::vector<std::string> out;
  for (const Layout* l : v)
    out.push_back(l->name);
  return out;
}

// Reports the readings in turn, the last one from then on; counts the readings.
struct Memory {
  std::deque<int64_t> readings;
  int calls = 0;
  KvFreeMemoryReader reader() {
    return [this] {
      ++calls;
      const int64_t v = readings.front();
      if (readings.size() > 1)
        readings.pop_front();
      return v;
    };
  }
};

using ::testing::ElementsAre;

TEST(LayoutCacheWeights, ViewsBeyondTheFirstCountLess) {
  EXPECT_DOUBLE_EQ(kvLayoutWeight(1, false), 1.0);
  EXPECT_DOUBLE_EQ(kvLayoutWeight(3, true), 1.4);  // the sheet view does not count
  EXPECT_DOUBLE_EQ(kvLayoutWeight(4, false), 2.2);
  EXPECT_DOUBLE_EQ(kvLayoutWeight(0, false), 0.0);
}

TEST(LayoutCacheWeights, TheLargestCachedModelScaledToTheNewLayout) {
  Layout model{"Model", false, 1, true, 100};
  Layout sheet{"A", true, 4, true, 40};  // weight 1.8
  Layout noModel{"B", true, 9, false, 900};
  std::vector<Layout*> layouts{&model, &sheet, &noModel, nullptr};
  // Seen from the sheet: the model's 100 MiB at weight 1 become 180 MiB at weight 1.8.
  EXPECT_EQ(kvEstimateLayoutMemory(layouts, static_cast<const Layout*>(&sheet), access()), 180);
  // Seen from the model: the sheet's 40 MiB shrink to trunc(40 / 1.8) = 22; the model's own 100 wins.
  EXPECT_EQ(kvEstimateLayoutMemory(layouts, static_cast<const Layout*>(&model), access()), 100);
  // A null layout has weight 0: nothing is scaled.
  EXPECT_EQ(kvEstimateLayoutMemory(layouts, static_cast<const Layout*>(nullptr), access()), 100);
}

TEST(LayoutCacheNodes, ManyLinkedNodesDropTheCache) {
  struct Case {
    int32_t links, nodes;
    bool drop;
  } cases[] = {{1000, 0, false}, {1000, 1000, false}, {1001, 1400, true}, {1001, 1500, false}, {5000, 7000, true}};
  for (const Case& c : cases)
    EXPECT_EQ(kvLinksCrowdOutCache(c.links, c.nodes), c.drop) << c.links << " links of " << c.nodes;
}

class LayoutCacheTrim : public ::testing::Test {
 protected:
  Layout model{"Model", false, 1, true, 50};
  Layout a{"A", true, 2, true, 10};
  Layout b{"B", true, 2, true, 10};
  Layout c{"C", true, 2, true, 10};
  Memory memory;

  bool trim(std::vector<Layout*>& layouts, Layout* previous, const Layout* next, KvLayoutCacheMode mode,
            bool forbidden = false) {
    return kvTrimLayoutCache(layouts, previous, next, forbidden, mode, memory.reader(), access());
  }
};

TEST_F(LayoutCacheTrim, ModeNoneAndAForbiddingDocumentKeepNothing) {
  memory.readings = {1 << 20};
  std::vector<Layout*> layouts{&model, &b};
  EXPECT_FALSE(trim(layouts, &a, &model, KvLayoutCacheMode::kNone));
  EXPECT_FALSE(trim(layouts, &a, &model, KvLayoutCacheMode::kWhileMemory, true));
  EXPECT_THAT(names(layouts), ElementsAre("Model", "B"));
  EXPECT_EQ(memory.calls, 0);
}

TEST_F(LayoutCacheTrim, OnePaperModeKeepsOnlyTheLayoutLeft) {
  memory.readings = {1 << 20};
  std::vector<Layout*> layouts{&model, &b, &c, nullptr};
  EXPECT_TRUE(trim(layouts, &a, &model, KvLayoutCacheMode::kOnePaper));
  EXPECT_THAT(names(std::vector<Layout*>(layouts.begin(), layouts.end() - 1)), ElementsAre("Model"));
  // Leaving the model-space layout trims nothing.
  std::vector<Layout*> again{&b, &c};
  EXPECT_TRUE(trim(again, &model, &a, KvLayoutCacheMode::kOnePaper));
  EXPECT_THAT(names(again), ElementsAre("B", "C"));
}

TEST_F(LayoutCacheTrim, ASuspendedNextLayoutKeepsThePreviousWithoutReadingMemory) {
  b.suspended = true;
  memory.readings = {-1};
  std::vector<Layout*> layouts{&model, &b};
  EXPECT_TRUE(trim(layouts, &a, &b, KvLayoutCacheMode::kWhileMemory));
  EXPECT_EQ(memory.calls, 0);
}

TEST_F(LayoutCacheTrim, UnreadableMemoryKeepsNothing) {
  memory.readings = {-1};
  std::vector<Layout*> layouts{&model, &b};
  EXPECT_FALSE(trim(layouts, &a, &model, KvLayoutCacheMode::kWhileMemory));
}

TEST_F(LayoutCacheTrim, ShortMemoryDropsPaperLayoutsFromTheEndUntilItSuffices) {
  // The model needs 50 MiB; 10 are free, 30 after dropping C, 60 after dropping B.
  memory.readings = {10, 30, 60, 1000};
  std::vector<Layout*> layouts{&model, &a, &b, &c};
  EXPECT_TRUE(trim(layouts, &a, &model, KvLayoutCacheMode::kWhileMemory));
  EXPECT_THAT(names(layouts), ElementsAre("Model", "A"));
  EXPECT_EQ(memory.calls, 3);
  EXPECT_TRUE(a.keepWhenInactive);
}

TEST_F(LayoutCacheTrim, TheModelSpaceLayoutIsNeverDroppedForMemory) {
  memory.readings = {0};
  a.memory = 0;
  std::vector<Layout*> layouts{&model, &a, &b};
  EXPECT_FALSE(trim(layouts, &a, &model, KvLayoutCacheMode::kWhileMemory));
  EXPECT_THAT(names(layouts), ElementsAre("Model", "A"));
}

TEST_F(LayoutCacheTrim, ThePreviousLayoutsOwnMemoryCanCoverTheNeed) {
  // 45 free + the 10 that the previous layout holds exceed the 50 needed: it stays, but not kept when inactive.
  memory.readings = {45};
  std::vector<Layout*> layouts{&model, &a};
  EXPECT_TRUE(trim(layouts, &a, &model, KvLayoutCacheMode::kOnePaper));
  EXPECT_FALSE(a.keepWhenInactive);
  memory.readings = {40};
  a.keepWhenInactive = true;
  EXPECT_FALSE(trim(layouts, &a, &model, KvLayoutCacheMode::kOnePaper));
  EXPECT_TRUE(a.keepWhenInactive);
}

}  // namespace
