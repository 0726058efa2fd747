// How the module keeps reference-counted pointers in the base library's copy-on-write array (the layouts' viewport
// reactors): insertAt takes the caller's reference, moves elements by swapping, and never writes into a buffer that
// another array shares.
#include <gmock/gmock.h>

#include <map>
#include <string>

#include "kvbase/rx/basics/KvArray.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

using ::testing::ElementsAre;

// Follows reference counts through copying, inserting into and writing to arrays of smart
// pointers. The fixture's map holds one reference to each object and m_array a second one to A, B
// and C, so a count above these shows who else holds an object. Copying an array only shares its
// buffer; the counts of the elements rise when a write makes the buffer private.
class Named : public KvRxObject {
 public:
  explicit Named(std::string name) : m_name(std::move(name)) {}
  const std::string& name() const { return m_name; }

 private:
  std::string m_name;
};
using NamedPtr = KvSmartPtr<Named>;

// The const reference keeps the loop off the non-const begin(), which would make a shared buffer
// private and change the counts under test.
std::vector<std::string> names(const KvArray<NamedPtr>& array) {
  std::vector<std::string> out;
  for (const NamedPtr& item : array)
    out.push_back(item->name());
  return out;
}

class ArrayOfReferences : public ::testing::Test {
 protected:
  ArrayOfReferences() {
    for (const char* name : {"A", "B", "C", "X"})
      m_objects[name] = KvRxObjectImpl<Named>::createObject(name);
    for (const char* name : {"A", "B", "C"})
      m_array.append(m_objects[name]);
  }
  uint32_t refs(const char* name) { return kvrxNumRefs(m_objects[name].get()); }

  std::map<std::string, NamedPtr> m_objects;  // one reference each
  KvArray<NamedPtr> m_array;
};

TEST_F(ArrayOfReferences, InsertAtPlacesTheElementAndTakesTheCallersReference) {
  const struct {
    int32_t index;
    std::vector<std::string> expected;
  } cases[] = {
      {0, {"X", "A", "B", "C"}},
      {1, {"A", "X", "B", "C"}},
      {3, {"A", "B", "C", "X"}},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, sharing m_array's buffer, so that insertAt has to make it
    // private first.
    KvArray<NamedPtr> array = m_array;
    NamedPtr holder = m_objects["X"];
    // The map and the holder. After the insert it is still 2, now the map and the array.
    ASSERT_EQ(refs("X"), 2u);
    EXPECT_TRUE(array.insertAt(c.index, std::move(holder)));
    EXPECT_EQ(names(array), c.expected) << "index " << c.index;
    EXPECT_TRUE(holder.isNull()) << "the caller's holder is left null";
    EXPECT_EQ(refs("X"), 2u) << "the reference moved into the array";
    // The map, m_array's buffer and the private buffer of the copy.
    EXPECT_EQ(refs("A"), 3u) << "copying the shared buffer added one reference per element, rotating none";
    EXPECT_THAT(names(m_array), ElementsAre("A", "B", "C")) << "the array that shared the buffer is unchanged";
  }
  EXPECT_EQ(refs("X"), 1u);
  EXPECT_EQ(refs("A"), 2u);
}

TEST_F(ArrayOfReferences, InsertAtOutsideTheArrayLeavesEverythingWithTheCaller) {
  NamedPtr holder = m_objects["X"];
  // With three elements, index 3 would still append; 4 is the first one past that.
  for (int32_t index : {4, -1}) {
    // The holder can be used again in the next round because a refused insert does not move from
    // it.
    EXPECT_FALSE(m_array.insertAt(index, std::move(holder)));
    EXPECT_FALSE(holder.isNull());
    EXPECT_EQ(refs("X"), 2u);
  }
  EXPECT_THAT(names(m_array), ElementsAre("A", "B", "C"));
}

TEST_F(ArrayOfReferences, WritingAccessMakesASharedBufferPrivateAndTheLastReferenceReleases) {
  KvArray<NamedPtr> copy = m_array;
  EXPECT_EQ(copy.bufferReferences(), 2);
  EXPECT_EQ(refs("A"), 2u) << "a shared buffer holds one reference per element";
  // Asking for a writable pointer is enough to split the buffer, even before anything is written
  // through it.
  NamedPtr* first = copy.begin();
  EXPECT_EQ(copy.bufferReferences(), 1);
  EXPECT_EQ(refs("A"), 3u);
  *first = m_objects["X"];
  EXPECT_EQ(m_array[0]->name(), "A");

  KvArray<NamedPtr> empty;
  EXPECT_EQ(empty.begin(), nullptr);
  EXPECT_EQ(empty.end(), nullptr);

  copy = KvArray<NamedPtr>();
  m_array = KvArray<NamedPtr>();
  // Both buffers are gone, including the one where X had replaced A, so only the map's references
  // remain.
  for (const char* name : {"A", "B", "C", "X"})
    EXPECT_EQ(refs(name), 1u) << name;
}

}  // namespace
