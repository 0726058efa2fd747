// The block list: elements keep their order and their place while the list grows, and no heap block it asks for is
// larger than its block size, however many elements it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kvbase/rx/basics/KvBlockList.h"

namespace {

// An allocator that remembers the largest block asked for, in bytes.
template <class T>
struct LargestRequest {
  using value_type = T;
  explicit LargestRequest(size_t* largest) : largest(largest) {}
  template <class U>
  LargestRequest(const LargestRequest<U>& other) : largest(other.largest) {}
  T* allocate(size_t n) {
    *largest = std::max(*largest, n * sizeof(T));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
  template <class U>
  bool operator==(const LargestRequest<U>& other) const {
    return largest == other.largest;
  }
  size_t* largest;
};

// About the size of a pick's hit.
struct Hit {
  std::string name;
  size_t index = 0;
  char payload[96] = {};
};

TEST(BlockList, ElementsStayInOrderAndInPlaceInSmallBlocks) {
  constexpr size_t kBlockBytes = 16 * 1024;
  using List = KvBlockList<Hit, kBlockBytes, LargestRequest<Hit>>;
  static_assert(List::kPerBlock * sizeof(Hit) <= kBlockBytes && 2 * List::kPerBlock * sizeof(Hit) > kBlockBytes);
  size_t largest = 0;
  List list{LargestRequest<Hit>(&largest)};
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());

  constexpr size_t kCount = 20000;
  std::vector<const Hit*> places;
  for (size_t i = 0; i < kCount; ++i) {
    Hit& added = list.emplace_back();
    added.index = i;
    added.name = "entity " + std::to_string(i);
    places.push_back(&added);
  }
  ASSERT_EQ(list.size(), kCount);
  ASSERT_EQ(size_t(list.end() - list.begin()), kCount);
  size_t at = 0;
  for (const Hit& hit : list) {
    ASSERT_EQ(hit.index, at) << "out of order at " << at;
    ASSERT_EQ(&hit, places[at]) << "moved while the list grew: " << at;
    ASSERT_EQ(&list[at], places[at]);
    ++at;
  }
  EXPECT_EQ(list.back().index, kCount - 1);
  // The list of blocks itself grows by doubling, but holds only a pointer triple a block.
  EXPECT_LE(largest, kBlockBytes) << "a heap block larger than the list's block size";

  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back(Hit{"again", 7, {}});
  EXPECT_EQ(list.front().index, 7u);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
