// The model's table of nodes by drawable against a std::unordered_map run through the same random inserts,
// replacements, erasures and lookups, across growth and reserved sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "kvbase/gs/vectorize/KvGsPointerTable.h"

namespace {

struct Item {
  const void* key = nullptr;
};
const void* keyOf(const Item* item) { return item->key; }
using Table = KvGsPointerTable<Item, &keyOf>;

TEST(PointerTable, FindsWhatAPlainMapFindsThroughRandomChanges) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // Keys are the addresses of a few hundred bytes, so that runs of neighbouring keys collide and wrap around
    // the end of the array; items are many, so that a key's item is replaced by another one of the same key.
    std::vector<char> keys(300);
    std::vector<std::unique_ptr<Item>> items;
    Table table;
    std::unordered_map<const void*, Item*> plain;
    if (seed == 3)
      table.reserve(250);
    const size_t reservedCapacity = table.capacity();
    for (int step = 0; step < 20000; ++step) {
      const void* key = &keys[random() % keys.size()];
      switch (random() % 3) {
        case 0:
          items.push_back(std::make_unique<Item>(Item{key}));
          table.insert(items.back().get());
          plain[key] = items.back().get();
          break;
        case 1:
          table.erase(key);
          plain.erase(key);
          break;
        default:
          break;
      }
      const auto it = plain.find(key);
      ASSERT_EQ(table.find(key), it == plain.end() ? nullptr : it->second) << "step " << step;
      ASSERT_EQ(table.size(), plain.size()) << "step " << step;
    }
    for (const char& key : keys) {
      const auto it = plain.find(&key);
      EXPECT_EQ(table.find(&key), it == plain.end() ? nullptr : it->second);
    }
    size_t visited = 0;
    table.forEach([&](Item* item) {
      ++visited;
      EXPECT_EQ(plain.at(item->key), item);
    });
    EXPECT_EQ(visited, plain.size());
    if (seed == 3)
      EXPECT_EQ(table.capacity(), reservedCapacity) << "a table reserved for its size does not grow";
  }
}

TEST(PointerTable, AReservedTableHoldsItsItemsInLittleMoreThanFiveSlotsForEveryFour) {
  Table table;
  EXPECT_EQ(table.find(&table), nullptr) << "an empty table has no slots to look in";
  table.erase(&table);
  std::vector<char> keys(100000);
  std::vector<Item> items(keys.size());
  table.reserve(items.size());
  const size_t capacity = table.capacity();
  EXPECT_LE(capacity, items.size() * 5 / 4 * 102 / 100);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].key = &keys[i];
    table.insert(&items[i]);
  }
  EXPECT_EQ(table.capacity(), capacity);
  EXPECT_EQ(table.size(), items.size());
  for (size_t i = 0; i < items.size(); i += 7)
    ASSERT_EQ(table.find(&keys[i]), &items[i]);
  for (size_t i = 0; i < items.size(); ++i)
    table.erase(&keys[i]);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.find(&keys[5]), nullptr);
}

}  // namespace
