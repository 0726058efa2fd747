// The copy-on-write array: growth by the grow length, sharing and private copies, index errors, and the reference
// counts of reference-counted elements through copies, inserts and removals.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "kvbase/rx/basics/KvArray.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

std::vector<int32_t> physicalLengthsWhileAppending(KvArray<int32_t> array, int count) {
  std::vector<int32_t> lengths;
  for (int i = 0; i < count; ++i) {
    array.append(i);
    if (lengths.empty() || lengths.back() != array.physicalLength())
      lengths.push_back(array.physicalLength());
  }
  return lengths;
}

TEST(Array, GrowsByItsGrowLength) {
  // Positive grow length: multiples of it, doubling the need once the need exceeds it.
  EXPECT_EQ(physicalLengthsWhileAppending(KvArray<int32_t>(), 40), (std::vector<int32_t>{8, 16, 32, 64}));
  EXPECT_EQ(physicalLengthsWhileAppending(KvArray<int32_t>(0, 10), 25), (std::vector<int32_t>{10, 20, 40}));
  // Negative grow length: by -g percent of the logical length, at least the need.
  EXPECT_EQ(physicalLengthsWhileAppending(KvArray<int32_t>(0, -200), 30), (std::vector<int32_t>{1, 3, 9, 27, 81}));
}

TEST(Array, GrowthRuleEdges) {
  KvArrayBuffer header{{1}, 8, 8, 8};
  EXPECT_EQ(kvArrayNewPhysicalLength(&header, 9), 16);
  EXPECT_EQ(kvArrayNewPhysicalLength(&header, 5), 8) << "a shared buffer that is big enough: n + g - 1 rounded down";
  header.growLength = 0;
  EXPECT_EQ(kvArrayNewPhysicalLength(&header, 9), 9);
  // The 32-bit limit: a need that fits is met even when the doubled step would not fit; one that does not fit is
  // refused with status 6 instead of wrapping around.
  header.growLength = 8;
  EXPECT_EQ(kvArrayNewPhysicalLength(&header, (int64_t(1) << 30) + 100), std::numeric_limits<int32_t>::max());
  try {
    kvArrayNewPhysicalLength(&header, int64_t(std::numeric_limits<int32_t>::max()) + 1);
    FAIL() << "an oversized need must throw";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), Kvix::eOutOfMemory);
  }
}

TEST(Array, CopiesShareUntilOneWrites) {
  KvArray<int32_t> a;
  EXPECT_EQ(a.bufferReferences(), 0) << "a new array points at the shared empty buffer";
  EXPECT_EQ(a.begin(), nullptr);
  for (int i = 0; i < 5; ++i)
    a.append(i * 10);
  KvArray<int32_t> b = a;
  EXPECT_EQ(a.bufferReferences(), 2);
  EXPECT_EQ(a.asArrayPtr(), b.asArrayPtr());
  const KvArray<int32_t>& readOnly = b;
  EXPECT_EQ(readOnly[2], 20);
  EXPECT_EQ(a.bufferReferences(), 2) << "reading does not copy";

  b.setAt(2, 99);
  EXPECT_EQ(a.bufferReferences(), 1);
  EXPECT_EQ(b.bufferReferences(), 1);
  EXPECT_EQ(a[2], 20);
  EXPECT_EQ(b[2], 99);

  KvArray<int32_t> c = a;
  c.begin()[0] = -1;  // the writing accessor makes the buffer private too
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(c[0], -1);
  EXPECT_NE(a.asArrayPtr(), c.asArrayPtr());
}

