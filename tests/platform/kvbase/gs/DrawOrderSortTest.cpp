// The radix sort that puts a spatial query's children back into drawing order gives what the comparison sort gives,
// below its threshold, above it, and with draw orders that need one, two or three of its passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "kvbase/gs/vectorize/KvGsDrawOrderSort.h"

namespace {

struct Child {
  uint32_t drawOrder;
  int payload;
  bool operator==(const Child&) const = default;
};

TEST(DrawOrderSort, GivesTheComparisonSortsOrder) {
  struct Case {
    size_t count;
    uint32_t highest;  // draw orders are drawn without repeats from [0, highest]
  };
  const Case cases[] = {{0, 10},      {1, 10},           {255, 1000},       {256, 300},
                        {2000, 2047}, {5000, 1'000'000}, {5000, 5'000'000}, {3000, 0xffffffffu}};
  std::mt19937 random(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " children up to " << c.highest);
    std::vector<uint32_t> orders;
    if (c.highest < 10'000'000) {
      orders.resize(size_t{c.highest} + 1);
      std::iota(orders.begin(), orders.end(), 0u);
      std::shuffle(orders.begin(), orders.end(), random);
      orders.resize(c.count);
    } else {
      std::uniform_int_distribution<uint32_t> any(0, c.highest);
      while (orders.size() < c.count) {
        const uint32_t order = any(random);
        if (std::find(orders.begin(), orders.end(), order) == orders.end())
          orders.push_back(order);
      }
    }
    std::vector<Child> children;
    for (size_t i = 0; i < orders.size(); ++i)
      children.push_back({orders[i], static_cast<int>(i)});
    std::vector<Child> plain = children, scratch;
    kvgsSortByDrawOrderPlain(plain);
    kvgsSortByDrawOrder(children, scratch);
    EXPECT_EQ(children, plain);
    // A second sort through the same room, as the next redraw makes it, agrees and moves the children only through
    // the two blocks it had (the passes may leave them swapped).
    std::shuffle(children.begin(), children.end(), random);
    const std::set<const Child*> blocks = {children.data(), scratch.data()};
    kvgsSortByDrawOrder(children, scratch);
    EXPECT_EQ(children, plain);
    if (c.count >= 256)
      EXPECT_EQ((std::set<const Child*>{children.data(), scratch.data()}), blocks);
  }
}

}  // namespace
