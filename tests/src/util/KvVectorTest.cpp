// The module's growable array: growth steps, the editing operations at their bounds, the zero-filled kind, and
// sizes beyond 32 bits.
#include <gmock/gmock.h>

#include <array>
#include <limits>

#include "util/KvVector.h"

namespace {

using ::testing::ElementsAre;

// Checks how KvVector grows, edits and refuses by reading back its size, capacity and contents.
// capacityAfterGrowth builds its vector over Bytes, whose size is a template argument, so the
// growth cases can vary the bytes per element apart from the element count. The other tests use
// integer vectors and mostly carry one vector through several steps, so an expected result depends
// on the steps before it.
template <size_t kBytes>
struct Bytes {
  std::array<unsigned char, kBytes> value;
};

// The capacity after growing a vector of kBytes-sized elements from exactly `capacity` slots to n elements.
template <size_t kBytes>
int32_t capacityAfterGrowth(int32_t capacity, int32_t n) {
  KvVector<Bytes<kBytes>> vector;
  // The size is still 0 here, so the resize below is the one growth step being measured.
  vector.setCapacity(capacity);
  vector.resize(n);
  return vector.capacity();
}

TEST(KvVector, GrowsGeometricallyUpToOneMebibytePerStep) {
  EXPECT_EQ(capacityAfterGrowth<8>(0, 1), 8) << "an empty vector grows by the grow-by step";
  EXPECT_EQ(capacityAfterGrowth<8>(8, 9), 16);
  EXPECT_EQ(capacityAfterGrowth<8>(100, 101), 200);
  // Doubling stops once the added part would pass 1048576 bytes. At 8 bytes an element that is
  // 131072 slots, so 200000 becomes 331072 and not 400000.
  EXPECT_EQ(capacityAfterGrowth<8>(200000, 200001), 331072);
  // 1048576 / 24 is 43690 with the fraction dropped, hence 143690.
  EXPECT_EQ(capacityAfterGrowth<24>(100000, 100001), 143690);
  EXPECT_EQ(capacityAfterGrowth<4>(300000, 300001), 562144);
  EXPECT_EQ(capacityAfterGrowth<8>(8, 40), 40) << "a request beyond one step is met exactly";
}

TEST(KvVector, ResizeSetCapacityAndClear) {
  KvVector<int64_t> vector;
  for (int64_t i = 0; i < 5; ++i)
    vector.append(i * 10);
  // A negative size counts as 0.
  vector.resize(-5);
  EXPECT_EQ(vector.size(), 0);
  EXPECT_EQ(vector.capacity(), 8) << "shrinking the size keeps the storage";

  // The plain kind does not clear slots it takes up again: the 0, 10, 20 expected below were
  // appended before the size went to 0.
  vector.resize(5);
  // Fewer slots than elements cuts the size to 3 as well.
  vector.setCapacity(3);
  EXPECT_EQ(vector.capacity(), 3);
  EXPECT_THAT(vector.span(), ElementsAre(0, 10, 20));
  vector.setCapacity(-1);
  EXPECT_EQ(vector.capacity(), 3);
  vector.clear();
  EXPECT_EQ(vector.size(), 0);
  EXPECT_EQ(vector.capacity(), 3);
  vector.setCapacity(0);
  EXPECT_EQ(vector.data(), nullptr);
}

TEST(KvVector, AppendingAnElementOfTheSameFullVectorKeepsItsValue) {
  KvVector<int64_t> vector;
  for (int64_t i = 0; i < 8; ++i)
    vector.append(100 + i);
  ASSERT_EQ(vector.size(), vector.capacity());
  // The argument refers into the full storage that this append must replace, so its value has to
  // survive the move.
  EXPECT_EQ(vector.append(vector[3]), 8);
  EXPECT_EQ(vector[8], 103);
}

TEST(KvVector, InsertAndRemoveAtTheirBounds) {
  KvVector<int32_t> vector;
  const int32_t seed[] = {1, 2, 3};
  vector.insertRange(0, seed);
  vector.insertRange(4, seed);
  vector.insertRange(-1, seed);
  vector.insertRange(1, {});
  EXPECT_THAT(vector.span(), ElementsAre(1, 2, 3)) << "positions outside 0..size and empty ranges change nothing";

  vector.insertRange(3, seed);
  vector.insertZeros(1, 2);
  EXPECT_THAT(vector.span(), ElementsAre(1, 0, 0, 2, 3, 1, 2, 3));
  // The source is the last three slots, which the insertion itself shifts by three.
  vector.insertRange(0, vector.span().subspan(5, 3));
  EXPECT_THAT(vector.span(), ElementsAre(1, 2, 3, 1, 0, 0, 2, 3, 1, 2, 3)) << "a range of the vector itself";

  vector.insertSlot(1);
  vector[1] = 9;
  vector.insertSlot(vector.size() + 1);
  EXPECT_THAT(vector.span(), ElementsAre(1, 9, 2, 3, 1, 0, 0, 2, 3, 1, 2, 3));

  vector.removeAt(vector.size());
  vector.removeAt(-1);
  EXPECT_EQ(vector.size(), 12);
  vector.removeAt(0);
  vector.removeAt(vector.size() - 1);
  EXPECT_THAT(vector.span(), ElementsAre(9, 2, 3, 1, 0, 0, 2, 3, 1, 2));

  KvVector<int64_t> ids;
  for (int64_t id : {7, 8, 7})
    ids.append(id);
  EXPECT_TRUE(ids.remove(7));
  EXPECT_FALSE(ids.remove(5));
  EXPECT_THAT(ids.span(), ElementsAre(8, 7)) << "only the first match goes";
  EXPECT_EQ(ids.capacity(), 8);
}

TEST(KvVector, AssignCopiesTheOthersElements) {
  KvVector<int32_t> source;
  KvVector<int32_t> target;
  for (int32_t i = 0; i < 20; ++i)
    source.append(i);
  target.append(-1);
  target.assign(source);
  EXPECT_EQ(target.size(), 20);
  // Doubling the 8 slots gives 16, too few for 20 elements, so the request is met exactly.
  EXPECT_EQ(target.capacity(), 20);
  EXPECT_EQ(target[19], 19);
}

TEST(KvVector, ZeroFilledKindReadsZeroInEveryNewSlot) {
  KvZeroFilledVector<int64_t> vector;
  vector.append(-1);
  // Stays within the 8 slots the append allocated; the resize to 300 then needs new storage. Both
  // paths must zero.
  vector.resize(8);
  EXPECT_THAT(vector.span(), ElementsAre(-1, 0, 0, 0, 0, 0, 0, 0));
  vector.resize(300);
  for (int32_t i = 1; i < 300; ++i)
    ASSERT_EQ(vector[i], 0) << "slot " << i;
}

TEST(KvVector, SizesBeyondThirtyTwoBitsAreRefusedAndChangeNothing) {
  KvVector<int32_t> vector;
  vector.append(5);
  const int64_t tooMany = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  auto expectRefused = [&](auto&& operation) {
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const KvError& error) {
      EXPECT_EQ(error.code(), KvixEx::eValueOutOfInt32Range);
    }
    EXPECT_EQ(vector.size(), 1);
    EXPECT_EQ(vector.capacity(), 8);
    EXPECT_EQ(vector[0], 5);
  };
  expectRefused([&] { vector.resize(tooMany); });
  expectRefused([&] { vector.setCapacity(tooMany); });
  // The count alone fits in 32 bits; added to the one element held it makes 2147483648.
  expectRefused([&] { vector.insertZeros(0, std::numeric_limits<int32_t>::max()); });
}

}  // namespace