TEST(Array, BadIndicesThrowStatus24AndChangeNothing) {
  KvArray<int32_t> a;
  a.append(1);
  a.append(2);
  const auto expectInvalidIndex = [&](auto&& operation) {
    try {
      operation();
      ADD_FAILURE() << "no exception";
    } catch (const KvError& error) {
      EXPECT_EQ(error.code(), Kvix::eInvalidIndex);
    }
    EXPECT_EQ(a.length(), 2);
  };
  expectInvalidIndex([&] { a.at(-1); });
  expectInvalidIndex([&] { a.at(2); });
  expectInvalidIndex([&] { a.setAt(2, 5); });
  expectInvalidIndex([&] { a.removeAt(2); });
  expectInvalidIndex([&] { a.swap(0, 3); });
  expectInvalidIndex([&] { a.setLogicalLength(-1); });
  EXPECT_FALSE(a.insertAt(3, 7));
  EXPECT_FALSE(a.insertAt(-1, 7));
  EXPECT_EQ(a.length(), 2);
}

TEST(Array, AppendingAnElementOfTheSameFullArray) {
  KvArray<double> a;
  for (int i = 0; i < 8; ++i)
    a.append(i + 0.5);
  ASSERT_EQ(a.physicalLength(), a.length());
  a.append(a[3]);  // the buffer moves while the value is read from it
  EXPECT_EQ(a[8], 3.5);
  a.insertAt(0, a[8]);
  EXPECT_EQ(a[0], 3.5);
  EXPECT_EQ(a[9], 3.5);
}

TEST(Array, RemovingAndResizing) {
  KvArray<int32_t> a;
  for (int i = 0; i < 6; ++i)
    a.append(i);
  a.removeAt(1);
  EXPECT_TRUE(a.remove(4));
  EXPECT_FALSE(a.remove(42));
  EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{0, 2, 3, 5}));
  const int32_t physical = a.physicalLength();
  a.removeAll();
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(a.physicalLength(), physical) << "a private buffer keeps its storage";
  a.setLogicalLength(3);
  EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{0, 0, 0}));
}

// A reference-counted object that counts its instances.
class Counted : public KvRxObject {
 public:
  explicit Counted(int id) : id(id) { ++live; }
  ~Counted() override { --live; }
  int id;
  static inline int live = 0;
};

using CountedPtr = KvSmartPtr<Counted>;
using CountedArray = KvArray<CountedPtr>;

std::vector<int> ids(const CountedArray& array) {
  std::vector<int> out;
  for (const CountedPtr& p : array)
    out.push_back(p->id);
  return out;
}

TEST(Array, InsertAtRotatesReferencesWithoutCountingThem) {
  struct Case {
    int32_t index;
    std::vector<int> expected;
  };
  const Case cases[] = {{0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}}};
  for (const Case& c : cases) {
    CountedArray array;
    for (int id = 1; id <= 3; ++id)
      array.append(KvRxObjectImpl<Counted>::createObject(id));
    CountedPtr x = KvRxObjectImpl<Counted>::createObject(9);
    Counted* raw = x.get();
    EXPECT_TRUE(array.insertAt(c.index, std::move(x)));
    EXPECT_TRUE(x.isNull()) << "the array took over the caller's reference";
    EXPECT_EQ(ids(array), c.expected);
    for (const CountedPtr& p : array)
      EXPECT_EQ(kvrxNumRefs(p.get()), 1u) << "moved by swapping, never by adding or dropping a reference";
    EXPECT_EQ(kvrxNumRefs(raw), 1u);
  }
  EXPECT_EQ(Counted::live, 0);

  CountedArray array;
  array.append(KvRxObjectImpl<Counted>::createObject(1));
  CountedPtr x = KvRxObjectImpl<Counted>::createObject(9);
  EXPECT_FALSE(array.insertAt(2, std::move(x)));
  ASSERT_FALSE(x.isNull()) << "a refused insert leaves the reference with the caller";
  EXPECT_EQ(kvrxNumRefs(x.get()), 1u);
}

TEST(Array, SharedBuffersAddReferencesOnlyWhenCopied) {
  {
    CountedArray a;
    a.append(KvRxObjectImpl<Counted>::createObject(1));
    a.append(KvRxObjectImpl<Counted>::createObject(2));
    CountedArray b = a;
    // Reads go through const access: a writing access such as a non-const [] gives the reader a private copy.
    EXPECT_EQ(kvrxNumRefs(std::as_const(a)[0].get()), 1u) << "sharing the buffer adds no element reference";
    b.append(KvRxObjectImpl<Counted>::createObject(3));
    EXPECT_EQ(kvrxNumRefs(std::as_const(a)[0].get()), 2u) << "the private copy holds its own references";
    b.removeAt(0);
    EXPECT_EQ(kvrxNumRefs(std::as_const(a)[0].get()), 1u) << "removing releases";
    for (int i = 0; i < 20; ++i)
      b.append(std::as_const(b)[0]);  // growth of a private buffer moves elements without counting
    EXPECT_EQ(kvrxNumRefs(std::as_const(b)[0].get()), 22u);
    EXPECT_EQ(Counted::live, 3);
  }
  EXPECT_EQ(Counted::live, 0) << "the last reference to each buffer releases its elements";
}

// Random operations on arrays that share buffers, against std::vector copies of each: a wrong private copy, a
// lost element or a miscounted reference shows as a mismatch, a leak (live objects at the end) or a sanitizer report.
TEST(Array, RandomOperationsMatchAPlainModel) {
  const unsigned seed = 1228;
  std::mt19937 random(seed);
  constexpr int kArrays = 4;
  {
    CountedArray arrays[kArrays];
    std::vector<int> models[kArrays];
    int nextId = 0;
    for (int step = 0; step < 4000; ++step) {
      const int a = int(random() % kArrays);
      const int b = int(random() % kArrays);
      CountedArray& array = arrays[a];
      std::vector<int>& model = models[a];
      const int32_t length = array.length();
      switch (random() % 8) {
        case 0:
        case 1:
          model.push_back(nextId);
          array.append(KvRxObjectImpl<Counted>::createObject(nextId++));
          break;
        case 2: {
          const int32_t at = int32_t(random() % (length + 1));
          model.insert(model.begin() + at, nextId);
          array.insertAt(at, KvRxObjectImpl<Counted>::createObject(nextId++));
          break;
        }
        case 3:
          if (length > 0) {
            const int32_t at = int32_t(random() % length);
            model.erase(model.begin() + at);
            array.removeAt(at);
          }
          break;
        case 4:
          arrays[b] = array;  // share
          models[b] = model;
          break;
        case 5:
          if (length > 0) {
            const int32_t at = int32_t(random() % length);
            const CountedPtr from = std::as_const(arrays[b]).isEmpty() ? nullptr : std::as_const(arrays[b])[0];
            if (from) {
              model[at] = models[b][0];
              array.setAt(at, from);
            }
          }
          break;
        case 6:
          array.reverse();
          std::reverse(model.begin(), model.end());
          break;
        default:
          if (random() % 4 == 0) {
            array.removeAll();
            model.clear();
          } else if (length > 1) {
            array.setLogicalLength(length - 1);
            model.pop_back();
          }
          break;
      }
      // Each object is referenced once per slot of each distinct buffer that holds it.
      std::map<const Counted*, uint32_t> expectedRefs;
      std::set<const CountedPtr*> buffers;
      for (int k = 0; k < kArrays; ++k) {
        ASSERT_EQ(ids(arrays[k]), models[k]) << "seed " << seed << ", step " << step << ", array " << k;
        if (buffers.insert(std::as_const(arrays[k]).asArrayPtr()).second)
          for (const CountedPtr& p : std::as_const(arrays[k]))
            ++expectedRefs[p.get()];
      }
      for (const auto& [object, refs] : expectedRefs)
        ASSERT_EQ(kvrxNumRefs(object), refs) << "seed " << seed << ", step " << step << ", object " << object->id;
    }
  }
  EXPECT_EQ(Counted::live, 0) << "seed " << seed;
}

}  // namespace
